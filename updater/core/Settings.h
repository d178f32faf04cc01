#pragma once

#include <QByteArray>
#include <QString>

namespace corvanth::updater {

// Where the updater looks and whom it trusts, from the environment:
// CORVANTH_SITE (the operator's web site: update list, full archive, home
// page), CORVANTH_FILE_HOST (the update files) and CORVANTH_UPDATE_KEY (the
// operator's Ed25519 public key, 64 hexadecimal digits).
struct UpdaterSettings {
    QString updateListUrl;
    QString updateSignatureUrl;
    QString updateFileBaseUrl;
    QString fullClientArchiveUrl;
    QString homePage;
    QByteArray publicKey;  // empty when the key setting is malformed

    // Builds the addresses from a site and a file host (scheme, host and an
    // optional port; an address that is not http or https is replaced by the
    // default) and parses the key text.
    static UpdaterSettings from(const QString &site, const QString &fileHost, const QByteArray &keyText);
    static UpdaterSettings fromEnvironment(const QByteArray &defaultKeyText);
};

inline constexpr char DefaultSite[] = "http://127.0.0.1:9690";
inline constexpr char DefaultFileHost[] = "http://127.0.0.1:9690";

}  // namespace corvanth::updater
