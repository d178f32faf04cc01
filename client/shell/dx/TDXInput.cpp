/*
 * The event filter records held keys in m_live as events arrive; update() copies them to
 * m_snapshot, so reads within one frame agree even if keys change mid-frame.
 */
#include "TDXInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

TDXInput::TDXInput(QObject *watched, QObject *parent)
    : QObject(parent), m_watched(watched ? watched : QCoreApplication::instance())
{
    if (m_watched)
        m_watched->installEventFilter(this);
}

TDXInput::~TDXInput()
{
    if (m_watched)
        m_watched->removeEventFilter(this);
}

void TDXInput::update()
{
    m_snapshot = m_live;
}

bool TDXInput::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat presses are ignored: a key is held from its first press until its release.
        if (!key->isAutoRepeat())
            keyDown(key->key());
        break;
    }
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat())
            keyUp(key->key());
        break;
    }
    case QEvent::ApplicationDeactivate:
    case QEvent::WindowDeactivate:
        releaseAll();
        break;
    default:
        break;
    }
    // Events are passed on, not swallowed, so the watched objects still receive their keys.
    return QObject::eventFilter(watched, event);
}
