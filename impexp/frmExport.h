#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace impexp {

// The export window: a destination file, then Export writes the contacts to
// it. A destination is accepted when it can be written; it is created or
// emptied only when Export starts.
class frmExport : public QDialog
{
    Q_OBJECT

public:
    explicit frmExport(QWidget *parent = nullptr);

    bool ValidateFile(const QString &path);
    QString destination() const { return m_destination; }

private:
    void cmdBrowse_Click();
    void cmdExport_Click();
    void txtLocation_Validate();
    void runExport();

    QString m_destination;
    QString m_logFile;

    QLineEdit *txtLocation;
    QPushButton *cmdBrowse;
    QProgressBar *ProgressBar1;
    QPushButton *cmdExport;
    QPushButton *cmdClose;
};

} // namespace impexp
