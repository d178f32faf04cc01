/*
 * Tests the text and numbers the update plan shows. These are the progress line with file counts
 * and formatted sizes, the whole percent done, the three texts given when an update is too large,
 * the planned-update status line, and the byte total at which DownloadPlan::tooBig starts to hold.
 */
#include "UpdatePlan.h"

#include <gtest/gtest.h>

namespace corvanth::updater {
namespace {

TEST(UpdaterProgressText, CountsFilesAndBytes)
{
    // 1536 bytes show as 1.5 KB and 1048577 as 1 MB. The remainder of 1047041 bytes is 1022.5 KB,
    // and 1536 * 100 / 1048577 truncates to 0%.
    EXPECT_EQ(progressText(5, 0, 1536, 1048577).toStdString(),
              "共5个，已完成0个，剩5个，1.5 KB / 1 MB  完成0%，还剩1022.5 KB");
    EXPECT_EQ(progressText(5, 4, 1000, 1000).toStdString(),
              "共5个，已完成4个，剩1个，1000 字节 / 1000 字节  完成100%，还剩0 字节");
}

struct PercentCase {
    std::int64_t done;
    std::int64_t total;
    std::int64_t percent;
};

void PrintTo(const PercentCase &c, std::ostream *os) { *os << c.done << "/" << c.total; }

class UpdaterPercentDoneTest : public testing::TestWithParam<PercentCase> {};

TEST_P(UpdaterPercentDoneTest, NeverDividesByZero)
{
    EXPECT_EQ(percentDone(GetParam().done, GetParam().total), GetParam().percent);
}

// The percent is truncated, not rounded: 199/200 gives 99 and 1/3 gives 33. Only done == total
// reaches 100, and a zero total also counts as 100 rather than dividing.
INSTANTIATE_TEST_SUITE_P(Totals, UpdaterPercentDoneTest,
                         testing::Values(PercentCase{50, 200, 25}, PercentCase{199, 200, 99},
                                         PercentCase{0, 99, 0}, PercentCase{33, 99, 33},
                                         PercentCase{99, 99, 100}, PercentCase{1, 3, 33},
                                         PercentCase{0, 0, 100}));

TEST(UpdaterTooBigTexts, NameTheSizeAndAdvice)
{
    // 83234700 bytes / 1048576 = 79.378..., shown with two decimals as 79.38 MB.
    EXPECT_EQ(tooBigStatus(83234700).toStdString(), "更新文件有79.38 MB，建议您去官网下载压缩包！");
    EXPECT_EQ(tooBigQuestion(83234700).toStdString(),
              "更新文件有79.38 MB，建议您去官网下载压缩包！\n\n现在要转到官网游戏客户端下载地址吗？");
    EXPECT_EQ(tooBigRefusal(83234700).toStdString(),
              "因为更新文件有79.38 MB，\n\n所以我们不推荐使用自动更新！\n\n建议您去官网下载压缩后的游戏客户端！");
    EXPECT_EQ(plannedStatus(2, 1536).toStdString(), "有2个文件需要更新，总大小为1.5 KB");
    // 83234699 bytes is still allowed; one byte more makes the plan too big.
    EXPECT_FALSE((DownloadPlan{{}, 83234699}.tooBig()));
    EXPECT_TRUE((DownloadPlan{{}, 83234700}.tooBig()));
}

}  // namespace
}  // namespace corvanth::updater
