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

bool TPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (m_alignClient && watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QFrame::eventFilter(watched, event);
}
