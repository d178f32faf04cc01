#pragma once

#include "DXSurface.h"

#include <QImage>
#include <QWidget>

// The drawing surface control: an 800 x 600 back buffer that frames are drawn
// into and that flip() shows in the widget.  Until initialize() (and after
// finalize()) nothing can be drawn: canDraw() is false.
class TDXDraw : public QWidget
{
    Q_OBJECT
public:
    explicit TDXDraw(QWidget *parent = nullptr, QSize surfaceSize = QSize(800, 600));

    void initialize();
    void finalize();
    bool initialized() const { return m_initialized; }
    bool canDraw() const { return m_initialized; }

    DXSurface &surface() { return m_surface; }
    // The calls frames are drawn with, forwarded to the back buffer.
    void fill(const QColor &colour = QColor(0, 0, 0)) { m_surface.fill(colour); }
    DXCanvas &canvas() { return m_surface.canvas(); }
    void draw(const ImageEntry &entry, int frame, double x, double y)
    {
        m_surface.draw(entry, frame, x, y);
    }
    void drawFrame(const ImageEntry &entry, int frame, QPointF topLeft, const DrawEffect &effect)
    {
        m_surface.drawFrame(entry, frame, topLeft, effect);
    }
    void stretchDraw(const ImageEntry &entry, int frame, const QRectF &source, const QRectF &target,
                     const DrawEffect &effect)
    {
        m_surface.stretchDraw(entry, frame, source, target, effect);
    }

    // Shows the finished back buffer.  The buffer drawn next starts with an
    // older frame's pixels: fill before drawing.
    void flip();
    // The picture shown now.
    const QImage &frontBuffer() const { return m_front; }

    QSize sizeHint() const override { return m_surface.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DXSurface m_surface;
    QImage m_front;
    bool m_initialized = false;
};
