#pragma once

#include <QString>
#include <QStringList>

namespace corvanth::resgen {

// Writes the game's resource folder ("r") from nothing but code: every
// picture is drawn here, so the repository carries no binary art.  Returns
// the files it could not write (empty on success).
QStringList writeResourcePack(const QString &rootFolder);

}  // namespace corvanth::resgen
