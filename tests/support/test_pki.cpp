/*
 * Writes an extension file, then has one shell command line make a CA, a server certificate signed
 * by it and an unrelated self-signed one, and returns their paths. The folder must already exist
 * and be writable.
 */
#include "support/test_pki.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace testing_support {

TestPki TestPki::Make(const std::filesystem::path& folder) {
    // EC keys: a few milliseconds each, where RSA keys take far longer.
    const std::string dir = folder.string();
    // The spaces at both ends separate it from its neighbours when joined; -nodes leaves the keys
    // unencrypted, so no passphrase is asked for.
    const std::string newKey = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    {
        // The inner scope closes the stream, so server.ext is fully on disk before openssl reads
        // it.
        std::ofstream ext(folder / "server.ext");
        ext << "subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
               "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n";
    }
    const std::string script =
        "cd '" + dir + "' && "
        "openssl req -x509" + newKey + "-keyout ca.key -out ca.pem -days 2 -subj '/CN=Glintora Test CA'"
        " -addext 'basicConstraints=critical,CA:TRUE' -addext 'keyUsage=critical,keyCertSign,cRLSign' && "
        "openssl req" + newKey + "-keyout server.key -out server.csr -subj '/CN=localhost' && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem"
        " -days 2 -sha256 -extfile server.ext && "
        "openssl req -x509" + newKey + "-keyout other.key -out other.pem -days 2 -subj '/CN=localhost'"
        " -addext 'subjectAltName=DNS:localhost,IP:127.0.0.1'";
    // The parentheses make the redirection cover the whole chain, not just its last command.
    if (std::system(("(" + script + ") >/dev/null 2>&1").c_str()) != 0) {
        throw std::runtime_error("openssl could not make the test certificates (is openssl installed? scripts/setup)");
    }
    return {folder / "ca.pem", folder / "server.pem", folder / "server.key", folder / "other.pem", folder / "other.key"};
}

}  // namespace testing_support
