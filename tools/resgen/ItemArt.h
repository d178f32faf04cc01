#pragma once

#include <QRectF>

class QPainter;

namespace corvanth::resgen {

// Paints the icon of an item kind (category 1..5, kind 1..9) into a box, in
// a flat style that stays readable from 18 pixels up.  Unknown kinds get a
// question mark.
void paintItemIcon(QPainter &p, const QRectF &box, int category, int kind);

}  // namespace corvanth::resgen
