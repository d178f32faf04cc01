/*
 * Checks DXSurface drawing pixel by pixel: tinting, each blend mode over a grey destination,
 * scaled and rotated frame draws, stretch draws kept within one frame, and canvas text settings
 * that carry from one use to the next. Results go through colourNear, which allows a small
 * per-channel error for rounding and smoothing.
 */
#include "DXSurface.h"
#include "TDXImageList.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

::testing::AssertionResult colourNear(QRgb actual, const QColor &want, int tolerance = 2)
{
    // Alpha is ignored; only red, green and blue are compared, each within the tolerance.
    const QColor got = QColor::fromRgba(actual);
    if (std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance
        && std::abs(got.blue() - want.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.red() << ", " << got.green() << ", "
                                         << got.blue() << ") want (" << want.red() << ", "
                                         << want.green() << ", " << want.blue() << ")";
}

TEST(DxTint, MultipliesChannelsAndScalesByAlpha)
{
    QImage picture(2, 1, QImage::Format_ARGB32_Premultiplied);
    picture.setPixel(0, 0, qRgba(200, 100, 50, 255));
    picture.setPixel(1, 0, qRgba(0, 0, 0, 0));
    // Each channel is multiplied by tint / 255, so a red tint keeps 200 and zeroes the rest; a
    // fully transparent pixel stays at alpha 0.
    const QImage red = dx::tinted(picture, picture.rect(), QColor(255, 0, 0), 255);
    EXPECT_EQ(red.pixel(0, 0), qRgba(200, 0, 0, 255));
    EXPECT_EQ(qAlpha(red.pixel(1, 0)), 0);
    // The rect crops the result to 1 x 1; alpha 100 then scales the premultiplied channels, 200 *
    // 100 / 255 = 78.4 giving 78, truncated.
    const QImage faded = dx::tinted(picture, QRect(0, 0, 1, 1), QColor(255, 255, 255), 100);
    EXPECT_EQ(faded.size(), QSize(1, 1));
    EXPECT_EQ(faded.pixel(0, 0), qRgba(78, 39, 19, 100));
    // Tint (60, 75, 60) gives 200 * 60 / 255 = 47.06, so 47, and 100 * 75 / 255 = 29.4, so 29.
    const QImage night = dx::tinted(picture, QRect(0, 0, 1, 1), QColor(60, 75, 60), 255);
    EXPECT_EQ(night.pixel(0, 0), qRgba(47, 29, 11, 255));
}

struct BlendCase {
    const char *what;
    BlendMode blend;
    int alpha;
    QColor tint;
    QColor expected;
};

class DxBlend : public ::testing::TestWithParam<BlendCase>
{
};

// Destination grey (100, 100, 100); picture (50, 200, 250) with a transparent
// black column at x = 1.
TEST_P(DxBlend, CombinesWithTheDestination)
{
    const BlendCase &c = GetParam();
    ImageEntry entry;
    QImage picture = testpic::solid(2, 1, QColor(50, 200, 250));
    // Pure black counts as transparent, so pixel 1 leaves the grey destination.
    picture.setPixel(1, 0, qRgb(0, 0, 0));
    entry.setPicture(picture);

    // Four pixels wide, so x = 2 lies beyond the 2-pixel picture.
    DXSurface surface(QSize(4, 1));
    surface.fill(QColor(100, 100, 100));
    DrawEffect effect;
    effect.blend = c.blend;
    effect.alpha = c.alpha;
    effect.tint = c.tint;
    surface.drawFrame(entry, 0, QPointF(0, 0), effect);
    const QImage &image = surface.image();
    EXPECT_TRUE(colourNear(image.pixel(0, 0), c.expected)) << c.what;
    EXPECT_TRUE(colourNear(image.pixel(1, 0), QColor(100, 100, 100))) << c.what << ": transparent pixel";
    EXPECT_TRUE(colourNear(image.pixel(2, 0), QColor(100, 100, 100))) << c.what << ": outside";
}

// Normal at 128 gives 100 + (50 - 100) * 128 / 255, about 75; additive clips 100 + 200 to 255;
// additive at alpha 100 adds 50 * 100 / 255, about 20, giving 120; a red tint keeps only the 50,
// giving (150, 100, 100); multiply gives 100 * 50 / 255, about 20, and a 128 tint first halves the
// 50 to 25, then 10.
INSTANTIATE_TEST_SUITE_P(
        Cases, DxBlend,
        ::testing::Values(
                BlendCase{"normal", BlendMode::Normal, 255, Qt::white, QColor(50, 200, 250)},
                BlendCase{"normal, half alpha", BlendMode::Normal, 128, Qt::white, QColor(75, 150, 175)},
                BlendCase{"additive saturates", BlendMode::Additive, 255, Qt::white, QColor(150, 255, 255)},
                BlendCase{"additive, alpha 100", BlendMode::Additive, 100, Qt::white, QColor(120, 178, 198)},
                BlendCase{"additive, red tint", BlendMode::Additive, 255, QColor(255, 0, 0), QColor(150, 100, 100)},
                BlendCase{"alpha-additive", BlendMode::AlphaAdditive, 100, Qt::white, QColor(120, 178, 198)},
                BlendCase{"multiply", BlendMode::Multiply, 255, Qt::white, QColor(20, 78, 98)},
                BlendCase{"multiply, night tint", BlendMode::Multiply, 255, QColor(128, 128, 128),
                          QColor(10, 39, 49)},
                BlendCase{"alpha 0 draws nothing", BlendMode::Normal, 0, Qt::white, QColor(100, 100, 100)}));

TEST(DxDrawFrame, ScaledByFourAboutItsCentreCoversTheView)
{
    ImageEntry light;
    light.setPicture(testpic::solid(200, 150, QColor(90, 90, 90)));
    DXSurface surface;
    surface.fill();
    DrawEffect effect;
    effect.scale = 4;
    // The 200 x 150 picture at (300, 225) has its centre at (400, 300); scaled by 4 about that
    // centre it becomes 800 x 600 and covers every corner of the default view.
    surface.drawFrame(light, 0, QPointF(300, 225), effect);
    const QImage &image = surface.image();
    for (const QPoint p : {QPoint(0, 0), QPoint(799, 0), QPoint(0, 599), QPoint(799, 599), QPoint(400, 300)})
        EXPECT_TRUE(colourNear(image.pixel(p), QColor(90, 90, 90))) << p.x() << "," << p.y();
}

TEST(DxDrawFrame, RotatesClockwiseAboutItsCentre)
{
    // An arrow 40 x 10: red tail on the left, blue head on the right.
    QImage arrow = testpic::solid(40, 10, Qt::red);
    for (int y = 0; y < 10; ++y)
        for (int x = 20; x < 40; ++x)
            arrow.setPixel(x, y, qRgb(0, 0, 255));
    ImageEntry entry;
    entry.setPicture(arrow);

    struct Case {
        double angle;
        QPoint tail, head;
    };
    // A positive angle turns clockwise on screen, since y grows downward; at -3 the head point
    // (15, 0) from the centre goes to about (-14.85, -2.12), hence (85, 98).
    const Case cases[] = {
            {0.0, {85, 100}, {115, 100}},
            {std::numbers::pi / 2, {100, 85}, {100, 115}},   // head points down
            {-std::numbers::pi / 2, {100, 115}, {100, 85}},  // head points up
            {-3.0, {115, 102}, {85, 98}},                     // nearly reversed
    };
    for (const Case &c : cases) {
        DXSurface surface(QSize(200, 200));
        surface.fill();
        DrawEffect effect;
        effect.angle = c.angle;
        // Placing the 40 x 10 arrow at (80, 95) puts its centre at (100, 100), so tail and head
        // are sampled 15 pixels either side of it.
        surface.drawFrame(entry, 0, QPointF(100 - 20, 100 - 5), effect);
        const QImage &image = surface.image();
        // Tolerance 40 allows for smoothing along the rotated edges.
        EXPECT_TRUE(colourNear(image.pixel(c.tail), Qt::red, 40)) << c.angle;
        EXPECT_TRUE(colourNear(image.pixel(c.head), Qt::blue, 40)) << c.angle;
    }
}

TEST(DxStretchDraw, UsesOnlyTheChosenPartOfTheFrame)
{
    // A 300 x 2 bar: green on columns 0..149, red after; two such frames
    // side by side, the second one white.
    QImage bars(600, 2, QImage::Format_RGB32);
    for (int x = 0; x < 600; ++x)
        for (int y = 0; y < 2; ++y)
            bars.setPixel(x, y, x >= 300 ? qRgb(255, 255, 255) : x < 150 ? qRgb(0, 255, 0) : qRgb(255, 0, 0));
    ImageEntry entry;
    entry.setPicture(bars);
    // Each frame is 300 x 2: frame 0 is green then red, frame 1 is all white.
    entry.setPatternSize(300, 2);

    DXSurface surface;
    surface.fill();
    // The left half stretched over the whole bar: all green.
    surface.stretchDraw(entry, 0, QRectF(0, 0, 150, 2), QRectF(10, 10, 300, 2), DrawEffect{});
    // A source wider than the frame must not reach into the next frame.
    surface.stretchDraw(entry, 0, QRectF(200, 0, 400, 2), QRectF(10, 20, 100, 2), DrawEffect{});
    const QImage &image = surface.image();
    EXPECT_TRUE(colourNear(image.pixel(12, 10), QColor(0, 255, 0)));
    EXPECT_TRUE(colourNear(image.pixel(300, 11), QColor(0, 255, 0)));
    // Column 311 is just past the destination, which spans 10 to 309.
    EXPECT_TRUE(colourNear(image.pixel(311, 10), Qt::black));
    // Every sample across the second destination is red, none white, so the over-wide source stays
    // inside frame 0.
    for (int x = 13; x < 107; x += 7)
        EXPECT_TRUE(colourNear(image.pixel(x, 20), QColor(255, 0, 0), 30)) << x;
}

TEST(DxCanvas, PointSizesMatchADesktopAt96Dpi)
{
    // Points scale by 96 / 72: 6 gives 8, 18 gives 24, and 28 gives 37.33, reported as 37.
    EXPECT_EQ(dx::pointsToPixels(6), 8);
    EXPECT_EQ(dx::pointsToPixels(18), 24);
    EXPECT_EQ(dx::pointsToPixels(28), 37);
}

TEST(DxCanvas, TextSettingsCarryOverAndTheBackgroundStaysClear)
{
    DXSurface surface;
    surface.fill(QColor(0, 0, 64));
    DXCanvas &canvas = surface.canvas();
    canvas.setFontSize(18);
    canvas.setColor(QColor(255, 255, 0));
    const int narrow = canvas.textWidth(QStringLiteral("FPS: 9"));
    const int wide = canvas.textWidth(QStringLiteral("FPS: 99      NET: 8"));
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow);
    // release ends this use of the canvas; the font and colour set on it stay with the surface.
    canvas.release();

    // The next layer draws with the colour and size the last one left.
    DXCanvas &next = surface.canvas();
    EXPECT_EQ(next.color(), QColor(255, 255, 0));
    EXPECT_EQ(next.fontPixelSize(), 24);
    // The checks on rows 45 and 46 show y 48 is the text's top; the yellow count scans rows 40 to
    // 87 across columns 0 to 199.
    next.textOut(10, 48, QStringLiteral("HHHH"));
    next.release();

    const QImage &image = surface.image();
    int yellow = 0;
    for (int y = 40; y < 48 + 40; ++y)
        for (int x = 0; x < 200; ++x)
            yellow += QColor::fromRgb(image.pixel(x, y)) == QColor(255, 255, 0);
    EXPECT_GT(yellow, 20);
    // Nothing above the text's top or left of it was touched.
    EXPECT_EQ(QColor::fromRgb(image.pixel(5, 45)), QColor(0, 0, 64));
    EXPECT_EQ(QColor::fromRgb(image.pixel(100, 46)), QColor(0, 0, 64));
}

} // namespace
