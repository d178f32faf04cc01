/*
 * Builds and checks the signed description of a release with libsodium. signRelease writes the
 * header, the release number, the list digest and the numbered file digests as text, then appends
 * an Ed25519 detached signature over those bytes. verifyRelease splits off the last line, verifies
 * the signature over every byte before it, and then parses the signed lines strictly. Keys travel
 * as hexadecimal text, and the secret-key parser also checks the key against its own seed. Each
 * entry point calls initCrypto, which runs the library setup once.
 */
#include "ReleaseSignature.h"

#include <QList>

#include <sodium.h>

namespace corvanth::updater {

namespace {

constexpr QByteArrayView Header = "corvanth-update-signature 1";
constexpr QByteArrayView SignaturePrefix = "ed25519 ";

const unsigned char *bytes(QByteArrayView data)
{
    return reinterpret_cast<const unsigned char *>(data.data());
}

std::optional<QByteArray> parseHex(QByteArrayView text, qsizetype byteCount)
{
    const QByteArrayView trimmed = text.trimmed();
    // The length is checked before the characters, so a 32-byte key needs exactly 64 digits after
    // trimming, and fromHex only ever sees clean input.
    if (trimmed.size() != byteCount * 2)
        return std::nullopt;
    for (char c : trimmed) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return std::nullopt;
    }
    return QByteArray::fromHex(trimmed.toByteArray());
}

std::optional<std::uint64_t> parseDecimal(QByteArrayView text)
{
    // At most nineteen digits keeps the value below 10^19, which fits in an unsigned 64-bit
    // integer, so the loop cannot overflow; leading zeros count toward the limit.
    if (text.isEmpty() || text.size() > 19)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::optional<QByteArray> parseDigestLine(QByteArrayView line, QByteArrayView prefix)
{
    if (!line.startsWith(prefix))
        return std::nullopt;
    const QByteArrayView hex = line.sliced(prefix.size());
    // The digits must be exactly 64 characters with nothing around them, because parseHex on its
    // own would trim surrounding spaces.
    if (hex.size() != crypto_hash_sha256_BYTES * 2)
        return std::nullopt;
    return parseHex(hex, crypto_hash_sha256_BYTES);
}

}  // namespace

bool initCrypto()
{
    // A function-local static runs sodium_init once; a non-negative result covers both the first
    // setup and an earlier one.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

KeyPair generateKeyPair()
{
    initCrypto();
    KeyPair pair;
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char *>(pair.secretKey.data()));
    return pair;
}

QByteArray keyText(const QByteArray &key)
{
    return key.toHex();
}

std::optional<QByteArray> parsePublicKey(QByteArrayView text)
{
    return parseHex(text, crypto_sign_PUBLICKEYBYTES);
}

std::optional<QByteArray> parseSecretKey(QByteArrayView text)
{
    auto key = parseHex(text, crypto_sign_SECRETKEYBYTES);
    if (!key)
        return std::nullopt;
    // The key holds its seed and its public key; a damaged file shows as a
    // seed that no longer derives the stored public key.
    initCrypto();
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    // crypto_sign_seed_keypair reads only the leading seed bytes of the key; the regenerated
    // secret key is compared in full in constant time and then wiped.
    crypto_sign_seed_keypair(pk, sk, bytes(*key));
    const bool consistent = sodium_memcmp(sk, key->constData(), sizeof sk) == 0;
    sodium_memzero(sk, sizeof sk);
    if (!consistent)
        return std::nullopt;
    return key;
}

QByteArray publicKeyOf(const QByteArray &secretKey)
{
    // This takes the last 32 bytes, which is where the public key sits in a libsodium secret key.
    return secretKey.right(crypto_sign_PUBLICKEYBYTES);
}

QByteArray sha256(QByteArrayView data)
{
    initCrypto();
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(digest.data()), bytes(data),
                       static_cast<unsigned long long>(data.size()));
    return digest;
}

