/*
 * Shows modal message boxes over the parent window. exec blocks until the user answers, and
 * askYesNo returns true only for Yes.
 */
#include "Asker.h"

#include <QMessageBox>

namespace corvanth::updater {

void MessageBoxAsker::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Corvanth-更新"), text,
                    QMessageBox::Ok, m_parent);
    box.exec();
}

bool MessageBoxAsker::askYesNo(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace corvanth::updater
