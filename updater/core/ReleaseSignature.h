#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace corvanth::updater {

// What the operator signs for one release: its number, which only grows, the
// SHA-256 of the update list's exact bytes, and the SHA-256 of every file the
// list names, in list order.  The signature file travels next to the list
// (the list's address followed by SignatureSuffix):
//
//   corvanth-update-signature 1
//   release <decimal>
//   list sha256 <64 hex digits>
//   file 1 sha256 <64 hex digits>
//   ...
//   ed25519 <128 hex digits>
//
// ASCII, every line ended by LF; the Ed25519 signature (detached, libsodium)
// covers every byte before its own line.
struct SignedRelease {
    std::uint64_t release = 0;
    QByteArray listSha256;
    std::vector<QByteArray> fileSha256;

    bool operator==(const SignedRelease &) const = default;
};

inline constexpr char SignatureSuffix[] = ".sig";

struct KeyPair {
    QByteArray publicKey;  // 32 bytes
    QByteArray secretKey;  // 64 bytes (seed and public key)
};

// Must run before any other function here; safe to call repeatedly.
bool initCrypto();

KeyPair generateKeyPair();

// Key files and the key setting are hexadecimal text: 64 digits for a public
// key, 128 for a secret key; surrounding white space is ignored.
QByteArray keyText(const QByteArray &key);
std::optional<QByteArray> parsePublicKey(QByteArrayView text);
std::optional<QByteArray> parseSecretKey(QByteArrayView text);
QByteArray publicKeyOf(const QByteArray &secretKey);

QByteArray sha256(QByteArrayView data);

// The signature file's bytes for `release`, signed with `secretKey`.
QByteArray signRelease(const SignedRelease &release, const QByteArray &secretKey);

// The release a signature file vouches for, or empty optional when the file
// is malformed or its signature does not verify against `publicKey`.
std::optional<SignedRelease> verifyRelease(QByteArrayView signatureFile,
                                           const QByteArray &publicKey);

}  // namespace corvanth::updater
