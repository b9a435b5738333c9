#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

// The Demo plug-in's property window: a fixed explanation and Close.
class frmProperties : public QDialog
{
    Q_OBJECT

public:
    explicit frmProperties(QWidget *parent = nullptr);

    QGroupBox *Frame1;
    QLabel *Label1;
    QPushButton *cmdClose;
};
