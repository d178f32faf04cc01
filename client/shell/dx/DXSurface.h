#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <memory>

class ImageEntry;
class DXSurface;

// How a drawn picture meets what is already on the surface.
enum class BlendMode {
    Normal,        // painted over, its alpha as coverage
    Additive,      // destination + colour (weighted by alpha)
    Multiply,      // destination x colour; transparent pixels leave it alone
    AlphaAdditive  // destination + colour x alpha (same arithmetic as Additive
                   // with premultiplied pictures; kept apart for callers)
};

// Everything optional about drawing a frame: scale and rotation (radians,
// clockwise on screen) about the frame's centre, a colour tint multiplied into
// the picture, an overall alpha and the blend.
struct DrawEffect {
    double scale = 1.0;
    double angle = 0.0;
    QColor tint = QColor(255, 255, 255);
    int alpha = 255;
    BlendMode blend = BlendMode::Normal;
};

// Text drawing on the surface.  Font size and colour belong to the surface, so
// they carry over from one canvas to the next; the background stays
// transparent unless a colour is set.
class DXCanvas
{
public:
    // Size in points as a desktop of 96 dots per inch shows it (6 -> 8 pixels).
    void setFontSize(int points);
    void setFontPixelSize(int pixels);
    int fontPixelSize() const;
    void setColor(const QColor &colour);
    QColor color() const;
    // An invalid colour (the default) leaves the background transparent.
    void setBackground(const QColor &colour);
    // Text with its top-left corner at (x, y).
    void textOut(int x, int y, const QString &text);
    int textWidth(const QString &text) const;
    int textHeight(const QString &text) const;
    // Ends this layer of text; a later canvas() starts the next.
    void release();

private:
    friend class DXSurface;
    explicit DXCanvas(DXSurface &surface) : m_surface(surface) {}
    DXSurface &m_surface;
};

// The back buffer everything of a frame is drawn into: an ARGB image of the
// view size with one painter kept open between calls until end().
class DXSurface
{
public:
    explicit DXSurface(QSize size = QSize(800, 600));
    ~DXSurface();
    DXSurface(const DXSurface &) = delete;
    DXSurface &operator=(const DXSurface &) = delete;

    QSize size() const { return m_image.size(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    QRect rect() const { return m_image.rect(); }

    void fill(const QColor &colour = QColor(0, 0, 0));

    // Frame `frame` of `entry` with its top-left corner at (x, y), unscaled.
    void draw(const ImageEntry &entry, int frame, double x, double y);
    // Frame placed with its unscaled top-left corner at `topLeft`, then scaled
    // and rotated about its centre, tinted and blended as `effect` says.
    void drawFrame(const ImageEntry &entry, int frame, QPointF topLeft, const DrawEffect &effect);
    // The part `source` of the frame (frame coordinates) stretched over `target`;
    // scale and angle of `effect` are not used.
    void stretchDraw(const ImageEntry &entry, int frame, const QRectF &source,
                     const QRectF &target, const DrawEffect &effect);

    // The text canvas (see DXCanvas); it stays valid as long as the surface.
    DXCanvas &canvas();

    // The open painter, for drawing nothing above covers.  Reset its state
    // (composition, transform) before handing back control.
    QPainter &painter();
    // Closes the painter so the image can be read or shown.
    void end();

    // The image; closes the painter first.
    const QImage &image();
    // Exchanges images with `other` (the widget's front buffer).
    void swapImage(QImage &other);

private:
    friend class DXCanvas;
    void resetPainter();

    QImage m_image;
    QPainter m_painter;
    QFont m_font;
    QColor m_textColor = QColor(255, 255, 255);
    QColor m_textBackground;
    std::unique_ptr<DXCanvas> m_canvas;
};

namespace dx {
// Copy of `source` (a part of a premultiplied picture) with every channel
// multiplied by the tint and everything by alpha / 255.
QImage tinted(const QImage &picture, const QRect &source, const QColor &tint, int alpha);
// Point size to pixel size on a 96-dpi desktop, rounded to nearest.
int pointsToPixels(int points);
} // namespace dx
