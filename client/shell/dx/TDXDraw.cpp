/*
 * Double-buffered widget: frames are drawn into the DXSurface, flip() swaps its image with m_front
 * and schedules a repaint, and paintEvent only ever copies m_front.
 */
#include "TDXDraw.h"

#include <QPaintEvent>
#include <QPainter>

TDXDraw::TDXDraw(QWidget *parent, QSize surfaceSize)
    : QWidget(parent), m_surface(surfaceSize),
      m_front(surfaceSize, QImage::Format_ARGB32_Premultiplied)
{
    m_front.fill(Qt::black);
    // The whole widget is painted from the buffer every time.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
}

void TDXDraw::initialize()
{
    // Repeated calls do nothing, so buffers are cleared only on the first call after construction
    // or finalize().
    if (m_initialized)
        return;
    m_surface.fill();
    m_front.fill(Qt::black);
    m_initialized = true;
    update();
}

void TDXDraw::finalize()
{
    m_initialized = false;
    m_surface.end();
}

void TDXDraw::flip()
{
    if (!m_initialized)
        return;
    m_surface.swapImage(m_front);
    update();
}

void TDXDraw::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect shown = m_front.rect();
    // Only the damaged part that lies inside the buffer is copied, at the same coordinates, so the
    // picture is never scaled.
    painter.drawImage(event->rect().intersected(shown), m_front, event->rect().intersected(shown));
    // Anything outside the buffer (a larger window) stays black.
    const QRegion rest = QRegion(event->rect()).subtracted(QRegion(shown));
    for (const QRect &r : rest)
        painter.fillRect(r, Qt::black);
}
