/*
 * Tests parseServerEndpoint over a table of texts, and ClientSettings::fromEnvironment with set,
 * bad and unset variables.
 */
#include <protocol/Settings.h>

#include <gtest/gtest.h>

using namespace corvanth;

struct EndpointCase {
    const char *text;
    bool ok;
    const char *host;
    quint16 port;
};

class Endpoints : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(Endpoints, Parse)
{
    const auto &c = GetParam();
    const auto e = parseServerEndpoint(QString::fromLatin1(c.text));
    // On a failure the message shows the text that was parsed.
    ASSERT_EQ(e.has_value(), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(e->host, QString::fromLatin1(c.host));
        EXPECT_EQ(e->port, c.port);
    }
}

// One case per parse path: a plain host with the default port, host:port, bracketed IPv6 with a
// port, and bare IPv6. The refusals are empty text, an empty port, port 0, a port above 65535 and
// an empty host.
INSTANTIATE_TEST_SUITE_P(Texts, Endpoints,
                         ::testing::Values(EndpointCase{"127.0.0.1", true, "127.0.0.1", 9688},
                                           EndpointCase{"game.local:9700", true, "game.local", 9700},
                                           EndpointCase{"[::1]:9001", true, "::1", 9001},
                                           EndpointCase{"::1", true, "::1", 9688},
                                           EndpointCase{"", false, "", 0},
                                           EndpointCase{"host:", false, "", 0},
                                           EndpointCase{"host:0", false, "", 0},
                                           EndpointCase{"host:70000", false, "", 0},
                                           EndpointCase{":9688", false, "", 0}));

TEST(Settings, EnvironmentOverridesAndBadValuesFallBack)
{
    qputenv("CORVANTH_SERVER", "10.1.2.3:9999");
    qputenv("CORVANTH_SITE", "https://example.invalid/");
    // Neither http nor https, so the default file host is kept.
    qputenv("CORVANTH_FILE_HOST", "ftp://nope");
    auto s = ClientSettings::fromEnvironment();
    EXPECT_EQ(s.server.host, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(s.server.port, 9999);
    EXPECT_EQ(s.site, QStringLiteral("https://example.invalid"));
    EXPECT_EQ(s.fileHost, QStringLiteral("http://127.0.0.1:9690"));
    // One colon, so "port" is read as the port number; toUInt fails and the default server is
    // used.
    qputenv("CORVANTH_SERVER", "bad:port");
    s = ClientSettings::fromEnvironment();
    EXPECT_EQ(s.server.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.server.port, 9688);
    // Unset again so that later tests in the same process see the defaults.
    qunsetenv("CORVANTH_SERVER");
    qunsetenv("CORVANTH_SITE");
    qunsetenv("CORVANTH_FILE_HOST");
}
