#pragma once

#include "agents/include/AgentPlugin.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class CManager;
class clsUtility;

// The sample keyword processor: STAT answers "SMS Server is running.", SALE
// answers today's sales total from the ERP database. Replies go back to the
// sender through the posting manager as an internal agent.
class CDemo : public QObject, public IAgentPlugin
{
    Q_OBJECT
    Q_INTERFACES(IAgentPlugin)

public:
    CDemo();
    ~CDemo() override;

    bool hasInit() const override { return true; }
    // Lets its failures out: the worker reports a wrong implementation.
    void Init(const QString &p_logfile) override;
    QVariant ProcMain(QString &pFrom, QString &pMessage, QString &pSource) override;
    QString GetORVANTEUser();

    // The accepted form of an ERP schema name written into the sales query.
    static bool isSchemaName(const QString &name);

private:
    void log(const QString &text, bool timeStamp = true) const;
    void salesReply();
    void PostReply(const QString &text);

    std::unique_ptr<CManager> m_postman;
    std::unique_ptr<clsUtility> m_util;
    bool m_postingReady = false;
    QString m_logFile;
    QString m_command;
    QString m_sender;
    QString m_message;
    QString m_source;
    QString m_erpConnection;
    QString m_erpSchema;
};