QByteArray signRelease(const SignedRelease &release, const QByteArray &secretKey)
{
    initCrypto();
    QByteArray text;
    text += Header.toByteArray() + '\n';
    text += "release " + QByteArray::number(static_cast<qulonglong>(release.release)) + '\n';
    text += "list sha256 " + release.listSha256.toHex() + '\n';
    // File lines are numbered from 1, matching the i - 2 numbering that verifyRelease expects from
    // the fourth line on.
    for (std::size_t i = 0; i < release.fileSha256.size(); ++i) {
        text += "file " + QByteArray::number(static_cast<qulonglong>(i + 1)) + " sha256 "
            + release.fileSha256[i].toHex() + '\n';
    }
    unsigned char signature[crypto_sign_BYTES];
    // The signature covers exactly the text so far, ending in LF; verifyRelease recovers these
    // same bytes as everything before the last line.
    crypto_sign_detached(signature, nullptr, bytes(text), static_cast<unsigned long long>(text.size()),
                         bytes(secretKey));
    text += SignaturePrefix.toByteArray()
        + QByteArray(reinterpret_cast<const char *>(signature), sizeof signature).toHex() + '\n';
    return text;
}

std::optional<SignedRelease> verifyRelease(QByteArrayView signatureFile, const QByteArray &publicKey)
{
    initCrypto();
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || !signatureFile.endsWith('\n'))
        return std::nullopt;

    // The signature line is the last one; everything before it is signed.
    const QByteArrayView withoutLastNewline = signatureFile.chopped(1);
    // Example: for "a\nb\nsig\n", chopping the final LF gives "a\nb\nsig" with its last LF at
    // index 3, so the message is "a\nb\n" and the signature line is "sig". With a single line,
    // lastIndexOf gives -1, the start is 0 and the message is empty.
    const qsizetype lastLineStart = withoutLastNewline.lastIndexOf('\n') + 1;
    const QByteArrayView message = signatureFile.first(lastLineStart);
    const QByteArrayView signatureLine = withoutLastNewline.sliced(lastLineStart);
    if (!signatureLine.startsWith(SignaturePrefix))
        return std::nullopt;
    const auto signature = parseHex(signatureLine.sliced(SignaturePrefix.size()), crypto_sign_BYTES);
    // parseHex trims, so this exact length check is what refuses spaces around the signature
    // digits.
    if (!signature || signatureLine.size() != SignaturePrefix.size() + 2 * crypto_sign_BYTES)
        return std::nullopt;
    if (crypto_sign_verify_detached(bytes(*signature), bytes(message),
                                    static_cast<unsigned long long>(message.size()),
                                    bytes(publicKey)) != 0) {
        return std::nullopt;
    }

    // Signed by the operator; still read it strictly.
    QList<QByteArray> parts = message.toByteArray().split('\n');
    // The message ends in LF, so splitting it leaves an empty last part; removing that part leaves
    // only real lines. An empty message splits to one empty part, and the size check below then
    // refuses it.
    if (parts.isEmpty() || !parts.last().isEmpty())
        return std::nullopt;
    parts.removeLast();
    // The header, release and list lines are required; a release with no file lines is accepted.
    if (parts.size() < 3 || parts[0] != Header)
        return std::nullopt;

    SignedRelease release;
    if (!parts[1].startsWith("release "))
        return std::nullopt;
    const auto number = parseDecimal(QByteArrayView(parts[1]).sliced(8));
    if (!number)
        return std::nullopt;
    release.release = *number;
    const auto listDigest = parseDigestLine(parts[2], "list sha256 ");
    if (!listDigest)
        return std::nullopt;
    release.listSha256 = *listDigest;
    for (qsizetype i = 3; i < parts.size(); ++i) {
        // Each file line must carry its own position, so reordered or skipped lines fail; parts[3]
        // must start with "file 1 sha256 ".
        const QByteArray prefix = "file " + QByteArray::number(i - 2) + " sha256 ";
        const auto digest = parseDigestLine(parts[i], prefix);
        if (!digest)
            return std::nullopt;
        release.fileSha256.push_back(*digest);
    }
    return release;
}

}  // namespace corvanth::updater
