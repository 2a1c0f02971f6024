/*
 * Fill loops until the whole buffer is random or throws, so neither public function goes on with a
 * partly filled one; they only reshape its bytes into hex or an integer.
 */
#include "platform/system/entropy.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace platform {
namespace {

void Fill(unsigned char* out, std::size_t n) {
    std::size_t got = 0;
#ifdef __EMSCRIPTEN__
    // The page's crypto source, at most 256 bytes a call.
    while (got < n) {
        // For n = 600 the parts are 256, 256 and 88.
        const std::size_t part = n - got < 256 ? n - got : 256;
        if (getentropy(out + got, part) != 0) throw std::runtime_error("the browser gave no random bytes");
        got += part;
    }
    return;
#endif
    while (got < n) {
        // May return fewer bytes than asked, so the next round continues at got.
        const ssize_t r = getrandom(out + got, n - got, 0);
        if (r < 0) {
            // A signal interrupted the call before it gave bytes; ask again.
            if (errno == EINTR) continue;
            throw std::runtime_error("the system gave no random bytes");
        }
        got += static_cast<std::size_t>(r);
    }
}

}  // namespace

std::string EntropyHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    Fill(raw.data(), raw.size());
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes * 2);
    for (const unsigned char b : raw) {
        // High half first: 0xAF becomes "af".
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 15]);
    }
    return hex;
}

std::uint64_t EntropyU64() {
    unsigned char raw[8];
    Fill(raw, sizeof raw);
    std::uint64_t v = 0;
    // The first byte ends up highest.
    for (const unsigned char b : raw) v = (v << 8) | b;
    return v;
}

}  // namespace platform
