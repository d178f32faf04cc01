/*
 * Drives frames from a QTimer and passes each tick's elapsed-clock time to FrameRateMeter, which
 * counts frames in windows of at least one second.
 */
#include "TDXTimer.h"

void FrameRateMeter::frame(qint64 nowMs)
{
    // The first frame only opens the window; each later one closes an
    // interval, so 100 frames 10 ms apart make 100 a second.
    if (m_windowStart < 0) {
        m_windowStart = nowMs;
        m_frames = 0;
        return;
    }
    ++m_frames;
    const qint64 elapsed = nowMs - m_windowStart;
    if (elapsed >= 1000) {
        // The count is scaled to one second and rounded: 101 frames over 1010 ms give (101000 +
        // 505) / 1010 = 100.
        m_rate = static_cast<int>((m_frames * 1000 + elapsed / 2) / elapsed);
        m_windowStart = nowMs;
        m_frames = 0;
    }
}

void FrameRateMeter::reset()
{
    m_windowStart = -1;
    m_frames = 0;
    m_rate = 0;
}

TDXTimer::TDXTimer(QObject *parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &TDXTimer::onTimeout);
    m_clock.start();
}

void TDXTimer::setInterval(int milliseconds)
{
    m_timer.setInterval(std::max(0, milliseconds));
}

void TDXTimer::setEnabled(bool on)
{
    if (on == m_timer.isActive())
        return;
    if (on) {
        // The rate is cleared and a new window begins, so time spent stopped never counts as one
        // slow second.
        m_meter.reset();
        m_timer.start();
    } else {
        m_timer.stop();
    }
}

void TDXTimer::onTimeout()
{
    m_meter.frame(m_clock.elapsed());
    emit timer();
}
