/*
 * Wraps libsodium for account credentials: a password hash with the interactive cost limits for
 * storage and checking, and a keyed BLAKE2b fingerprint of 32 bytes for cheap repeat checks. The
 * fingerprint key is drawn at random in the constructor, so fingerprints only compare equal within
 * one Credentials object.
 */
#include "Credentials.h"

#include <sodium.h>

#include <stdexcept>

namespace corvanth::devserver {

Credentials::Credentials()
{
    // sodium_init must succeed before any other libsodium call; a negative result throws, so no
    // object exists with an unset key.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    randombytes_buf(m_key.data(), m_key.size());
}

std::string Credentials::hash(std::string_view digest) const
{
    char out[crypto_pwhash_STRBYTES];
    // Returns an empty string on failure, which the caller has to treat as no hash at all.
    if (crypto_pwhash_str(out, digest.data(), digest.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    // crypto_pwhash_str writes a NUL-terminated string into out, and the std::string is built up
    // to that terminator.
    return out;
}

bool Credentials::verify(const std::string &stored, std::string_view digest) const
{
    // An empty string, or one of STRBYTES or more that leaves no room for a terminator, is refused
    // before libsodium reads it.
    if (stored.empty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(stored.c_str(), digest.data(), digest.size()) == 0;
}

Credentials::Fingerprint Credentials::fingerprint(std::string_view account, std::string_view digest) const
{
    Fingerprint out{};
    crypto_generichash_state state;
    crypto_generichash_init(&state, m_key.data(), m_key.size(), out.size());
    // The account length goes in as one byte before account and digest, so account "ab" with
    // digest "c…" hashes differently from account "a" with digest "bc…".
    const unsigned char length = static_cast<unsigned char>(account.size());
    crypto_generichash_update(&state, &length, 1);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(account.data()), account.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(digest.data()), digest.size());
    crypto_generichash_final(&state, out.data(), out.size());
    return out;
}

bool Credentials::equal(const Fingerprint &a, const Fingerprint &b)
{
    // sodium_memcmp takes the same time wherever the bytes differ.
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace corvanth::devserver
