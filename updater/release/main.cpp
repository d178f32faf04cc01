// corvanth-release: the operator's side of the updater.  Lists a client
// folder, signs the list with the operator's secret key, checks a signed list
// against a folder, and publishes a release as the web site's static files.
#include "AtomicFile.h"
#include "ReleaseSignature.h"
#include "ReleaseTool.h"
#include "UpdateList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <optional>

using namespace corvanth::updater;

namespace {

// The whole text is printed on stderr for any malformed command line.
const char Usage[] =
    "usage: corvanth-release <command> ...\n"
    "  keygen <secret-key-file> <public-key-file>\n"
    "      make an Ed25519 key pair (hexadecimal text); existing matching files are kept\n"
    "  walk <client-folder> [<list-file>]\n"
    "      list r/ and the client program (default list file: <client-folder>/更新列表.txt)\n"
    "  sign <client-folder> <list-file> --key <secret-key-file> --release <n> [--out <file>]\n"
    "      sign the list and the SHA-256 of every file it names (default: <list-file>.sig)\n"
    "  verify <client-folder> <list-file> --public-key <hex-or-file> [--signature <file>]\n"
    "      check the signature and every listed file\n"
    "  publish <client-folder> <publish-folder> --key <secret-key-file> [--release <n>]\n"
    "          [--allow-missing-client yes]\n"
    "      write 0.txt, 0.txt.sig and 1/<files>; the release defaults to the Unix time\n";

// Every failure exits with 1; main exits with 2 when the command is missing or unknown.
int fail(const QString &text)
{
    std::fprintf(stderr, "corvanth-release: %s\n", text.toLocal8Bit().constData());
    return 1;
}

// Positional arguments and --name value options.
struct Arguments {
    QStringList positional;
    QHash<QString, QString> options;
    bool ok = true;
};

// Every argument starting with -- takes the next argument as its value, even when that value
// itself starts with --. A trailing option with no value marks the whole line invalid. A repeated
// option keeps its last value, because insert replaces the earlier one.
Arguments parse(const QStringList &args)
{
    Arguments parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(QStringLiteral("--"))) {
            if (i + 1 >= args.size()) {
                parsed.ok = false;
                break;
            }
            parsed.options.insert(args[i].mid(2), args[i + 1]);
            ++i;
        } else {
            parsed.positional.append(args[i]);
        }
    }
    return parsed;
}

// Reads the whole file; the optional is empty only when the file cannot be opened.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QByteArray> readSecretKey(const QString &path, QString *error)
{
    auto text = readFile(path);
    if (!text) {
        *error = path + QStringLiteral(": cannot read the secret key");
        return std::nullopt;
    }
    auto key = parseSecretKey(*text);
    // The key's hexadecimal text is wiped as soon as it has been parsed, whether parsing succeeded
    // or not.
    sodium_memzero(text->data(), static_cast<size_t>(text->size()));
    if (!key)
        *error = path + QStringLiteral(": not a secret key (128 hexadecimal digits)");
    return key;
}

std::optional<std::uint64_t> parseRelease(const QString &text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    // Zero is refused, along with any text that does not read as an unsigned whole number.
    if (!ok || value == 0)
        return std::nullopt;
    return value;
}

int keygen(const Arguments &args)
{
    if (args.positional.size() != 2)
        return fail(QString::fromUtf8(Usage));
    const QString secretPath = args.positional[0];
    const QString publicPath = args.positional[1];
    QString error;
    // An existing secret key is never replaced. Its public key is derived, and the public file is
    // rewritten only when its text differs. This also repairs an earlier run that wrote the secret
    // file but failed on the public one.
    if (QFileInfo::exists(secretPath)) {
        const auto secret = readSecretKey(secretPath, &error);
        if (!secret)
            return fail(error);
        const QByteArray publicText = keyText(publicKeyOf(*secret)) + '\n';
        if (readFile(publicPath) != publicText && !writeFileAtomically(publicPath, publicText))
            return fail(publicPath + QStringLiteral(": cannot write"));
        return 0;
    }
    QDir().mkpath(QFileInfo(secretPath).absolutePath());
    QDir().mkpath(QFileInfo(publicPath).absolutePath());
    KeyPair pair = generateKeyPair();
    QByteArray secretText = keyText(pair.secretKey) + '\n';
    // With umask 077 the new secret file gets no group or other permissions; the old mask is
    // restored straight after, so the public key is written with normal permissions.
    const mode_t oldMask = ::umask(077);  // the secret key is the operator's alone
    const bool written = writeFileAtomically(secretPath, secretText);
    ::umask(oldMask);
    // Both copies of the secret are wiped whether or not the write succeeded.
    sodium_memzero(secretText.data(), static_cast<size_t>(secretText.size()));
    sodium_memzero(pair.secretKey.data(), static_cast<size_t>(pair.secretKey.size()));
    if (!written)
        return fail(secretPath + QStringLiteral(": cannot write"));
    if (!writeFileAtomically(publicPath, keyText(pair.publicKey) + '\n'))
        return fail(publicPath + QStringLiteral(": cannot write"));
    return 0;
}

int walk(const Arguments &args)
{
    if (args.positional.isEmpty() || args.positional.size() > 2)
        return fail(QString::fromUtf8(Usage));
    const QString base = args.positional[0];
    const QString listPath = args.positional.size() > 1
        ? args.positional[1]
        : QDir(base).filePath(QStringLiteral("更新列表.txt"));
    const FolderListing listing = walkClientFolder(base);
    // Any problem found while listing the folder stops the walk before the list is written.
    if (!listing.problems.isEmpty())
        return fail(QStringLiteral("cannot list: ") + listing.problems.join(QStringLiteral(", ")));
    // Writing the list fails when a path has no GBK form, and the list file is then left
    // untouched.
    const auto bytes = writeUpdateList(listing.entries);
    if (!bytes || !writeFileAtomically(listPath, *bytes))
        return fail(listPath + QStringLiteral(": cannot write"));
    std::printf("%zu files listed in %s\n", listing.entries.size(), listPath.toLocal8Bit().constData());
    return 0;
}

