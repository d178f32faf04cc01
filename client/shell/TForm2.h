#pragma once

#include <QWidget>

// The quick registration dialog: created hidden with the main window and
// shown by the login screen's register button.
class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);
};
