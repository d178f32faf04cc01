#pragma once

#include <QString>

class QWidget;

// The modal boxes the client shows: messages, yes/no questions and the
// platform's error box.  Tests put their own answers in place.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void showMessage(const QString &text) = 0;
    virtual bool askYesNo(const QString &title, const QString &text) = 0;
    virtual void showError(const QString &text) = 0;
};

// The real boxes, titled with the application's name where none is given.
class MessageBoxDialogs : public Dialogs {
public:
    explicit MessageBoxDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void showMessage(const QString &text) override;
    bool askYesNo(const QString &title, const QString &text) override;
    void showError(const QString &text) override;

private:
    QWidget *m_parent;
};
