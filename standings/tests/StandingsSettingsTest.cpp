/*
 * Table-driven GoogleTest checks of the settings helpers. rankingPageUrl is tried with empty,
 * blank, schemeless and slash-ended sites, and centredPosition on several desktops with the fixed
 * form size. webEngineSetup is checked for its sandbox choice and its flag merging. PrintTo gives
 * each parameter row its label in the test output.
 */
#include "StandingsSettings.h"

#include <gtest/gtest.h>

using namespace corvanth::standings;

struct UrlCase {
    const char *label;
    const char *site;
    const char *expected;
};

// GoogleTest finds PrintTo by argument-dependent lookup and uses it to name each row.
void PrintTo(const UrlCase &c, std::ostream *out)
{
    *out << c.label;
}

class StandingsRankingPageUrl : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(StandingsRankingPageUrl, addsTheRankingPathToTheSite)
{
    EXPECT_EQ(rankingPageUrl(QString::fromUtf8(GetParam().site)).toStdString(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sites, StandingsRankingPageUrl,
    ::testing::Values(
        UrlCase{"unset uses the local server", "", "http://127.0.0.1:9690/no/index.htm"},
        UrlCase{"blank uses the local server", "   ", "http://127.0.0.1:9690/no/index.htm"},
        UrlCase{"plain site", "http://game.example:8080", "http://game.example:8080/no/index.htm"},
        UrlCase{"trailing slashes", "https://game.example//", "https://game.example/no/index.htm"},
        UrlCase{"site in a folder", "http://game.example/site/", "http://game.example/site/no/index.htm"},
        UrlCase{"no scheme is http", "127.0.0.1:9690", "http://127.0.0.1:9690/no/index.htm"}));

struct CentreCase {
    const char *label;
    QRect desktop;
    QPoint expected;
};

void PrintTo(const CentreCase &c, std::ostream *out)
{
    *out << c.label;
}

class StandingsCentredPosition : public ::testing::TestWithParam<CentreCase>
{
};

TEST_P(StandingsCentredPosition, centresTheWindowOnTheDesktop)
{
    EXPECT_EQ(centredPosition(GetParam().desktop, FormSize), GetParam().expected);
}

// With the 800 by 582 form: (1280 - 800) / 2 = 240 and (1024 - 582) / 2 = 221; (1025 - 800) / 2
// truncates to 112 and (769 - 582) / 2 to 93; (480 - 582) / 2 = -51. The desktop's own origin is
// added, so 1920 + 240 = 2160.
INSTANTIATE_TEST_SUITE_P(
    Desktops, StandingsCentredPosition,
    ::testing::Values(
        CentreCase{"1280 x 1024", QRect(0, 0, 1280, 1024), QPoint(240, 221)},
        CentreCase{"odd leftover rounds down", QRect(0, 0, 1025, 769), QPoint(112, 93)},
        CentreCase{"exactly the window", QRect(0, 0, 800, 582), QPoint(0, 0)},
        CentreCase{"smaller than the window", QRect(0, 0, 640, 480), QPoint(-80, -51)},
        CentreCase{"screen not at the origin", QRect(1920, 0, 1280, 1024), QPoint(2160, 221)}));

TEST(StandingsWebEngineSetup, sandboxIsOffOnlyForRoot)
{
    EXPECT_TRUE(webEngineSetup({}, true).disableSandbox);
    EXPECT_FALSE(webEngineSetup({}, false).disableSandbox);
}

// The user's flags keep their order with single spaces, and --disable-gpu is appended.
TEST(StandingsWebEngineSetup, keepsTheUsersFlagsAndAddsNoGpuOnce)
{
    EXPECT_EQ(webEngineSetup({}, false).chromiumFlags, "--disable-gpu");
    EXPECT_EQ(webEngineSetup("  --lang=zh-CN   --foo ", false).chromiumFlags,
              "--lang=zh-CN --foo --disable-gpu");
    // An existing --disable-gpu is not added a second time and keeps its place.
    EXPECT_EQ(webEngineSetup("--disable-gpu --lang=zh-CN", true).chromiumFlags,
              "--disable-gpu --lang=zh-CN");
}
