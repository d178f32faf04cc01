#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class TDXImageList;

// One named picture of the image list, cut into frames of the pattern size
// (left to right, then top to bottom).  Pixels of the transparent colour become
// fully transparent once, when the picture is first used after a change, so
// drawing never tests colours.
class ImageEntry
{
public:
    explicit ImageEntry(const QString &name = {});

    const QString &name() const { return m_name; }
    void setName(const QString &name);

    // Loads the picture; both slash directions name the same folders.
    // Throws DXError when the file is missing or not a picture.
    void loadFromFile(const QString &path);
    void setPicture(const QImage &picture);
    const QImage &sourcePicture() const { return m_source; }

    // Frame size; 0 means "the whole picture".
    int patternWidth() const { return m_patternWidth; }
    int patternHeight() const { return m_patternHeight; }
    void setPatternWidth(int width);
    void setPatternHeight(int height);
    void setPatternSize(int width, int height);

    QColor transparentColor() const { return m_transparentColor; }
    void setTransparentColor(const QColor &colour);
    bool transparent() const { return m_transparent; }
    void setTransparent(bool on);

    // Kept for callers that choose where a picture lives; every picture lives
    // in ordinary memory here, so it has no effect.
    bool systemMemory() const { return m_systemMemory; }
    void setSystemMemory(bool on) { m_systemMemory = on; }

    // Size of one frame (the pattern size, or the picture size without one).
    int width() const;
    int height() const;
    int frameCount() const;
    // Index wrapped into 0 .. frameCount()-1, so a wrong animation frame shows
    // some frame of the right picture instead of failing.
    int wrapFrame(int index) const;
    QRect frameRect(int index) const;

    // The picture as drawn: premultiplied ARGB with the transparent colour
    // turned into alpha 0.
    const QImage &image() const;
    // True when the pixel (x, y) of the frame is drawn (alpha above 0).
    bool isOpaqueAt(int frame, int x, int y) const;

private:
    friend class TDXImageList;
    void invalidate() { m_prepared = false; }

    TDXImageList *m_owner = nullptr;
    QString m_name;
    QImage m_source;
    mutable QImage m_image;
    mutable bool m_prepared = false;
    int m_patternWidth = 0;
    int m_patternHeight = 0;
    QColor m_transparentColor = QColor(0, 0, 0);
    bool m_transparent = true;
    bool m_systemMemory = false;
};

// Frame cutting and colour keying without an entry, for tests and tools.
namespace dx {
// Rectangle of frame `index` (not wrapped) in a picture of `pictureSize`.
QRect frameRect(QSize pictureSize, QSize patternSize, int index);
int frameCount(QSize pictureSize, QSize patternSize);
// Premultiplied ARGB copy in which every pixel of `key` (RGB, alpha ignored)
// has alpha 0; with an invalid key only the format changes.
QImage keyTransparent(const QImage &picture, const QColor &key);
} // namespace dx
