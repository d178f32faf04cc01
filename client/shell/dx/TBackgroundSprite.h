#pragma once

#include "TSprite.h"

#include <vector>

class ImageEntry;

// A map of picture frames (chips) laid out in a grid from the sprite's
// position; with Tile set the map repeats without end, so a 1 x 1 map covers
// the whole view with one picture.  The ground is not something to touch:
// Collisioned starts off.
class TBackgroundSprite : public TSprite
{
public:
    explicit TBackgroundSprite(TDXSpriteEngine &engine);

    ImageEntry *Image = nullptr;
    bool Tile = true;

    // Sets the grid size; new cells show frame 0.
    void setMapSize(int columns, int rows);
    int mapWidth() const { return m_columns; }
    int mapHeight() const { return m_rows; }
    // Frame shown in a cell; -1 leaves the cell empty.
    int chip(int column, int row) const;
    void setChip(int column, int row, int frame);

    // Sets Image; Width and Height become the whole map's size.
    void setImage(ImageEntry *image);

protected:
    void DoDraw(DXSurface &surface, QPointF at) override;
    bool isInView(const QRect &view, QPointF at) const override;

private:
    int m_columns = 1;
    int m_rows = 1;
    std::vector<int> m_chips = std::vector<int>(1, 0);
};
