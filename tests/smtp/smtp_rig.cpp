/*
 * Builds the command line for the SMTP server script and starts it as a child process. The store
 * folder is a member declared before the process, so it already exists when its path goes on the
 * command line.
 */
#include "smtp_rig.h"

namespace smtptest {
namespace {

std::vector<std::string> Arguments(std::string_view mode, const std::filesystem::path& store,
                                   const std::filesystem::path& cert, const std::filesystem::path& key,
                                   std::string_view user, std::string_view password) {
    std::vector<std::string> args = {"--mode", std::string(mode), "--store", store.string(), "--lifetime", "60",
                                     "--user", std::string(user), "--password", std::string(password)};
    // An empty cert path leaves out both options, so a key given without a certificate is ignored.
    if (!cert.empty()) args.insert(args.end(), {"--cert", cert.string(), "--key", key.string()});
    return args;
}

}  // namespace

TestServer::TestServer(std::string_view mode, const std::filesystem::path& cert, const std::filesystem::path& key,
                       std::string_view user, std::string_view password)
    : process_(GLINTORA_SMTP_TEST_SERVER, Arguments(mode, store_.Path(), cert, key, user, password),
               "it needs /usr/bin/python3 with the Debian package python3-aiosmtpd: run scripts/setup") {}

}  // namespace smtptest
