#pragma once

#include <QLabel>

// A small captioned box that reports a click: a press and a release of the
// left button both inside it.
class ClickPanel : public QLabel
{
    Q_OBJECT

public:
    explicit ClickPanel(const QString &caption, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
