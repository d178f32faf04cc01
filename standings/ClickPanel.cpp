/*
 * Turns a left-button press followed by a left-button release inside the label's rect into one
 * clicked() signal. m_pressed links the two events; a release outside the rect, or of another
 * button, clears it without emitting.
 */
#include "ClickPanel.h"

#include <QMouseEvent>

ClickPanel::ClickPanel(const QString &caption, QWidget *parent)
    : QLabel(caption, parent)
{
    setAlignment(Qt::AlignCenter);
}

void ClickPanel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickPanel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}
