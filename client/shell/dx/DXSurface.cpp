/*
 * Draws frames of image entries and text into an off-screen premultiplied ARGB image used as the
 * back buffer. One QPainter is opened lazily by painter() and kept open across draws. fill, image
 * and swapImage close it before touching pixels directly, and the next draw reopens it. Effect
 * drawing changes transform, composition and smoothing on that shared painter, and resetPainter
 * restores them afterwards. DXCanvas keeps no state of its own: font and colours live in the
 * surface it refers to.
 */
#include "DXSurface.h"

#include "ImageEntry.h"

#include <QFontMetrics>

#include <cmath>
#include <numbers>

namespace dx {

QImage tinted(const QImage &picture, const QRect &source, const QColor &tint, int alpha)
{
    QImage part = picture.copy(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const uint a = static_cast<uint>(std::clamp(alpha, 0, 255));
    // Each factor in 0..65025 (two 8-bit factors), divided once at the end.
    const uint fr = static_cast<uint>(tint.red()) * a;
    const uint fg = static_cast<uint>(tint.green()) * a;
    const uint fb = static_cast<uint>(tint.blue()) * a;
    const uint fa = a * 255u;
    for (int y = 0; y < part.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            const QRgb p = line[x];
            // Colour factors never exceed the alpha factor, so channels stay at or below alpha and
            // the result remains valid premultiplied. Example: tint red 255 with alpha 128 gives
            // fr 32640, so a red of 200 becomes 200 * 32640 / 65025 = 100.
            line[x] = qRgba(static_cast<int>(qRed(p) * fr / 65025u),
                            static_cast<int>(qGreen(p) * fg / 65025u),
                            static_cast<int>(qBlue(p) * fb / 65025u),
                            static_cast<int>(qAlpha(p) * fa / 65025u));
        }
    }
    return part;
}

int pointsToPixels(int points)
{
    // Example: 6 points gives 8 pixels; 10 points gives 13.33, which rounds to 13.
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

} // namespace dx

namespace {

// Plus on premultiplied pixels already weights colour by alpha, so both additive modes share it.
QPainter::CompositionMode compositionFor(BlendMode blend)
{
    switch (blend) {
    case BlendMode::Additive:
    case BlendMode::AlphaAdditive:
        return QPainter::CompositionMode_Plus;
    case BlendMode::Multiply:
        return QPainter::CompositionMode_Multiply;
    case BlendMode::Normal:
        break;
    }
    return QPainter::CompositionMode_SourceOver;
}

bool isWhite(const QColor &c)
{
    return c.red() == 255 && c.green() == 255 && c.blue() == 255;
}

} // namespace

// --- DXCanvas ---------------------------------------------------------------

void DXCanvas::setFontSize(int points)
{
    setFontPixelSize(dx::pointsToPixels(points));
}

void DXCanvas::setFontPixelSize(int pixels)
{
    m_surface.m_font.setPixelSize(std::max(1, pixels));
}

int DXCanvas::fontPixelSize() const
{
    return m_surface.m_font.pixelSize();
}

void DXCanvas::setColor(const QColor &colour)
{
    m_surface.m_textColor = colour;
}

QColor DXCanvas::color() const
{
    return m_surface.m_textColor;
}

void DXCanvas::setBackground(const QColor &colour)
{
    m_surface.m_textBackground = colour;
}

void DXCanvas::textOut(int x, int y, const QString &text)
{
    QPainter &p = m_surface.painter();
    p.setFont(m_surface.m_font);
    const QFontMetrics metrics(m_surface.m_font);
    if (m_surface.m_textBackground.isValid())
        p.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()),
                   m_surface.m_textBackground);
    p.setPen(m_surface.m_textColor);
    // drawText takes the baseline, so adding the ascent puts the top of the line at y, matching
    // the background rectangle.
    p.drawText(QPointF(x, y + metrics.ascent()), text);
}

int DXCanvas::textWidth(const QString &text) const
{
    return QFontMetrics(m_surface.m_font).horizontalAdvance(text);
}

int DXCanvas::textHeight(const QString &text) const
{
    return QFontMetrics(m_surface.m_font).boundingRect(text).height();
}

void DXCanvas::release()
{
    // Text settings stay with the surface; nothing else to give back.
}

// --- DXSurface --------------------------------------------------------------

DXSurface::DXSurface(QSize size) : m_image(size, QImage::Format_ARGB32_Premultiplied)
{
    m_image.fill(Qt::black);
}

DXSurface::~DXSurface()
{
    end();
}

QPainter &DXSurface::painter()
{
    if (!m_painter.isActive())
        m_painter.begin(&m_image);
    return m_painter;
}

void DXSurface::end()
{
    if (m_painter.isActive())
        m_painter.end();
}

