/*
 * Reads the client's settings from environment variables. parseServerEndpoint splits a server text
 * into a host and an optional port: bracketed IPv6 with or without a port, host:port when there is
 * exactly one colon, and otherwise a bare host or IPv6 address. siteSetting accepts only an http
 * or https address and strips its trailing slashes. fromEnvironment starts from the ClientSettings
 * defaults, replaces each one only when its variable reads correctly, and notes each fallback on
 * stderr.
 */
#include "Settings.h"

#include <QByteArray>
#include <QUrl>

#include <cstdio>

namespace corvanth {

std::optional<ServerEndpoint> parseServerEndpoint(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    ServerEndpoint e;
    QString portText;
    if (t.startsWith(QLatin1Char('['))) {
        const int close = t.indexOf(QLatin1Char(']'));
        // Rejects both a missing bracket (-1) and an empty "[]" (1), so the bracketed host has at
        // least one character.
        if (close < 2)
            return std::nullopt;
        e.host = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        // Anything after ']' must be ":port"; "[::1]x" is refused.
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return std::nullopt;
            portText = rest.mid(1);
        }
    } else if (t.count(QLatin1Char(':')) == 1) {
        // Exactly one colon means host:port: "game.local:9700" gives host "game.local" and port
        // text "9700".
        const int colon = t.indexOf(QLatin1Char(':'));
        e.host = t.left(colon);
        portText = t.mid(colon + 1);
    } else if (t.contains(QLatin1Char(':'))) {
        e.host = t;  // a bare IPv6 address
    } else {
        e.host = t;
    }
    // Catches ":9688", whose host before the colon is empty.
    if (e.host.isEmpty())
        return std::nullopt;
    // A null port text means no port was given, and the default 9688 is kept; "host:" leaves an
    // empty but non-null text, which toUInt refuses, so it fails instead of falling back to the
    // default.
    if (!portText.isNull()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        // Port 0 and anything above 65535 ("host:70000") are refused before the narrowing cast.
        if (!ok || port == 0 || port > 65535)
            return std::nullopt;
        e.port = static_cast<quint16>(port);
    }
    return e;
}

namespace {

QString siteSetting(const char *name, const QString &fallback)
{
    // An unset or blank variable keeps the default and prints nothing.
    const QString v = QString::fromLocal8Bit(qgetenv(name)).trimmed();
    if (v.isEmpty())
        return fallback;
    const QUrl url(v);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        std::fprintf(stderr, "%s: not an http or https address, using %s\n", name, qPrintable(fallback));
        return fallback;
    }
    QString s = v;
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

}  // namespace

ClientSettings ClientSettings::fromEnvironment()
{
    ClientSettings s;
    const QString server = QString::fromLocal8Bit(qgetenv("CORVANTH_SERVER"));
    // A blank CORVANTH_SERVER counts as unset and prints nothing.
    if (!server.trimmed().isEmpty()) {
        if (auto e = parseServerEndpoint(server))
            s.server = *e;
        else
            std::fprintf(stderr, "CORVANTH_SERVER: cannot read \"%s\", using %s:%u\n", qPrintable(server),
                         qPrintable(s.server.host), unsigned(s.server.port));
    }
    s.site = siteSetting("CORVANTH_SITE", s.site);
    s.fileHost = siteSetting("CORVANTH_FILE_HOST", s.fileHost);
    return s;
}

}  // namespace corvanth