int sign(const Arguments &args)
{
    // Both --key and --release are required; the first positional argument is the client folder
    // and the second is the list file.
    if (args.positional.size() != 2 || !args.options.contains(QStringLiteral("key"))
        || !args.options.contains(QStringLiteral("release"))) {
        return fail(QString::fromUtf8(Usage));
    }
    const auto release = parseRelease(args.options.value(QStringLiteral("release")));
    if (!release)
        return fail(QStringLiteral("the release must be a positive whole number"));
    QString error;
    auto secret = readSecretKey(args.options.value(QStringLiteral("key")), &error);
    if (!secret)
        return fail(error);
    const QString listPath = args.positional[1];
    const auto listBytes = readFile(listPath);
    if (!listBytes)
        return fail(listPath + QStringLiteral(": cannot read"));
    const auto signature = signList(args.positional[0], *listBytes, *secret, *release, &error);
    // The secret is wiped right after signing, before the result is checked.
    sodium_memzero(secret->data(), static_cast<size_t>(secret->size()));
    if (!signature)
        return fail(error);
    // Without --out, the signature is written next to the list, with the signature suffix appended
    // to the list's name.
    const QString out = args.options.value(QStringLiteral("out"), listPath + QLatin1String(SignatureSuffix));
    if (!writeFileAtomically(out, *signature))
        return fail(out + QStringLiteral(": cannot write"));
    std::printf("release %llu signed into %s\n", static_cast<unsigned long long>(*release),
                out.toLocal8Bit().constData());
    return 0;
}

int verify(const Arguments &args)
{
    if (args.positional.size() != 2 || !args.options.contains(QStringLiteral("public-key")))
        return fail(QString::fromUtf8(Usage));
    const QString keyArgument = args.options.value(QStringLiteral("public-key"));
    // The option value is tried first as the hexadecimal key itself, and only then as the path of
    // a file that holds the key.
    auto key = parsePublicKey(keyArgument.toLatin1());
    if (!key) {
        if (const auto text = readFile(keyArgument))
            key = parsePublicKey(*text);
    }
    if (!key)
        return fail(keyArgument + QStringLiteral(": not a public key (64 hexadecimal digits)"));
    const QString listPath = args.positional[1];
    // Without --signature, the file next to the list with the signature suffix is read.
    const QString signaturePath = args.options.value(QStringLiteral("signature"),
                                                     listPath + QLatin1String(SignatureSuffix));
    const auto listBytes = readFile(listPath);
    const auto signature = readFile(signaturePath);
    if (!listBytes || !signature)
        return fail(QStringLiteral("cannot read the list or its signature"));
    QString error;
    // As the usage text states, this checks every listed file in the folder as well as the
    // signature; its error text is printed unchanged.
    const auto release = verifySignedList(args.positional[0], *listBytes, *signature, *key, &error);
    if (!release)
        return fail(error);
    std::printf("release %llu verified\n", static_cast<unsigned long long>(*release));
    return 0;
}

int publish(const Arguments &args)
{
    if (args.positional.size() != 2 || !args.options.contains(QStringLiteral("key")))
        return fail(QString::fromUtf8(Usage));
    // The release defaults to the current Unix time in seconds. An explicit --release replaces it,
    // and an invalid one fails rather than falling back to the time.
    std::optional<std::uint64_t> release =
        static_cast<std::uint64_t>(QDateTime::currentSecsSinceEpoch());
    if (args.options.contains(QStringLiteral("release")))
        release = parseRelease(args.options.value(QStringLiteral("release")));
    if (!release)
        return fail(QStringLiteral("the release must be a positive whole number"));
    QString error;
    auto secret = readSecretKey(args.options.value(QStringLiteral("key")), &error);
    if (!secret)
        return fail(error);
    // Only the exact value yes allows a missing client program; any other value leaves the check
    // in force.
    const bool partial = args.options.value(QStringLiteral("allow-missing-client")) == u"yes";
    const auto result = publishRelease(args.positional[0], args.positional[1], *secret, *release,
                                       partial, &error);
    sodium_memzero(secret->data(), static_cast<size_t>(secret->size()));
    if (!result)
        return fail(error);
    std::printf("release %llu %s (%zu files) in %s\n", static_cast<unsigned long long>(result->release),
                result->changed ? "published" : "unchanged", result->fileCount,
                args.positional[1].toLocal8Bit().constData());
    return 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // libsodium must start before any command runs, because key handling and signing depend on it.
    if (!initCrypto())
        return fail(QStringLiteral("libsodium cannot start"));
    const QStringList all = QCoreApplication::arguments().mid(1);
    if (all.isEmpty()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    // The command word is removed first, and the options and positional arguments are parsed from
    // what follows it.
    const Arguments args = parse(all.mid(1));
    if (!args.ok)
        return fail(QString::fromUtf8(Usage));
    const QString command = all.first();
    if (command == u"keygen")
        return keygen(args);
    if (command == u"walk")
        return walk(args);
    if (command == u"sign")
        return sign(args);
    if (command == u"verify")
        return verify(args);
    if (command == u"publish")
        return publish(args);
    std::fputs(Usage, stderr);
    return 2;
}
