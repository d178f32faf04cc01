/*
 * Checks the image list and its entries: lookup by name in any letter case, the exact error for an
 * unknown name, renaming after the index is built, and duplicate names. It also checks how a
 * picture is cut into frames, colour-key transparency, loading from files with either slash, and
 * the three built-in light overlays. Each case builds its own list or entry, so no test depends on
 * another.
 */
#include "DXError.h"
#include "LightPictures.h"
#include "TDXImageList.h"
#include "TestPictures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DxImageListLookup : public ::testing::TestWithParam<const char *>
{
protected:
    // Each lookup case sees the three built-in lights plus two added entries, and the names asked
    // for cover both kinds.
    void SetUp() override
    {
        dx::addBuiltInLights(list);
        list.add(QStringLiteral("r3500000"));
        list.add(QStringLiteral("p0"));
    }
    TDXImageList list;
};

TEST_P(DxImageListLookup, FindsEntryInAnyLetterCase)
{
    const QString asked = QString::fromLatin1(GetParam());
    ImageEntry &entry = list.find(asked);
    EXPECT_EQ(entry.name().compare(asked, Qt::CaseInsensitive), 0);
    // find and lookup must agree on the entry, whatever letter case the name is asked in.
    EXPECT_EQ(&entry, list.lookup(asked.toUpper()));
}

INSTANTIATE_TEST_SUITE_P(Names, DxImageListLookup,
                         ::testing::Values("light2", "LIGHT2", "Light2", "lIgHt1", "R3500000", "P0"));

TEST(DxImageList, UnknownNameFailsWithExactMessage)
{
    TDXImageList list;
    dx::addBuiltInLights(list);
    // The empty name and near misses such as "light", a prefix of real names, must fail too: find
    // throws with the name in quotes, and lookup returns null.
    for (const char *name : {"npc3", "r3510000", "light", ""}) {
        try {
            list.find(QString::fromLatin1(name));
            FAIL() << "found " << name;
        } catch (const DXError &error) {
            EXPECT_EQ(std::string(error.what()), std::string("Image '") + name + "' not found");
        }
        EXPECT_EQ(list.lookup(QString::fromLatin1(name)), nullptr);
    }
}

TEST(DxImageList, NameSetAfterAddIsFoundAndOldNameIsNot)
{
    TDXImageList list;
    ImageEntry &first = list.add();
    list.find(QString()); // builds the index while the entry has no name
    // Renaming after the index exists must update it, so the new name is found and the old one is
    // not.
    first.setName(QStringLiteral("csjt"));
    EXPECT_EQ(&list.find(QStringLiteral("CSJT")), &first);
    first.setName(QStringLiteral("csjt1"));
    EXPECT_EQ(list.lookup(QStringLiteral("csjt")), nullptr);
    EXPECT_EQ(&list.find(QStringLiteral("csjt1")), &first);
}

TEST(DxImageList, FirstEntryOfADuplicateNameWins)
{
    TDXImageList list;
    ImageEntry &first = list.add(QStringLiteral("Gameover"));
    // Adding the same name in another case keeps both entries, but lookup still points at the
    // first.
    list.add(QStringLiteral("GAMEOVER"));
    EXPECT_EQ(&list.find(QStringLiteral("gameover")), &first);
    EXPECT_EQ(list.count(), 2);
}

struct FrameCase {
    QSize picture;
    QSize pattern;
    int index;
    QRect expected;
    int count;
};

class DxFrameCutting : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(DxFrameCutting, CutsLeftToRightThenTopToBottom)
{
    const FrameCase &c = GetParam();
    ImageEntry entry;
    entry.setPicture(QImage(c.picture, QImage::Format_RGB32));
    entry.setPatternSize(c.pattern.width(), c.pattern.height());
    EXPECT_EQ(entry.frameRect(c.index), c.expected);
    EXPECT_EQ(entry.frameCount(), c.count);
}

// 1425 / 95 gives 15 columns and 760 / 95 gives 8 rows, so 120 frames; frame 119 is row 7, column
// 14, at (14 * 95, 7 * 95) = (1330, 665). Index -1 wraps to 119. For 125 x 60 cut into 25 x 34
// frames, 60 / 34 gives one row of 5 frames, with frame 4 at x = 100.
INSTANTIATE_TEST_SUITE_P(
        Cases, DxFrameCutting,
        ::testing::Values(
                // 95 x 95 character frames, 15 a row.
                FrameCase{{1425, 760}, {95, 95}, 0, {0, 0, 95, 95}, 120},
                FrameCase{{1425, 760}, {95, 95}, 14, {1330, 0, 95, 95}, 120},
                FrameCase{{1425, 760}, {95, 95}, 15, {0, 95, 95, 95}, 120},
                FrameCase{{1425, 760}, {95, 95}, 119, {1330, 665, 95, 95}, 120},
                // Out of range wraps round instead of failing.
                FrameCase{{1425, 760}, {95, 95}, 120, {0, 0, 95, 95}, 120},
                FrameCase{{1425, 760}, {95, 95}, -1, {1330, 665, 95, 95}, 120},
                // No pattern: the whole picture is the one frame.
                FrameCase{{256, 256}, {0, 0}, 0, {0, 0, 256, 256}, 1},
                // Leftover columns and rows that do not fill a frame are not frames.
                FrameCase{{125, 60}, {25, 34}, 4, {100, 0, 25, 34}, 5},
                // A picture smaller than its pattern still has its frame 0.
                FrameCase{{20, 20}, {25, 25}, 0, {0, 0, 25, 25}, 1}));

