/*
 * Pure helpers the viewer uses to build its ranking page address, centre its window and prepare
 * the web engine's flags; only rankingPageUrlFromEnvironment reads outside state.
 */
#include "StandingsSettings.h"

#include <QList>

namespace corvanth::standings {

QString rankingPageUrl(const QString &site)
{
    QString base = site.trimmed();
    if (base.isEmpty())
        base = QString::fromLatin1(DefaultSite);
    if (!base.contains(QLatin1String("://")))
        base.prepend(QLatin1String("http://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1String(RankingPath);
}

QString rankingPageUrlFromEnvironment()
{
    return rankingPageUrl(qEnvironmentVariable(SiteVariable));
}

QPoint centredPosition(const QRect &desktop, const QSize &size)
{
    // Integer division truncates, so a leftover of 225 gives 112, and a desktop smaller than the
    // window gives a negative position such as (640 - 800) / 2 = -80.
    return {desktop.x() + (desktop.width() - size.width()) / 2,
            desktop.y() + (desktop.height() - size.height()) / 2};
}

WebEngineSetup webEngineSetup(const QByteArray &existingFlags, bool runningAsRoot)
{
    WebEngineSetup setup;
    setup.disableSandbox = runningAsRoot;
    // simplified collapses runs of whitespace. Splitting empty input still yields one empty item,
    // which removeAll drops.
    QList<QByteArray> flags = existingFlags.simplified().split(' ');
    flags.removeAll(QByteArray());
    for (const QByteArray &wanted : {QByteArrayLiteral("--disable-gpu")}) {
        if (!flags.contains(wanted))
            flags.append(wanted);
    }
    setup.chromiumFlags = flags.join(' ');
    return setup;
}

}  // namespace corvanth::standings
