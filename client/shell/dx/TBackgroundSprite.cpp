/*
 * Draws a grid of chip frames from one image, visiting only the cells that cover the surface; with
 * Tile set, column and row indices wrap so the map repeats in every direction. setMapSize resets
 * every cell and reapplies the image, so Width and Height follow both the grid and the image's
 * cell size.
 */
#include "TBackgroundSprite.h"

#include "DXSurface.h"
#include "ImageEntry.h"

#include <cmath>

namespace {

int floorDiv(int a, int b)
{
    const int q = a / b;
    // Rounds toward negative infinity where C++ division truncates: floorDiv(-5, 32) is -1, so a
    // pixel left of the origin falls in column -1.
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int wrap(int value, int size)
{
    const int r = value % size;
    // The % result keeps the sign of value; adding size brings it into 0..size-1, e.g. wrap(-1, 4)
    // = 3.
    return r < 0 ? r + size : r;
}

} // namespace

TBackgroundSprite::TBackgroundSprite(TDXSpriteEngine &engine) : TSprite(engine)
{
    Collisioned = false;
}

void TBackgroundSprite::setMapSize(int columns, int rows)
{
    m_columns = std::max(1, columns);
    m_rows = std::max(1, rows);
    m_chips.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows), 0);
    setImage(Image);
}

int TBackgroundSprite::chip(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return -1;
    return m_chips[static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column)];
}

void TBackgroundSprite::setChip(int column, int row, int frame)
{
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return;
    m_chips[static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column)] = frame;
}

void TBackgroundSprite::setImage(ImageEntry *image)
{
    Image = image;
    if (image) {
        Width = image->width() * m_columns;
        Height = image->height() * m_rows;
    }
}

void TBackgroundSprite::DoDraw(DXSurface &surface, QPointF at)
{
    if (!Image)
        return;
    const int cellW = Image->width();
    const int cellH = Image->height();
    if (cellW <= 0 || cellH <= 0)
        return;
    const int originX = static_cast<int>(std::floor(at.x()));
    const int originY = static_cast<int>(std::floor(at.y()));
    const QRect view = surface.rect();
    // view.right() is the last pixel, so a 100-wide view with 32-pixel cells at origin 0 gives
    // floorDiv(99, 32) = 3, columns 0..3.
    int firstColumn = floorDiv(view.left() - originX, cellW);
    int lastColumn = floorDiv(view.right() - originX, cellW);
    int firstRow = floorDiv(view.top() - originY, cellH);
    int lastRow = floorDiv(view.bottom() - originY, cellH);
    // Without tiling the range is clipped to the grid; if the map is off screen the loops run zero
    // times.
    if (!Tile) {
        firstColumn = std::max(firstColumn, 0);
        firstRow = std::max(firstRow, 0);
        lastColumn = std::min(lastColumn, m_columns - 1);
        lastRow = std::min(lastRow, m_rows - 1);
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int frame = chip(wrap(column, m_columns), wrap(row, m_rows));
            if (frame >= 0)
                surface.draw(*Image, frame, originX + column * cellW, originY + row * cellH);
        }
    }
}

bool TBackgroundSprite::isInView(const QRect &view, QPointF at) const
{
    if (!Image)
        return false;
    // A tiled background is drawn whenever it has an image, whatever its bounds.
    return Tile || TSprite::isInView(view, at);
}
