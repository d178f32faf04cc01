#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace corvanth::updater {

// The update list is written in the GBK code page (code page 936).  Both
// directions go through the C library's converter and fail as a whole on any
// byte sequence or character GBK cannot carry, so a damaged list is refused
// rather than half-read.
std::optional<QString> decodeGbk(QByteArrayView bytes);
std::optional<QByteArray> encodeGbk(QStringView text);

}  // namespace corvanth::updater
