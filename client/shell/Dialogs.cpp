/*
 * MessageBoxDialogs shows modal QMessageBoxes parented to m_parent; each call blocks in exec()
 * until the box closes. Message and error boxes take the application name as title. askYesNo
 * returns true only for Yes.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QMessageBox>

void MessageBoxDialogs::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool MessageBoxDialogs::askYesNo(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxDialogs::showError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok, m_parent);
    box.exec();
}
