// Writes the resource folder "r" of the shipped game: corvanth-resgen <folder>
#include "ResourcePack.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: corvanth-resgen <resource folder>\n");
        return 2;
    }
    const QStringList failed = corvanth::resgen::writeResourcePack(args.at(1));
    for (const QString &f : failed)
        std::fprintf(stderr, "could not write %s\n", qPrintable(f));
    return failed.isEmpty() ? 0 : 1;
}
