/*
 * Checks that UpdaterSettings::from derives 0.txt, 0.txt.sig, 1.rar and the home page from the
 * site address, the 1/ file base from the file host, and the public key from its hex text.
 */
#include "Settings.h"

#include "ReleaseSignature.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace corvanth::updater {
namespace {

TEST(UpdaterSettings, BuildsTheAddressesFromSiteAndFileHost)
{
    const QByteArray key = keyText(test::testKey().publicKey);
    const auto s = UpdaterSettings::from(QStringLiteral("https://corvanth.example:8443/"),
                                         QStringLiteral("http://files.example"), key);
    EXPECT_EQ(s.updateListUrl, QStringLiteral("https://corvanth.example:8443/0.txt"));
    EXPECT_EQ(s.updateSignatureUrl, QStringLiteral("https://corvanth.example:8443/0.txt.sig"));
    EXPECT_EQ(s.fullClientArchiveUrl, QStringLiteral("https://corvanth.example:8443/1.rar"));
    EXPECT_EQ(s.homePage, QStringLiteral("https://corvanth.example:8443/"));
    EXPECT_EQ(s.updateFileBaseUrl, QStringLiteral("http://files.example/1/"));
    EXPECT_EQ(s.publicKey, test::testKey().publicKey);
}

TEST(UpdaterSettings, FallsBackOnUnusableAddressesAndRefusesBadKeys)
{
    const auto s = UpdaterSettings::from(QStringLiteral("file:///etc"), QStringLiteral("not a url"), "xyz");
    EXPECT_EQ(s.updateListUrl, QStringLiteral("http://127.0.0.1:9690/0.txt"));
    EXPECT_EQ(s.updateFileBaseUrl, QStringLiteral("http://127.0.0.1:9690/1/"));
    EXPECT_TRUE(s.publicKey.isEmpty());
    // Empty addresses fall back the same way.
    const auto d = UpdaterSettings::from({}, {}, keyText(test::testKey().publicKey));
    EXPECT_EQ(d.homePage, QStringLiteral("http://127.0.0.1:9690/"));
}

}  // namespace
}  // namespace corvanth::updater
