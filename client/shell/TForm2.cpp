/*
 * Creates the quick registration window as a hidden dialog.
 */
#include "TForm2.h"

TForm2::TForm2(QWidget *parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("快速注册"));
    hide();
}
