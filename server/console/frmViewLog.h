#pragma once

#include "server/console/LogFiles.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// The log viewer: the operator picks a kind of log (and for connections,
// keyword processors and jobs the record), displays its parts, refreshes or
// empties them. Opened modally by the console and released when it closes.
class frmViewLog : public QDialog
{
    Q_OBJECT

public:
    explicit frmViewLog(QWidget *parent = nullptr);

    // The size text and the text of a log; a part that cannot be read logs
    // "Error reading log file : " + path and gives empty text.
    static QString LogSizeText(const QString &basePath);
    static QString LoadLogText(const QString &basePath);

    LogFiles::Kind kind() const { return m_kind; }
    // The file last displayed; a change of kind keeps it.
    QString currentPath() const { return m_currentPath; }

private:
    void chooseKind(LogFiles::Kind kind);
    void fillList(LogFiles::Kind kind);
    void cmdDisplay_Click();
    void cmdRefresh_Click();
    void cmdReset_Click();
    void showLog(const QString &path);

    LogFiles::Kind m_kind = LogFiles::Kind::Server;
    QString m_currentPath;

    QGroupBox *fraSelectLog;
    QButtonGroup *m_options;
    QTreeWidget *lvwItems;
    QLabel *lblFilePath;
    QLabel *lblFileSize;
    QPlainTextEdit *rtfLogFile;
    QPushButton *cmdDisplay;
    QPushButton *cmdRefresh;
    QPushButton *cmdReset;
    QPushButton *cmdClose;
};
