#include "report/ReportLayout.h"

#include "report/ReportSortRules.h"

namespace {

struct ColumnDef {
    const char *key;
    const char *caption; // empty for a hidden column
    int width;           // twips; 0 the grid's default
    int resetWidth;      // twips; 0 unchanged
};

const ColumnDef Incoming[] = {
    {"FIXED", "", 0, 0},
    {"ID", "Id", 1000, 1000},
    {"ACCOUNT_ID", "", 0, 0},
    {"ACCOUNTNAME", "Account", 1500, 1500},
    {"USER_ID", "", 0, 0},
    {"USERNAME", "User", 2000, 2000},
    {"MESSAGE_TEXT", "Message", 4000, 4000},
    {"MESSAGE_FROM", "From", 1200, 1200},
    {"MESSAGE_TO", "To", 1200, 1200},
    {"RECEIVEDDATETIME", "Received Date/Time", 2500, 2500},
    {"RULESTAT", "Rule Status", 2000, 2000},
    {"AGENTSTAT", "Agent Status", 2000, 2000},
};

const ColumnDef Outgoing[] = {
    {"FIXED", "", 0, 0},
    {"ID", "Id", 1000, 1000},
    {"ACCOUNT_ID", "", 0, 0},
    {"ACCOUNTNAME", "Account", 2000, 2000},
    {"USER_ID", "", 0, 0},
    {"USERNAME", "User", 1500, 1500},
    {"AGENT_ID", "Agent ID", 800, 800},
    {"JOB_ID", "", 0, 0},
    {"MESSAGE_TEXT", "Message", 4000, 4000},
    {"MESSAGE_TO", "To", 1500, 1500},
    {"MESSAGE_FROM", "From", 1500, 1500}, // shows the sender address field
    {"MESSAGE_STATUSTEXT", "Status", 1600, 1600},
    {"ERROR_CODE", "Error Code", 1200, 1200},
    {"TRY_COUNT", "Try Count", 0, 0},
    {"SENDER_ADDRESS", "Sender Address", 1500, 800},
    {"SENDDATETIME", "Send Date/Time", 2000, 2000},
    {"CREATEDATETIME", "Create Date/Time", 2000, 2000},
    {"SCHEDULEDDATETIME", "Scheduled Date/Time", 2000, 2000},
    {"CUSTOM_ID", "Custom ID", 600, 600},
    {"SMSC_ID", "", 0, 0},
    {"UNICODE", "", 0, 0},
    {"ADDR_TON", "", 0, 0},
    {"ADDR_NPI", "", 0, 0},
    {"PRIORITY", "", 0, 0},
    {"ACKREQD", "", 0, 0},
    {"FLASH", "", 0, 0},
    {"CREDITS_USED", "", 0, 0},
    {"MESSAGE_STATUS", "", 0, 0},
};

template <size_t N> QList<RowSetModel::Column> layout(const ColumnDef (&defs)[N], bool incoming)
{
    QList<RowSetModel::Column> columns;
    for (size_t i = 0; i < N; ++i) {
        const ColumnDef &s = defs[i];
        RowSetModel::Column c;
        c.key = QString::fromLatin1(s.key);
        c.field = int(i) - 1;
        c.caption = QString::fromLatin1(s.caption);
        c.hidden = c.caption.isEmpty();
        c.widthTwips = s.width;
        c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        // recipients may be names; numbers of any length keep their order
        c.compare = !incoming && c.key == u"MESSAGE_TO" ? &ReportSortRules::numbersFirst : &ReportSortRules::generic;
        columns << c;
    }
    return columns;
}

template <size_t N> QList<int> widths(const ColumnDef (&defs)[N])
{
    QList<int> out;
    for (const ColumnDef &s : defs)
        out << s.resetWidth;
    return out;
}

} // namespace

QList<RowSetModel::Column> ReportLayout::columns(bool incoming)
{
    return incoming ? layout(Incoming, true) : layout(Outgoing, false);
}

QList<int> ReportLayout::resetWidths(bool incoming)
{
    return incoming ? widths(Incoming) : widths(Outgoing);
}
