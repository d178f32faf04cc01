// Runs the updater window on its own, pressing each step's button as soon as
// it is enabled, so that a test can end the process half-way through a
// download.  Usage: updater_test_driver <client-folder> <site> <public-key>
#include "FormSupport.h"
#include "Settings.h"
#include "TForm1.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

using namespace corvanth::updater;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 2;
    test::ScriptedAsker asker;
    test::RecordingDesktop desktop;
    TForm1::Context context;
    context.folder = args[1];
    context.settings = UpdaterSettings::from(args[2], args[2], args[3].toLatin1());
    context.asker = &asker;
    context.desktop = &desktop;
    TForm1 form(std::move(context));

    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        for (QPushButton *button : {form.Button6, form.Button5, form.Button2, form.Button7, form.Button1}) {
            if (button->isEnabled()) {
                button->click();
                break;
            }
        }
    });
    QObject::connect(&form, &TForm1::statusChanged, [](const QString &text) {
        std::printf("%s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    QObject::connect(&form, &TForm1::finished, &app, &QCoreApplication::quit);
    form.show();
    presser.start(50);
    const int rc = app.exec();
    for (const QString &message : asker.messages)
        std::printf("message: %s\n", message.toUtf8().constData());
    return rc;
}
