/*
 * Checks key input and frame timing. TDXInput must report only the key state captured by the last
 * update(), ignore releases from auto-repeat, drop all keys when the window is deactivated, and
 * watch the whole application when given no object. FrameRateMeter is fed made-up timestamps,
 * while TDXTimer runs in a real event loop.
 */
#include "TDXInput.h"
#include "TDXTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// sendEvent delivers the event at once, so it has been handled when the call returns.
void send(QObject &target, QEvent::Type type, int key, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(&target, &event);
}

TEST(DxInput, KeyStateIsTheSnapshotTakenAtUpdate)
{
    QObject window;
    TDXInput input(&window);

    send(window, QEvent::KeyPress, Qt::Key_Up);
    EXPECT_FALSE(input.isPressed(Qt::Key_Up)) << "seen before the frame polled";
    input.update();
    EXPECT_TRUE(input.isPressed(Qt::Key_Up));

    // Held keys repeat; the repeats' releases must not read as a release.
    send(window, QEvent::KeyRelease, Qt::Key_Up, true);
    send(window, QEvent::KeyPress, Qt::Key_Up, true);
    send(window, QEvent::KeyPress, Qt::Key_F2);
    // F2 is pressed and released between two updates, so it must never show as pressed.
    send(window, QEvent::KeyRelease, Qt::Key_F2);
    input.update();
    EXPECT_TRUE(input.isPressed(Qt::Key_Up));
    EXPECT_FALSE(input.isPressed(Qt::Key_F2));

    send(window, QEvent::KeyRelease, Qt::Key_Up);
    input.update();
    EXPECT_TRUE(input.pressedKeys().isEmpty());
}

TEST(DxInput, LosingTheWindowReleasesEveryKey)
{
    QObject window;
    TDXInput input(&window);
    send(window, QEvent::KeyPress, Qt::Key_Down);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&window, &deactivate);
    input.update();
    EXPECT_FALSE(input.isPressed(Qt::Key_Down));
}

TEST(DxInput, WatchesTheWholeApplicationByDefault)
{
    TDXInput input;
    QObject someControl;
    send(someControl, QEvent::KeyPress, Qt::Key_Escape);
    input.update();
    EXPECT_TRUE(input.isPressed(Qt::Key_Escape));
}

TEST(DxFrameRate, CountsFramesOverEachSecond)
{
    struct Case {
        const char *what;
        int step;
        int frames;
        int expected;
    };
    // Timestamps start at 5000 ms: 101 frames 10 ms apart span exactly 1000 ms and give 100, while
    // 100 such frames span only 990 ms and give 0.
    const Case cases[] = {
            {"10 ms frames", 10, 101, 100},
            {"20 ms frames", 20, 51, 50},
            {"less than a second so far", 10, 100, 0},
            {"slow frames", 400, 4, 3}, // 3 frames in 1200 ms -> 2.5 -> 3
    };
    for (const Case &c : cases) {
        FrameRateMeter meter;
        for (int i = 0; i < c.frames; ++i)
            meter.frame(5000 + static_cast<qint64>(i) * c.step);
        EXPECT_EQ(meter.rate(), c.expected) << c.what;
    }
}

TEST(DxFrameTimer, TicksAboutEveryTenMillisecondsAndMeasuresItsRate)
{
    TDXTimer timer;
    EXPECT_EQ(timer.interval(), 10);
    EXPECT_FALSE(timer.enabled());
    int ticks = 0;
    QEventLoop loop;
    QElapsedTimer clock;
    QObject::connect(&timer, &TDXTimer::timer, [&] {
        ++ticks;
        // Long enough for the first measured second, on a busy machine too.
        if (clock.elapsed() > 1300 && ticks >= 20)
            loop.quit();
    });
    // A 60-second single shot ends the loop if ticks never come, so the test cannot hang.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    clock.start();
    timer.setEnabled(true);
    loop.exec();
    timer.setEnabled(false);

    EXPECT_GE(ticks, 20);
    EXPECT_GT(timer.frameRate(), 0);
    // A 10 ms interval allows about 100 ticks a second; the bound leaves some slack.
    EXPECT_LE(timer.frameRate(), 110);
}

} // namespace
