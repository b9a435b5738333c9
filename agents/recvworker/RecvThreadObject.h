#pragma once

#include "common/ErrorRecord.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <exception>
#include <memory>

class clsUtility;

// What the keyword processing manager and worker share: their log file and
// verbose mode, the utility's log members, and how a caught failure becomes
// an error block in their log.
class RecvThreadObject : public QObject
{
    Q_OBJECT

public:
    ~RecvThreadObject() override;

    QString LogFile() const { return m_logFile; }
    void setLogFile(const QString &logFile) { m_logFile = logFile; }
    qint32 VerboseMode() const { return m_verboseMode; }
    void setVerboseMode(qint32 mode) { m_verboseMode = mode; }

    QVariant LogError(const QString &LogFile, const ErrorRecord &LastErr, const QString &str = QString(),
                      bool ShowErrorMessage = false, bool RotatingLog = true) const;
    qint16 WriteLog(const QString &LogFile, const QString &Message, bool TimeStamp = false,
                    bool RotatingLog = true) const;
    qint16 ShowMessage(const QString &Msg, int msgboxstyle = 48) const;

protected:
    // The source names the object in its log lines ("<source>: ...") and in
    // the records of failures that carry none.
    explicit RecvThreadObject(const QString &source, QObject *parent = nullptr);

    const clsUtility &utility() const { return *m_util; }

    // A time-stamped line in verbose mode 1 only; an empty line goes in bare.
    void progress(const QString &line) const;
    // A time-stamped line whatever the verbose mode.
    void notice(const QString &line) const;
    // The error block in the object's log, secrets masked.
    void errorBlock(const ErrorRecord &error, const QString &text) const;
    // The record of a caught exception: an ErrorException's own, else the
    // unspecified-error number with the exception's text.
    ErrorRecord fromException(const std::exception_ptr &exception) const;

private:
    std::unique_ptr<clsUtility> m_util;
    QString m_source;
    QString m_prefix;
    QString m_logFile;
    qint32 m_verboseMode = 0;
};
