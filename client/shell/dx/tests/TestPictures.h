#pragma once

#include "ImageEntry.h"

#include <QImage>
#include <QPainter>

// Pictures for the tests, drawn from plain rectangles.
namespace testpic {

// A picture of `columns` x `rows` frames of `w` x `h`, frame i filled with
// the colour (i + 1, 10 * (i + 1), 100) so a pixel tells its frame.
inline QImage framedPicture(int w, int h, int columns, int rows)
{
    QImage picture(w * columns, h * rows, QImage::Format_RGB32);
    for (int i = 0; i < columns * rows; ++i) {
        const QColor colour(i + 1, 10 * (i + 1), 100);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.setPixel((i % columns) * w + x, (i / columns) * h + y, colour.rgb());
    }
    return picture;
}

inline QImage solid(int w, int h, const QColor &colour)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// A black (transparent) square with an opaque block at `block`.
inline QImage withBlock(int size, const QRect &block, const QColor &colour = Qt::white)
{
    QImage picture = solid(size, size, Qt::black);
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x)
            picture.setPixel(x, y, colour.rgb());
    return picture;
}

} // namespace testpic
