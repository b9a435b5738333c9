#pragma once

#include "impexp/PreviewBuilder.h"

#include <QChar>
#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace impexp {

// The import wizard: the source file, its delimiter, start row, prefix and
// target on the first page; the preview, the mapping and the run on the
// second. The connections are open while it is.
class frmImport : public QDialog
{
    Q_OBJECT

public:
    explicit frmImport(QWidget *parent = nullptr);
    ~frmImport() override;

    bool ValidateFile(const QString &path);
    void ImportFile();
    // The value of a field in preview row recordNo (from 1), by the mapping.
    QString GetColumnValue(qint32 recordNo, const QString &fieldName) const;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGroupBox *buildSourcePage();
    QGroupBox *buildPreviewPage();
    void cmdBrowse_Click();
    void txtLocation_Validate();
    void cmdImportto_Click();
    void cmdNext_Click();
    void cmdMapping_Click();
    void cmdFinish_Click();
    void clearSource();
    bool otherChosen() const;
    QChar chosenDelimiter() const;
    void showMessage(const QString &text, int style) const;

    QChar mDelimiter = u',';
    QString mSourceFile;
    QString mLogFile;
    QString mBadFile;
    QString mPrefix;
    bool mOnlyIfNotPresent = false;
    qint32 mLineCount = 0;
    QList<PreviewRow> m_rows; // the preview list's records, in list order
    QString m_checkedPath;    // the location text ValidateFile last ran on
    bool m_checkedResult = false;

    QStackedWidget *m_pages;
    QLineEdit *txtLocation;
    QPushButton *cmdBrowse;
    QList<QRadioButton *> optDelimeter;
    QLineEdit *txtOther;
    QLineEdit *txtStartFromRow;
    QSpinBox *spnPolling;
    QLineEdit *txtPrefix;
    QCheckBox *chkPresent;
    QLineEdit *txtImportto;
    QPushButton *cmdImportto;
    QLabel *lblPreview;
    QPlainTextEdit *rtfPreview;
    QPushButton *cmdCancel;
    QPushButton *cmdNext;
    QTreeWidget *lvwContacts;
    QProgressBar *ProgressBar1;
    QPushButton *cmdMapping;
    QPushButton *cmdPrev;
    QPushButton *cmdFinish;
    QPushButton *cmdClose;
};

} // namespace impexp
