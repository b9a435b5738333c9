#pragma once

#include "platform/db/SqlText.h"

#include <QString>

namespace QOVAMessageProcessor {

// The statements of the message processor. The poll, the queue insert and
// the inbox insert differ per dialect; the others are one text for all.
class ProcessorSql
{
public:
    // At most `batch` complete received rows that still wait for the rule or
    // the keyword pass (a code of 0; -1 is final), with the receiving
    // connection's NAME, by ID from the bound ID up (exclusive).
    static SqlText pollMessages(qint32 batch);
    static SqlText queueMessage();
    static SqlText insertUserMessage();

    static QString setRuleStat();
    static QString setAgentStat();
    // The hand-off's 1, which must not overwrite a 2 or -1 that the keyword
    // processing manager wrote first.
    static QString setAgentStatAccepted();
    static QString deleteMessage();
    static QString contactName();
    static QString senderAddresses();
    static QString serviceAccounts();

    // The loads of a start, in their order.
    static QString rules();
    static QString users();
    static QString accounts();
    static QString services();
    static QString serviceCommands();
    static QString settings();
};

} // namespace QOVAMessageProcessor
