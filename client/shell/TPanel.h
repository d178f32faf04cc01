#pragma once

#include <QFrame>

// A plain panel: a rectangle with a background colour that holds controls.
// A panel aligned to its parent's client area follows the parent's size.
class TPanel : public QFrame {
    Q_OBJECT

public:
    explicit TPanel(QWidget *parent = nullptr, const QColor &color = QColor(0, 0, 0));

    void setColor(const QColor &color);
    // Fills the parent while set; cleared, the panel keeps its own geometry.
    void setAlignClient(bool on);
    bool alignClient() const { return m_alignClient; }
    // Takes the parent's whole area again if aligned (a hidden parent only
    // reports its new size when shown).
    void realign();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_alignClient = false;
};
