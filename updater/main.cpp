// Corvanth-更新: brings the client folder it lives in up to the operator's
// latest signed release.
#include "DevUpdateKey.h"
#include "Settings.h"
#include "TForm1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvanth-更新"));

    corvanth::updater::TForm1::Context context;
    context.folder = QCoreApplication::applicationDirPath();
    context.arguments = QCoreApplication::arguments().mid(1);
    context.settings = corvanth::updater::UpdaterSettings::fromEnvironment(
        QByteArray(corvanth::updater::DevUpdateKey));

    corvanth::updater::TForm1 form(std::move(context));
    form.show();
    return app.exec();
}
