#include <platform/Window.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace corvanth::platform;

// The client copied into a folder without its resource folder shows the
// message, and closes about a second after the message is dismissed.
TEST(StartupProcess, MissingResourceFolderMessageThenClose)
{
    int argc = 1;
    char name[] = "startup_process_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("Corvanth"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANTH_CLIENT_PROGRAM), program));

    QProcess client;
    client.setProgram(program);
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start();
    ASSERT_TRUE(client.waitForStarted(10000));

    // The message box carries the application's title.  Qt also keeps an
    // unmapped helper window of that title, which takes no close request, so
    // wait until the request reaches a window that takes it.
    auto boxShown = [] { return findWindowByCaption(QStringLiteral("Corvanth")) != 0; };
    QElapsedTimer t;
    t.start();
    while (!boxShown() && t.elapsed() < 30000)
        QThread::msleep(100);
    ASSERT_TRUE(boxShown()) << "no message box appeared";
    // Still running while the box is up: nothing closes it behind the user's back.
    QThread::msleep(1500);
    ASSERT_EQ(client.state(), QProcess::Running);

    bool closed = false;
    for (t.restart(); !closed && t.elapsed() < 30000; QThread::msleep(100)) {
        for (WindowId w : findWindowsByCaption(QStringLiteral("Corvanth")))
            closed = closed || requestClose(w);
    }
    ASSERT_TRUE(closed);
    QElapsedTimer closing;
    closing.start();
    ASSERT_TRUE(client.waitForFinished(15000));
    EXPECT_GE(closing.elapsed(), 800);
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
}
