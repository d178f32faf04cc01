/*
 * Implements a coloured frame that can track its parent's size. setAlignClient installs the panel
 * as an event filter on its parent, and eventFilter calls realign on each parent resize to copy
 * the parent's rect.
 */
#include "TPanel.h"

#include <QEvent>

TPanel::TPanel(QWidget *parent, const QColor &color) : QFrame(parent)
{
    setAutoFillBackground(true);
    setColor(color);
}

void TPanel::setColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

// A repeated value does nothing. Without a parent only the flag changes and no filter is
// installed, though realign still reads the flag later.
void TPanel::setAlignClient(bool on)
{
    if (on == m_alignClient)
        return;
    m_alignClient = on;
    if (!parentWidget())
        return;
    if (on) {
        parentWidget()->installEventFilter(this);
        setGeometry(parentWidget()->rect());
    } else {
        parentWidget()->removeEventFilter(this);
    }
}

void TPanel::realign()
{
    if (m_alignClient && parentWidget())
        setGeometry(parentWidget()->rect());
}

// The event is passed on rather than consumed, so the parent still handles its own resize.
bool TPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        realign();
    return QFrame::eventFilter(watched, event);
}
