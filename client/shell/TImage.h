#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

#include <stdexcept>

// A picture file that could not be loaded; what() names the file.
class PictureLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture control: shows one picture, optionally centred, and reports
// clicks, double clicks and mouse presses.
class TImage : public QLabel {
    Q_OBJECT

public:
    explicit TImage(QWidget *parent = nullptr);

    // Loads the picture from a file under the current folder; either slash
    // names the same folders.  Throws PictureLoadError when it cannot.
    void loadFromFile(const QString &path);
    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return m_picture; }

    void setCenter(bool on);
    bool center() const { return m_center; }

signals:
    void clicked();
    void doubleClicked();
    void mouseDown(Qt::MouseButton button, QPoint position);
    void mouseUp(Qt::MouseButton button, QPoint position);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
    bool m_center = false;
    bool m_pressed = false;
};

// Turns a path written with backslashes into one this system opens.
QString nativeResourcePath(const QString &path);
