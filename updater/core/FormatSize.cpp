#include "FormatSize.h"

namespace corvanth::updater {

namespace {

QString scaled(std::int64_t bytes, std::int64_t unit, const char *suffix)
{
    // Hundredths of the unit, rounded half up; bytes is positive here and
    // far below the point where bytes * 100 could overflow for any real size.
    const std::int64_t hundredths = bytes <= INT64_MAX / 100
        ? (bytes * 100 + unit / 2) / unit
        : bytes / unit * 100;
    QString text = QString::number(hundredths / 100);
    const int fraction = static_cast<int>(hundredths % 100);
    if (fraction != 0) {
        QString digits = QString::number(fraction).rightJustified(2, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return text + QLatin1String(suffix);
}

}  // namespace

QString FormatSize(std::int64_t bytes)
{
    constexpr std::int64_t Kilo = 1024;
    constexpr std::int64_t Mega = 1048576;
    constexpr std::int64_t Giga = 1073741824;
    if (bytes > Giga)
        return scaled(bytes, Giga, " GB");
    if (bytes > Mega)
        return scaled(bytes, Mega, " MB");
    if (bytes > Kilo)
        return scaled(bytes, Kilo, " KB");
    return QString::number(bytes) + QStringLiteral(" 字节");
}

}  // namespace corvanth::updater
