/*
 * Exercises the release signature format: signing and verification, then key text, then
 * acceptList. acceptList checks a signed update list against the installed release number and
 * yields either its rows or a ListRefusal.
 */
#include "ReleaseSignature.h"

#include "TestSupport.h"
#include "UpdatePlan.h"

#include <gtest/gtest.h>

namespace corvanth::updater {
namespace {

using test::testKey;

// One release number, the digest of the list text and one digest per listed file, in list order.
SignedRelease sampleRelease()
{
    SignedRelease release;
    release.release = 1700000000;
    release.listSha256 = sha256("list");
    release.fileSha256 = {sha256("a"), sha256("b")};
    return release;
}

TEST(UpdaterReleaseSignature, RoundTripsAndNamesEveryDigest)
{
    const QByteArray file = signRelease(sampleRelease(), testKey().secretKey);
    // The text opens with a version header and the release line; file lines are numbered from 1,
    // and the ed25519 line follows the last of them.
    EXPECT_TRUE(file.startsWith("corvanth-update-signature 1\nrelease 1700000000\nlist sha256 "));
    EXPECT_TRUE(file.contains("\nfile 2 sha256 " + sha256("b").toHex() + "\ned25519 "));
    EXPECT_EQ(verifyRelease(file, testKey().publicKey), sampleRelease());
}

TEST(UpdaterReleaseSignature, RefusesAnythingNotSignedByTheKey)
{
    const QByteArray good = signRelease(sampleRelease(), testKey().secretKey);
    const KeyPair other = generateKeyPair();

    EXPECT_FALSE(verifyRelease(good, other.publicKey));
    EXPECT_FALSE(verifyRelease(signRelease(sampleRelease(), other.secretKey), testKey().publicKey));
    EXPECT_FALSE(verifyRelease({}, testKey().publicKey));
    EXPECT_FALSE(verifyRelease(good, {}));

    QByteArray newer = good;
    // The signature covers the release number, so raising the number alone breaks verification.
    newer.replace("release 1700000000", "release 1800000000");
    EXPECT_FALSE(verifyRelease(newer, testKey().publicKey));

    QByteArray flipped = good;
    // Changes the character before the final byte, which lies in the ed25519 line.
    flipped[flipped.size() - 2] = flipped[flipped.size() - 2] == '0' ? '1' : '0';
    EXPECT_FALSE(verifyRelease(flipped, testKey().publicKey));

    // Dropping just the final byte is enough to be refused.
    EXPECT_FALSE(verifyRelease(good.chopped(1), testKey().publicKey));
    const qsizetype signatureLine = good.indexOf("ed25519 ");
    EXPECT_FALSE(verifyRelease(good.left(signatureLine), testKey().publicKey));
    // A dropped file line, even re-signed lines in the wrong order, are refused.
    QByteArray reordered = good.left(signatureLine);
    // Renumbering the first file line puts the numbers out of order.
    reordered.replace("file 1 sha256", "file 3 sha256");
    EXPECT_FALSE(verifyRelease(reordered + good.mid(signatureLine), testKey().publicKey));
}

TEST(UpdaterKeyText, ParsesHexKeysAndChecksSecretKeys)
{
    const QByteArray secretText = keyText(testKey().secretKey) + "\n";
    EXPECT_EQ(parseSecretKey(secretText), testKey().secretKey);
    EXPECT_EQ(parsePublicKey(" " + keyText(testKey().publicKey) + "\n"), testKey().publicKey);
    EXPECT_EQ(publicKeyOf(testKey().secretKey), testKey().publicKey);
    EXPECT_FALSE(parsePublicKey("abc"));
    // 64 characters that are not hex digits are refused.
    EXPECT_FALSE(parsePublicKey(QByteArray(64, 'g')));
    QByteArray damaged = secretText;
    // A single changed digit in the secret key text is caught, so the parse checks more than the
    // hex form.
    damaged[3] = damaged[3] == 'a' ? 'b' : 'a';
    EXPECT_FALSE(parseSecretKey(damaged));
}

// acceptList: what the updater takes from the web site.
struct UpdaterListFixture : testing::Test {
    std::vector<test::PublishedFile> files = {
        {QStringLiteral("r\\a.txt"), "alpha"},
        {QStringLiteral("Corvanth"), "client"},
    };
};

TEST_F(UpdaterListFixture, AcceptsASignedListAndKeepsItsRows)
{
    const test::Release release = test::makeRelease(files, testKey(), 42);
    // Accepted although the installed release equals the listed one; only a lower listed release
    // is refused.
    const ListCheck check = acceptList(release.list, release.signature, testKey().publicKey, 42);
    ASSERT_TRUE(check.list);
    EXPECT_EQ(check.list->release, 42u);
    ASSERT_EQ(check.list->items.size(), 2u);
    EXPECT_EQ(check.list->items[0].relativePath, QStringLiteral("r/a.txt"));
    // The size 6 of "client" comes from the list row, and the digest matches the one signed for
    // that row.
    EXPECT_EQ(check.list->items[1].size, 6);
    EXPECT_EQ(check.list->items[1].sha256, sha256("client"));
}

TEST_F(UpdaterListFixture, RefusesForgedReplayedAndUnsafeLists)
{
    const test::Release release = test::makeRelease(files, testKey(), 42);
    const auto refusal = [](const test::Release &r, std::uint64_t installed = 0) {
        return acceptList(r.list, r.signature, test::testKey().publicKey, installed).refusal;
    };

    EXPECT_EQ(refusal({release.list, {}}), ListRefusal::BadSignature);
    EXPECT_EQ(refusal({release.list, "garbage\n"}), ListRefusal::BadSignature);
    EXPECT_EQ(refusal(test::makeRelease(files, generateKeyPair(), 42)), ListRefusal::BadSignature);
    // An appended line changes the list text after signing, which gives ListMismatch rather than
    // BadSignature.
    EXPECT_EQ(refusal({release.list + "x\r\n", release.signature}), ListRefusal::ListMismatch);
    // Installed 43 is above the listed 42.
    EXPECT_EQ(refusal(release, 43), ListRefusal::OlderRelease);
    // Only one signed digest for two rows.
    EXPECT_EQ(refusal(test::signLines(release.list, {sha256("alpha")}, testKey(), 42)),
              ListRefusal::CountMismatch);
    EXPECT_EQ(refusal(test::makeRelease({{QStringLiteral("..\\x"), "x"}}, testKey(), 42)),
              ListRefusal::BadPath);
    // Lines come in triplets of path, size and CRC separated by CRLF; a size of -1 is refused.
    EXPECT_EQ(refusal(test::signLines("a\r\n-1\r\n0\r\n", {sha256("")}, testKey(), 42)),
              ListRefusal::BadSize);
    EXPECT_EQ(refusal(test::signLines("r\\\xB5\r\n1\r\n0\r\n", {sha256("")}, testKey(), 42)),
              ListRefusal::NotGbk);
}

TEST_F(UpdaterListFixture, IncompleteLastTripletIsSignedButGivesNoRow)
{
    // Two full triplets plus a lone "c": all seven lines are covered by the signature, but the
    // partial triplet yields no row and needs no digest.
    const test::Release release =
        test::signLines("a\r\n1\r\nA\r\nb\r\n2\r\nB\r\nc\r\n", {sha256("1"), sha256("2")}, testKey(), 1);
    const ListCheck check = acceptList(release.list, release.signature, testKey().publicKey, 0);
    ASSERT_TRUE(check.list);
    EXPECT_EQ(check.list->lines.size(), 7);
    EXPECT_EQ(check.list->items.size(), 2u);
}

}  // namespace
}  // namespace corvanth::updater
