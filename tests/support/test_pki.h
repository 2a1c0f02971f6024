// A throwaway certificate authority for the loopback TLS servers of the
// tests, made with openssl in a folder the test owns. No certificate or key
// lives in the repository.
#pragma once

#include <filesystem>

namespace testing_support {

// ca.pem signs server.pem (SAN localhost and 127.0.0.1); other.pem is a
// self-signed certificate for the same names that nothing trusts.
struct TestPki {
    std::filesystem::path ca, serverCert, serverKey, otherCert, otherKey;
    static TestPki Make(const std::filesystem::path& folder);  // throws when openssl fails
};

}  // namespace testing_support
