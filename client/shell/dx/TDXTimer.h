#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Frames per second measured over each whole second of frames.
class FrameRateMeter
{
public:
    // Records one frame at `nowMs` (any monotonic millisecond clock).
    void frame(qint64 nowMs);
    void reset();
    // Frames in the last completed second (scaled to exactly one second);
    // 0 until the first second is over.
    int rate() const { return m_rate; }

private:
    qint64 m_windowStart = -1;
    int m_frames = 0;
    int m_rate = 0;
};

// The frame clock: a precise 10 ms timer (interval settable) that keeps
// running whether or not the window is active, emits timer() per tick and
// measures the frame rate it actually achieves.
class TDXTimer : public QObject
{
    Q_OBJECT
public:
    explicit TDXTimer(QObject *parent = nullptr);

    void setInterval(int milliseconds);
    int interval() const { return m_timer.interval(); }
    void setEnabled(bool on);
    bool enabled() const { return m_timer.isActive(); }

    int frameRate() const { return m_meter.rate(); }

signals:
    void timer();

private:
    void onTimeout();

    QTimer m_timer;
    QElapsedTimer m_clock;
    FrameRateMeter m_meter;
};
