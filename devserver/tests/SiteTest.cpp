/*
 * Tests Site, which answers an HTTP method and path with a SiteResponse carrying status, body,
 * file path, size and content type. The Published fixture builds a temporary tree: files under
 * "pub", a secret file beside it, and a symlink inside "pub" pointing at that secret. Site is
 * built over "pub" only after the tree exists. The tests check that published files are served
 * with their byte size, that a list of escaping or malformed paths all give 404, that generated
 * pages escape request text, and that the ranking page is ordered from accounts in the Store.
 */
#include "CoreSupport.h"

#include "core/Site.h"

#include <fstream>

using namespace corvanth::devserver;
using namespace corvanth::devserver::test;

namespace {

struct Published {
    TempDir dir;
    Store store;
    std::unique_ptr<Site> site;
    Published()
    {
        EXPECT_TRUE(store.open(":memory:"));
        std::filesystem::create_directories(dir.path() / "pub/1/r/exe");
        std::ofstream(dir.path() / "pub/0.txt") << "list";
        std::ofstream(dir.path() / "pub/1/r/exe/standings") << "program";
        std::ofstream(dir.path() / "secret.txt") << "secret";
        // The link sits inside the published folder but points outside it, so serving it would
        // leak the secret; the confinement test expects it to give 404.
        std::filesystem::create_symlink(dir.path() / "secret.txt", dir.path() / "pub/link.txt");
        // Built last so the files and the link already exist when Site first sees the folder.
        site = std::make_unique<Site>(store, (dir.path() / "pub").string());
    }
};

}  // namespace

TEST(Site, ServesPublishedFilesWithTheirSize)
{
    Published p;
    const SiteResponse list = p.site->respond("GET", "/0.txt");
    EXPECT_EQ(list.status, 200);
    // "list" is 4 bytes, so the size is the file's byte count.
    EXPECT_EQ(list.fileSize, 4u);
    EXPECT_EQ(list.contentType, "text/plain");
    // A HEAD request still reports the file's status and size: "program" is 7 bytes.
    const SiteResponse program = p.site->respond("HEAD", "/1/r/exe/standings");
    EXPECT_EQ(program.status, 200);
    EXPECT_EQ(program.fileSize, 7u);
}

// Each parameter is one request path that must not reach a file.
class SiteConfinement : public ::testing::TestWithParam<const char *> {};

TEST_P(SiteConfinement, NothingOutsideThePublishedFolder)
{
    Published p;
    const SiteResponse r = p.site->respond("GET", GetParam());
    // The path is streamed into the failure message so a failing case shows which path got
    // through.
    EXPECT_EQ(r.status, 404) << GetParam();
    // An empty filePath means no file was chosen to be sent, not just that the status was 404.
    EXPECT_TRUE(r.filePath.empty());
}

// The cases are: raw and percent-encoded dot-dot in both letter cases, the outward symlink, a
// folder, a doubled slash, a missing file, an encoded NUL, a trailing slash, a broken escape, a
// backslash, and a path without a leading slash.
INSTANTIATE_TEST_SUITE_P(Paths, SiteConfinement,
                         ::testing::Values("/../secret.txt", "/1/../../secret.txt", "/%2e%2e/secret.txt",
                                           "/1/%2E%2E/%2E%2E/secret.txt", "/link.txt", "/1/r", "/1//r/exe/standings",
                                           "/missing.txt", "/0.txt%00", "/1/r/exe/standings/", "/%zz", "/..\\secret.txt",
                                           "relative"));

TEST(Site, PagesAndMethods)
{
    Published p;
    EXPECT_NE(p.site->respond("GET", "/").body.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_EQ(p.site->respond("POST", "/").status, 405);
    // The subject is percent-encoded UTF-8 and must appear decoded. The alibody value decodes to a
    // script tag, which must appear only HTML-escaped.
    const SiteResponse order =
        p.site->respond("GET", "/cz/alipayto.asp?subject=Corvanth%E6%B8%B8%E6%88%8F%E5%85%85%E5%80%BC&total_fee=50"
                               "&alibody=%3Cscript%3Ealert(1)%3C/script%3E");
    EXPECT_EQ(order.status, 200);
    EXPECT_NE(order.body.find("Corvanth游戏充值"), std::string::npos);
    EXPECT_NE(order.body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(order.body.find("<script>"), std::string::npos);
    // A GBK-encoded parameter is shown readably too.
    const SiteResponse gbkOrder = p.site->respond("GET", "/cz/send.asp?v_oid=%D3%CE%CF%B7&v_amount=50");
    EXPECT_NE(gbkOrder.body.find("游戏"), std::string::npos);
}

TEST(Site, RankingComesFromTheDatabase)
{
    Published p;
    // Levels are inserted out of order (1, 5, 3), and one name holds HTML markup, so the page must
    // sort by level and escape names.
    for (const auto &[name, level] : {std::pair{"low", 1}, {"<b>high</b>", 5}, {"mid", 3}}) {
        Account a;
        a.name = name;
        a.credential = "x";
        a.level = level;
        a.camp = 11;
        ASSERT_TRUE(p.store.createAccount(a));
    }
    const std::string page = p.site->respond("GET", "/no/index.htm").body;
    // The ">mid<" and ">low<" searches match the names as element text, not as parts of other
    // words. Their positions must run high, then mid, then low.
    const auto high = page.find("&lt;b&gt;high&lt;/b&gt;"), mid = page.find(">mid<"), low = page.find(">low<");
    ASSERT_NE(high, std::string::npos);
    EXPECT_LT(high, mid);
    EXPECT_LT(mid, low);
    EXPECT_NE(page.find("浙"), std::string::npos);
    EXPECT_NE(page.find("排行榜"), std::string::npos);
}
