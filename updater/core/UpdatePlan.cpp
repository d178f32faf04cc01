/*
 * Turns a downloaded update list and its signature file into accepted items, decides for each item
 * whether the local copy must be replaced, and builds the size-dependent status and progress
 * texts. acceptList runs its checks in a fixed order and stops at the first one that fails,
 * recording a single ListRefusal. Only when every check passes does the returned ListCheck carry
 * an AcceptedList. needsUpdate and the text functions do not depend on acceptList; they only read
 * accepted items or sizes.
 */
#include "UpdatePlan.h"

#include "Checksum.h"
#include "FormatSize.h"
#include "ListPath.h"
#include "ReleaseSignature.h"

namespace corvanth::updater {

ListCheck acceptList(QByteArrayView listBytes, QByteArrayView signatureFile,
                     const QByteArray &publicKey, std::uint64_t installedRelease)
{
    ListCheck check;
    const auto signedRelease = verifyRelease(signatureFile, publicKey);
    if (!signedRelease) {
        check.refusal = ListRefusal::BadSignature;
        return check;
    }
    // The digest is compared before the list is decoded, so no byte of a list that was not signed
    // gets parsed.
    if (sha256(listBytes) != signedRelease->listSha256) {
        check.refusal = ListRefusal::ListMismatch;
        return check;
    }
    // An equal release is accepted; only a strictly older one is refused.
    if (signedRelease->release < installedRelease) {
        check.refusal = ListRefusal::OlderRelease;
        return check;
    }
    const auto lines = decodeListLines(listBytes);
    if (!lines) {
        check.refusal = ListRefusal::NotGbk;
        return check;
    }
    const std::vector<ListEntry> entries = tripletsOf(*lines);
    // Signed digest i is later paired with triplet i, so the two counts must agree exactly.
    if (entries.size() != signedRelease->fileSha256.size()) {
        check.refusal = ListRefusal::CountMismatch;
        return check;
    }

    AcceptedList list;
    list.release = signedRelease->release;
    list.lines = *lines;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        UpdateItem item;
        item.entry = entries[i];
        const auto relative = confinedRelativePath(entries[i].path);
        // One bad path or size refuses the whole list; no partial list is returned.
        if (!relative) {
            check.refusal = ListRefusal::BadPath;
            return check;
        }
        const auto size = parseListSize(entries[i].sizeText);
        if (!size) {
            check.refusal = ListRefusal::BadSize;
            return check;
        }
        item.relativePath = *relative;
        item.size = *size;
        item.sha256 = signedRelease->fileSha256[i];
        list.items.push_back(std::move(item));
    }
    check.list = std::move(list);
    return check;
}

bool needsUpdate(const QString &folder, const UpdateItem &item)
{
    const auto path = resolveInFolder(folder, item.relativePath);
    // A path that cannot be resolved inside the folder counts as changed.
    if (!path)
        return true;
    // The checksum texts are compared exactly, so a missing or unreadable file, which gives no
    // CRC, also needs updating.
    const auto crc = GetFileCRC(*path);
    return !crc || *crc != item.entry.crc;
}

QString plannedStatus(std::size_t fileCount, std::int64_t total)
{
    return QStringLiteral("有%1个文件需要更新，总大小为%2").arg(fileCount).arg(FormatSize(total));
}

QString tooBigStatus(std::int64_t total)
{
    return QStringLiteral("更新文件有") + FormatSize(total) + QStringLiteral("，建议您去官网下载压缩包！");
}

QString tooBigQuestion(std::int64_t total)
{
    return tooBigStatus(total) + QStringLiteral("\n\n现在要转到官网游戏客户端下载地址吗？");
}

QString tooBigRefusal(std::int64_t total)
{
    return QStringLiteral("因为更新文件有") + FormatSize(total)
        + QStringLiteral("，\n\n所以我们不推荐使用自动更新！\n\n建议您去官网下载压缩后的游戏客户端！");
}

std::int64_t percentDone(std::int64_t done, std::int64_t total)
{
    // Dividing by hundredths avoids forming done*100 for large totals; for example, 250 bytes of
    // 1000 gives 250 / 10 = 25.
    if (total >= 100)
        return done / (total / 100);
    if (total <= 0)
        return 100;
    // For example, 10 bytes of 40 gives 1000 / 40 = 25.
    return done * 100 / total;
}

QString progressText(std::size_t fileCount, std::size_t current, std::int64_t done,
                     std::int64_t total)
{
    return QStringLiteral("共%1个，已完成%2个，剩%3个，").arg(fileCount).arg(current).arg(fileCount - current)
        + FormatSize(done) + QStringLiteral(" / ") + FormatSize(total) + QStringLiteral("  完成")
        + QString::number(percentDone(done, total)) + QStringLiteral("%，还剩")
        + FormatSize(total - done);
}

}  // namespace corvanth::updater