void DXSurface::resetPainter()
{
    // Restores identity transform, source-over and no smoothing, which draw() and outside painter
    // users expect.
    m_painter.resetTransform();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

const QImage &DXSurface::image()
{
    end();
    return m_image;
}

void DXSurface::swapImage(QImage &other)
{
    end();
    // The surface now holds the caller's former image. If its size differs from the image just
    // handed over, or it is not premultiplied, a fresh image of the surface's size replaces it
    // with undefined contents, so the surface keeps its size and format.
    m_image.swap(other);
    if (m_image.size() != other.size() || m_image.format() != QImage::Format_ARGB32_Premultiplied)
        m_image = QImage(other.size(), QImage::Format_ARGB32_Premultiplied);
}

void DXSurface::fill(const QColor &colour)
{
    // QImage::fill writes the pixels directly, so the painter is closed first; the next draw
    // reopens it.
    end();
    m_image.fill(colour);
}

void DXSurface::draw(const ImageEntry &entry, int frame, double x, double y)
{
    const QImage &picture = entry.image();
    if (picture.isNull())
        return;
    const QRect source = entry.frameRect(frame);
    // floor rather than truncation keeps negative positions right: x = -0.5 gives -1, not 0.
    const QPoint at(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    if (!QRect(at, source.size()).intersects(m_image.rect()))
        return;
    painter().drawImage(at, picture, source);
}

void DXSurface::drawFrame(const ImageEntry &entry, int frame, QPointF topLeft,
                          const DrawEffect &effect)
{
    const QImage &picture = entry.image();
    const int alpha = std::clamp(effect.alpha, 0, 255);
    if (picture.isNull() || alpha == 0 || effect.scale == 0.0)
        return;
    const bool plainColour = isWhite(effect.tint) && alpha == 255;
    // Untinted, opaque, unscaled and unrotated drawing takes the plain route, which snaps to whole
    // pixels and leaves the painter state alone.
    if (plainColour && effect.blend == BlendMode::Normal && effect.scale == 1.0
        && effect.angle == 0.0) {
        draw(entry, frame, topLeft.x(), topLeft.y());
        return;
    }

    QRect source = entry.frameRect(frame);
    QImage tintedPart;
    const QImage *image = &picture;
    if (!plainColour) {
        // The tinted copy starts at its own origin, so the source rectangle becomes its whole
        // area.
        tintedPart = dx::tinted(picture, source, effect.tint, alpha);
        image = &tintedPart;
        source = tintedPart.rect();
    }

    QPainter &p = painter();
    const double halfW = source.width() / 2.0;
    const double halfH = source.height() / 2.0;
    // The origin moves to the frame's centre so rotation and scale happen about it, and drawing at
    // minus the half sizes puts an untransformed frame back at topLeft. Example: a 32 x 32 frame
    // at (100, 50) translates to (116, 66) and draws from (-16, -16).
    p.translate(topLeft.x() + halfW, topLeft.y() + halfH);
    if (effect.angle != 0.0)
        p.rotate(effect.angle * 180.0 / std::numbers::pi);
    if (effect.scale != 1.0)
        p.scale(effect.scale, effect.scale);
    p.setRenderHint(QPainter::SmoothPixmapTransform, effect.angle != 0.0 || effect.scale != 1.0);
    p.setCompositionMode(compositionFor(effect.blend));
    p.drawImage(QPointF(-halfW, -halfH), *image, source);
    resetPainter();
}

void DXSurface::stretchDraw(const ImageEntry &entry, int frame, const QRectF &source,
                            const QRectF &target, const DrawEffect &effect)
{
    const QImage &picture = entry.image();
    const int alpha = std::clamp(effect.alpha, 0, 255);
    if (picture.isNull() || alpha == 0 || source.isEmpty() || target.isEmpty())
        return;
    const QRect frameRect = entry.frameRect(frame);
    // Only the frame's own pixels may be used, whatever the caller asks for.
    const QRectF wanted = source.translated(frameRect.topLeft()).intersected(QRectF(frameRect));
    // Example: frame rect (64, 0, 32, 32) with source (8, 8, 40, 40) gives (72, 8, 24, 24). The
    // clipped part is still stretched over the whole target.
    if (wanted.isEmpty())
        return;

    QPainter &p = painter();
    p.setCompositionMode(compositionFor(effect.blend));
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (isWhite(effect.tint) && alpha == 255) {
        p.drawImage(target, picture, wanted);
    } else {
        // The tinted copy covers the whole pixels around a fractional source, and the wanted
        // rectangle is moved into that copy's coordinates.
        const QRect whole = wanted.toAlignedRect();
        const QImage part = dx::tinted(picture, whole, effect.tint, alpha);
        p.drawImage(target, part, wanted.translated(-whole.topLeft()));
    }
    resetPainter();
}

DXCanvas &DXSurface::canvas()
{
    if (!m_canvas) {
        m_canvas.reset(new DXCanvas(*this));
        // The font gets its 8-pixel default only when the canvas is first made, so later size
        // changes persist across canvas() calls.
        m_font.setPixelSize(dx::pointsToPixels(6));
    }
    return *m_canvas;
}
