/*
 * Cuts a picture into frames and prepares it for drawing. The dx functions compute frame
 * rectangles from picture and pattern size and key a colour to transparency. ImageEntry stores the
 * source picture and its settings and calls these functions on demand. Changes to the picture or
 * the transparency settings only clear m_prepared, and image() rebuilds the keyed copy on its next
 * call, so several changes cost one rebuild.
 */
#include "ImageEntry.h"

#include "DXError.h"
#include "TDXImageList.h"

#include <QFileInfo>
#include <QImageReader>

namespace dx {

static QSize effectivePattern(QSize pictureSize, QSize patternSize)
{
    return QSize(patternSize.width() > 0 ? patternSize.width() : pictureSize.width(),
                 patternSize.height() > 0 ? patternSize.height() : pictureSize.height());
}

int frameCount(QSize pictureSize, QSize patternSize)
{
    const QSize pattern = effectivePattern(pictureSize, patternSize);
    if (pattern.width() <= 0 || pattern.height() <= 0)
        return 1;
    // A picture smaller than its pattern still has its one (clipped) frame.
    const int columns = std::max(1, pictureSize.width() / pattern.width());
    const int rows = std::max(1, pictureSize.height() / pattern.height());
    // Leftover pixels beyond whole frames are ignored. Example: 100 x 64 with a 32 x 32 pattern
    // gives 3 columns and 2 rows, so 6 frames; without a pattern the count is 1.
    return columns * rows;
}

QRect frameRect(QSize pictureSize, QSize patternSize, int index)
{
    const QSize pattern = effectivePattern(pictureSize, patternSize);
    if (pattern.width() <= 0 || pattern.height() <= 0)
        return {};
    const int columns = std::max(1, pictureSize.width() / pattern.width());
    // Frames run left to right, then down: index 4 with 3 columns of 32 x 32 gives (32, 32). The
    // index is not bounded here.
    return QRect((index % columns) * pattern.width(), (index / columns) * pattern.height(),
                 pattern.width(), pattern.height());
}

QImage keyTransparent(const QImage &picture, const QColor &key)
{
    if (picture.isNull())
        return {};
    // Keying works on straight colours; the premultiplied form comes last so
    // that drawing needs no conversion.
    QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    if (key.isValid()) {
        const QRgb keyRgb = key.rgb() & 0x00ffffffu;
        for (int y = 0; y < argb.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(argb.scanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                // Only RGB is compared, and a match becomes 0, transparent black.
                if ((line[x] & 0x00ffffffu) == keyRgb)
                    line[x] = 0;
            }
        }
    }
    return argb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace dx

ImageEntry::ImageEntry(const QString &name) : m_name(name) {}

void ImageEntry::setName(const QString &name)
{
    m_name = name;
    if (m_owner)
        m_owner->m_indexStale = true;
}

void ImageEntry::loadFromFile(const QString &path)
{
    QString normalised = path;
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QImageReader reader(normalised);
    QImage picture = reader.read();
    // The picture is replaced only after a successful read, so a failed load leaves the entry as
    // it was. The message tells a missing file apart from an unreadable one.
    if (picture.isNull()) {
        const QString reason = QFileInfo::exists(normalised)
                ? QStringLiteral("Cannot read picture '%1': %2").arg(normalised, reader.errorString())
                : QStringLiteral("Cannot open file '%1'").arg(normalised);
        throw DXError(reason.toStdString());
    }
    setPicture(picture);
}

void ImageEntry::setPicture(const QImage &picture)
{
    m_source = picture;
    invalidate();
}

void ImageEntry::setPatternWidth(int width)
{
    // Negative sizes become 0, meaning the whole picture.
    m_patternWidth = std::max(0, width);
}

void ImageEntry::setPatternHeight(int height)
{
    m_patternHeight = std::max(0, height);
}

void ImageEntry::setPatternSize(int width, int height)
{
    setPatternWidth(width);
    setPatternHeight(height);
}

void ImageEntry::setTransparentColor(const QColor &colour)
{
    m_transparentColor = colour;
    invalidate();
}

void ImageEntry::setTransparent(bool on)
{
    m_transparent = on;
    invalidate();
}

int ImageEntry::width() const
{
    return m_patternWidth > 0 ? m_patternWidth : m_source.width();
}

int ImageEntry::height() const
{
    return m_patternHeight > 0 ? m_patternHeight : m_source.height();
}

int ImageEntry::frameCount() const
{
    return dx::frameCount(m_source.size(), QSize(m_patternWidth, m_patternHeight));
}

int ImageEntry::wrapFrame(int index) const
{
    const int count = frameCount();
    // C++ keeps the sign of %, so -1 with 6 frames gives -1, which is corrected to 5. frameCount()
    // is never below 1, so this never divides by zero.
    const int wrapped = index % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

QRect ImageEntry::frameRect(int index) const
{
    return dx::frameRect(m_source.size(), QSize(m_patternWidth, m_patternHeight), wrapFrame(index));
}

const QImage &ImageEntry::image() const
{
    if (!m_prepared) {
        // With transparency off, an invalid key is passed, so only the format changes.
        m_image = dx::keyTransparent(m_source, m_transparent ? m_transparentColor : QColor());
        m_prepared = true;
    }
    return m_image;
}

bool ImageEntry::isOpaqueAt(int frame, int x, int y) const
{
    const QRect rect = frameRect(frame);
    if (x < 0 || y < 0 || x >= rect.width() || y >= rect.height())
        return false;
    const QImage &picture = image();
    const int px = rect.x() + x;
    const int py = rect.y() + y;
    // A frame can reach past the picture edge when the picture is smaller than its pattern; those
    // pixels count as not drawn, as do keyed ones.
    if (px >= picture.width() || py >= picture.height())
        return false;
    const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(py));
    return qAlpha(line[px]) != 0;
}