TEST(DxImageEntryTransparency, KeyColourBecomesAlphaAndFollowsChanges)
{
    // Pixel 0 stays the grey 40,40,40; the others are black, white, and a grey one step off in
    // blue.
    QImage picture = testpic::solid(4, 1, QColor(40, 40, 40));
    picture.setPixel(1, 0, qRgb(0, 0, 0));
    picture.setPixel(2, 0, qRgb(255, 255, 255));
    picture.setPixel(3, 0, qRgb(40, 40, 41));
    ImageEntry entry;
    entry.setPicture(picture);

    // Black is the default key.
    EXPECT_TRUE(entry.isOpaqueAt(0, 0, 0));
    EXPECT_FALSE(entry.isOpaqueAt(0, 1, 0));
    EXPECT_EQ(entry.image().format(), QImage::Format_ARGB32_Premultiplied);

    entry.setTransparentColor(QColor(40, 40, 40));
    EXPECT_FALSE(entry.isOpaqueAt(0, 0, 0));
    EXPECT_TRUE(entry.isOpaqueAt(0, 1, 0));
    EXPECT_TRUE(entry.isOpaqueAt(0, 3, 0)); // one step off the key stays
    // The colours themselves are untouched.
    EXPECT_EQ(entry.image().pixel(2, 0), qRgb(255, 255, 255));

    // With transparency off, the keyed grey is opaque again.
    entry.setTransparent(false);
    EXPECT_TRUE(entry.isOpaqueAt(0, 0, 0));
}

TEST(DxImageEntryLoad, LoadsEitherSlashAndReportsMissingFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("map")));
    ASSERT_TRUE(testpic::framedPicture(25, 25, 5, 1).save(dir.filePath(QStringLiteral("map/-1.bmp"))));

    ImageEntry entry(QStringLiteral("-1"));
    // The path uses backslashes, which loadFromFile must accept.
    QString windowsPath = dir.path() + QStringLiteral("\\map\\-1.bmp");
    entry.loadFromFile(windowsPath);
    entry.setPatternSize(25, 25);
    EXPECT_EQ(entry.frameCount(), 5);
    // Frame 3 starts at x = 3 * 25 = 75 in the five-frame strip, and its colour must come through
    // loading unchanged.
    EXPECT_EQ(QColor(entry.image().pixel(entry.frameRect(3).topLeft())), QColor(4, 40, 100));

    // A missing file and a file that is no picture both throw; the second's message must name the
    // file.
    EXPECT_THROW(entry.loadFromFile(dir.filePath(QStringLiteral("map/none.bmp"))), DXError);
    QFile junk(dir.filePath(QStringLiteral("map/junk.bmp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    try {
        entry.loadFromFile(junk.fileName());
        FAIL();
    } catch (const DXError &error) {
        EXPECT_NE(std::string(error.what()).find("junk.bmp"), std::string::npos) << error.what();
    }
    // A failed load keeps the picture it had.
    EXPECT_EQ(entry.frameCount(), 5);
}

// Each light is one 200 x 150 frame; the rim overlay is clear at its middle (100, 75) and solid at
// the corner, and asking for a fourth light gives a null picture.
TEST(DxLightPictures, ThreeOverlaysWithTheirKeys)
{
    TDXImageList list;
    dx::addBuiltInLights(list);
    ASSERT_EQ(list.count(), 3);
    for (int i = 1; i <= 3; ++i) {
        const ImageEntry &entry = list.find(QStringLiteral("light%1").arg(i));
        EXPECT_EQ(entry.width(), 200);
        EXPECT_EQ(entry.height(), 150);
        EXPECT_EQ(entry.frameCount(), 1);
    }
    EXPECT_EQ(list.find(QStringLiteral("light1")).transparentColor(), QColor(40, 40, 40));
    EXPECT_EQ(list.find(QStringLiteral("light2")).transparentColor(), QColor(Qt::white));
    // Night darkens everywhere, most at the edges; the red rim leaves the
    // middle of the view alone.
    const ImageEntry &night = list.find(QStringLiteral("light1"));
    EXPECT_TRUE(night.isOpaqueAt(0, 100, 75));
    EXPECT_TRUE(night.isOpaqueAt(0, 0, 0));
    EXPECT_LT(qRed(night.image().pixel(0, 0)), qRed(night.image().pixel(100, 75)));
    const ImageEntry &rim = list.find(QStringLiteral("light3"));
    EXPECT_FALSE(rim.isOpaqueAt(0, 100, 75));
    EXPECT_TRUE(rim.isOpaqueAt(0, 0, 0));
    EXPECT_TRUE(dx::makeLightPicture(4).isNull());
}

} // namespace
