#pragma once

#include <QString>

class QWidget;

namespace corvanth::updater {

// The modal messages and yes/no questions of the updater.  The window asks
// through this so that a test can answer without a person at the screen.
class Asker
{
public:
    virtual ~Asker() = default;
    virtual void showMessage(const QString &text) = 0;
    virtual bool askYesNo(const QString &title, const QString &text) = 0;
};

// Real message boxes over the given window, titled "Corvanth-更新" for plain
// messages and with a question icon for questions.
class MessageBoxAsker : public Asker
{
public:
    explicit MessageBoxAsker(QWidget *parent) : m_parent(parent) {}
    void showMessage(const QString &text) override;
    bool askYesNo(const QString &title, const QString &text) override;

private:
    QWidget *m_parent;
};

}  // namespace corvanth::updater
