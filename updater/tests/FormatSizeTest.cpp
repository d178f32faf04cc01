/*
 * Table check of FormatSize. Up to 1024 a value stays in 字节, and each larger unit starts only
 * above 1024 of the one below, so 1048576 is still "1024 KB". Values round to two decimals with
 * trailing zeros dropped: 83234699 / 1048576 ≈ 79.379 gives "79.38 MB", and 1025 gives "1 KB".
 */
#include "FormatSize.h"

#include <gtest/gtest.h>

namespace corvanth::updater {
namespace {

struct SizeCase {
    std::int64_t bytes;
    const char *text;
};

void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.bytes; }

class UpdaterFormatSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(UpdaterFormatSizeTest, WritesUnitAndRounding)
{
    EXPECT_EQ(FormatSize(GetParam().bytes).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, UpdaterFormatSizeTest,
    testing::Values(SizeCase{0, "0 字节"}, SizeCase{1024, "1024 字节"}, SizeCase{1025, "1 KB"},
                    SizeCase{1536, "1.5 KB"}, SizeCase{1034, "1.01 KB"},  // 1.0098 rounds up
                    SizeCase{1029, "1 KB"},                                // 1.0049 rounds down
                    SizeCase{1048575, "1024 KB"}, SizeCase{1048576, "1024 KB"},
                    SizeCase{1048577, "1 MB"}, SizeCase{83234699, "79.38 MB"},
                    SizeCase{1073741824, "1024 MB"}, SizeCase{1073741825, "1 GB"},
                    SizeCase{5368709120, "5 GB"}, SizeCase{-5, "-5 字节"}));

}  // namespace
}  // namespace corvanth::updater
