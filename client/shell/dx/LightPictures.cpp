#include "LightPictures.h"

#include "TDXImageList.h"

#include <algorithm>
#include <cmath>

namespace dx {

namespace {

// 0 at the centre of the picture, 1 at its corners.
double distanceFromCentre(int x, int y)
{
    const double dx = (x + 0.5 - LightWidth / 2.0) / (LightWidth / 2.0);
    const double dy = (y + 0.5 - LightHeight / 2.0) / (LightHeight / 2.0);
    return std::min(1.0, std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0));
}

int channel(double value)
{
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

} // namespace

QImage makeLightPicture(int which)
{
    if (which < 1 || which > 3)
        return {};
    QImage picture(LightWidth, LightHeight, QImage::Format_RGB32);
    for (int y = 0; y < LightHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < LightWidth; ++x) {
            const double d = distanceFromCentre(x, y);
            switch (which) {
            case 1: {
                // Night: a lit circle round the player fading into deep dark.
                // Multiplied into the view, so white keeps and grey darkens;
                // the floor of 60 stays clear of the transparent colour 40.
                const double lit = std::clamp(1.0 - (d - 0.18) / 0.55, 0.0, 1.0);
                const double v = 60.0 + 195.0 * lit * lit;
                line[x] = qRgb(channel(v), channel(v), channel(v * 1.05));
                break;
            }
            case 2: {
                // Dawn: a pale warm haze that grows towards the edges; the
                // clear middle is the transparent white.
                if (d < 0.12) {
                    line[x] = qRgb(255, 255, 255);
                } else {
                    const double glow = std::min(1.0, (d - 0.12) / 0.88);
                    line[x] = qRgb(channel(40 + 120 * glow), channel(30 + 100 * glow),
                                   channel(20 + 60 * glow));
                }
                break;
            }
            default: {
                // Low life: a rim that is strongest at the edges; only the
                // red channel survives the red tint it is drawn with.
                if (d < 0.35) {
                    line[x] = qRgb(255, 255, 255);
                } else {
                    const double rim = std::pow(std::min(1.0, (d - 0.35) / 0.65), 1.5);
                    line[x] = qRgb(channel(250 * rim), channel(40 * rim), channel(40 * rim));
                }
                break;
            }
            }
        }
    }
    return picture;
}

void addBuiltInLights(TDXImageList &list)
{
    for (int which = 1; which <= 3; ++which) {
        ImageEntry &entry = list.add(QStringLiteral("light%1").arg(which));
        entry.setPicture(makeLightPicture(which));
        entry.setPatternSize(LightWidth, LightHeight);
        entry.setTransparentColor(which == 1 ? QColor(40, 40, 40) : QColor(255, 255, 255));
    }
}

} // namespace dx
