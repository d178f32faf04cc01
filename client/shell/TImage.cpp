/*
 * Provides a picture control built on QLabel. loadFromFile reads a file through QImageReader and
 * throws PictureLoadError on failure; setPicture keeps a copy and displays it. The press, release
 * and double-click overrides turn left-button gestures into clicked and doubleClicked, and report
 * every press and release with its button and position.
 */
#include "TImage.h"

#include <QImageReader>
#include <QMouseEvent>

TImage::TImage(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// Only backslashes change; "r\map\x.bmp" becomes "r/map/x.bmp".
QString nativeResourcePath(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// A null image means the read failed; the error names both the path as given and the reader's
// reason.
void TImage::loadFromFile(const QString &path)
{
    QImageReader reader(nativeResourcePath(path));
    const QImage image = reader.read();
    if (image.isNull())
        throw PictureLoadError("Cannot open picture " + path.toStdString() + ": " +
                               reader.errorString().toStdString());
    setPicture(QPixmap::fromImage(image));
}

void TImage::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    setPixmap(picture);
}

void TImage::setCenter(bool on)
{
    m_center = on;
    setAlignment(on ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

// Only a left press arms a click; any button still emits mouseDown.
void TImage::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    emit mouseDown(event->button(), event->position().toPoint());
}

// A click needs a left press and a left release inside the control; the armed state is cleared
// after every release.
void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseUp(event->button(), event->position().toPoint());
    if (m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    m_pressed = false;
}

void TImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
