#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>

// Keyboard state for the frame loop: key presses and releases anywhere in the
// application (or in one watched object) are recorded as they come, and
// update() takes the snapshot that the rest of the frame reads.
class TDXInput : public QObject
{
    Q_OBJECT
public:
    // Watches `watched`, or every object of the application when null.
    explicit TDXInput(QObject *watched = nullptr, QObject *parent = nullptr);
    ~TDXInput() override;

    // Takes the snapshot of the keys held now.
    void update();
    // Whether `key` (a Qt::Key) was held at the last update().
    bool isPressed(int key) const { return m_snapshot.contains(key); }
    const QSet<int> &pressedKeys() const { return m_snapshot; }

    // The recording itself, also for feeding synthetic state.
    void keyDown(int key) { m_live.insert(key); }
    void keyUp(int key) { m_live.remove(key); }
    // Forgets every held key: losing focus means the releases go elsewhere.
    void releaseAll() { m_live.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QObject> m_watched;
    QSet<int> m_live;
    QSet<int> m_snapshot;
};
