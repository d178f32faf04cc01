/*
 * Checks that TDXDraw double-buffers: fills and sprite drawing go to a back surface, and the
 * widget shows them only after flip, so the previous frame stays on screen meanwhile. Drawing is
 * allowed only between initialize and finalize, and flip before initialize does nothing.
 */
#include "TDXDraw.h"
#include "TDXImageList.h"
#include "TDXSpriteEngine.h"
#include "TImageSprite.h"
#include "TestPictures.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

TEST(DxDrawWidget, ShowsTheBackBufferOnlyAfterFlip)
{
    TDXDraw draw;
    draw.resize(800, 600);
    draw.show();
    EXPECT_FALSE(draw.canDraw());
    draw.flip(); // not initialised: nothing happens
    draw.initialize();
    ASSERT_TRUE(draw.canDraw());

    draw.fill(QColor(200, 0, 0));
    QImage shown = draw.grab().toImage();
    // Nothing has been flipped yet, so the widget still shows black.
    EXPECT_EQ(QColor(shown.pixel(400, 300)), QColor(Qt::black)) << "drawing shows before flip";

    draw.flip();
    shown = draw.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(200, 0, 0));
    EXPECT_EQ(QColor(shown.pixel(799, 599)), QColor(200, 0, 0));

    // The next frame is drawn while the last one stays on screen.
    TDXImageList images;
    ImageEntry &entry = images.add(QStringLiteral("p0"));
    entry.setPicture(testpic::solid(30, 30, QColor(0, 0, 255)));
    TDXSpriteEngine engine(&draw.surface());
    auto *cursor = engine.create<TImageSprite>();
    cursor->setImage(&entry);
    cursor->X = 385;
    cursor->Y = 285;
    draw.fill();
    engine.Draw();
    // The blue cursor is only in the back buffer; the red frame stays shown until the next flip.
    EXPECT_EQ(QColor(draw.grab().toImage().pixel(400, 300)), QColor(200, 0, 0));
    draw.flip();
    shown = draw.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(400, 300)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(shown.pixel(10, 10)), QColor(Qt::black));

    draw.finalize();
    EXPECT_FALSE(draw.canDraw());
}

} // namespace
