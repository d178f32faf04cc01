/*
 * Builds the updater's addresses and trusted key from a site, a file host and key text, optionally
 * taken from the environment. Each address falls back to its default unless it is a bare http or
 * https origin. A malformed key leaves publicKey empty.
 */
#include "Settings.h"

#include "ReleaseSignature.h"

#include <QUrl>

#include <cstdlib>

namespace corvanth::updater {

namespace {

QString origin(const QString &setting, const char *fallback)
{
    QString text = setting.trimmed();
    while (text.endsWith(u'/'))
        text.chop(1);
    const QUrl url(text, QUrl::StrictMode);
    const bool usable = url.isValid() && !url.host().isEmpty()
        && (url.scheme() == u"http" || url.scheme() == u"https") && url.path().isEmpty()
        && !url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty();
    return usable ? text : QString::fromLatin1(fallback);
}

QString environment(const char *name)
{
    const char *value = std::getenv(name);
    // An unset variable gives an empty string, which fails the origin check and falls back.
    return value ? QString::fromLocal8Bit(value) : QString();
}

}  // namespace

UpdaterSettings UpdaterSettings::from(const QString &site, const QString &fileHost,
                                      const QByteArray &keyText)
{
    UpdaterSettings settings;
    const QString web = origin(site, DefaultSite);
    const QString files = origin(fileHost, DefaultFileHost);
    settings.updateListUrl = web + QStringLiteral("/0.txt");
    settings.updateSignatureUrl = settings.updateListUrl + QLatin1String(SignatureSuffix);
    settings.fullClientArchiveUrl = web + QStringLiteral("/1.rar");
    settings.homePage = web + QStringLiteral("/");
    settings.updateFileBaseUrl = files + QStringLiteral("/1/");
    settings.publicKey = parsePublicKey(keyText).value_or(QByteArray());
    return settings;
}

UpdaterSettings UpdaterSettings::fromEnvironment(const QByteArray &defaultKeyText)
{
    // An empty CORVANTH_UPDATE_KEY counts as unset, so the key text passed in is used instead.
    const char *key = std::getenv("CORVANTH_UPDATE_KEY");
    return from(environment("CORVANTH_SITE"), environment("CORVANTH_FILE_HOST"),
                key && *key ? QByteArray(key) : defaultKeyText);
}

}  // namespace corvanth::updater
