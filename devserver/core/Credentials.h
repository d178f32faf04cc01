#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvanth::devserver {

// The stored credential of an account is never the password digest as the
// client sends it: it is a salted, deliberately slow hash of it.  Sessions
// keep only a keyed fingerprint of the digest, so the slow hash runs once per
// login and not for every datagram.
class Credentials {
public:
    Credentials();

    // A salted hash of the digest in libsodium's self-describing string form;
    // empty when hashing failed (out of memory).
    std::string hash(std::string_view digest) const;

    // Whether the digest matches a stored hash.
    bool verify(const std::string &stored, std::string_view digest) const;

    // A keyed fingerprint of the digest, with a key made fresh for each run.
    using Fingerprint = std::array<std::uint8_t, 32>;
    Fingerprint fingerprint(std::string_view account, std::string_view digest) const;

    static bool equal(const Fingerprint &a, const Fingerprint &b);

private:
    std::array<std::uint8_t, 32> m_key{};
};

}  // namespace corvanth::devserver
