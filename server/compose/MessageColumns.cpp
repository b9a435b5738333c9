#include "server/compose/MessageColumns.h"

namespace {

enum Flags { Shown = 0, Hidden = 1, Unaligned = 2 }; // aligned: left, centred vertically

struct ColumnDef {
    const char *key;
    const char *caption;
    int width; // twips; 0 the grid's default
    int flags;
};

QList<RowSetModel::Column> columns(std::initializer_list<ColumnDef> defs, bool markHidden)
{
    QList<RowSetModel::Column> out;
    out.append({QString::fromLatin1(RowSetModel::MarkKey), -1, QString(), markHidden, markHidden ? 0 : 300, Qt::AlignCenter});
    int field = 0;
    for (const ColumnDef &s : defs) {
        out.append({QString::fromLatin1(s.key), field++, QString::fromLatin1(s.caption), (s.flags & Hidden) != 0,
                    s.width, (s.flags & Unaligned) ? Qt::Alignment() : Qt::AlignLeft | Qt::AlignVCenter});
    }
    return out;
}

QList<RowSetModel::Column> incomingColumns(bool markHidden)
{
    return columns({{"ID", "Id", 1000, Shown},
                    {"ACCOUNT_ID", "", 0, Hidden | Unaligned},
                    {"ACCOUNTNAME", "Account", 1500, Shown},
                    {"USER_ID", "", 0, Hidden | Unaligned},
                    {"USERNAME", "User", 2000, Shown},
                    {"MESSAGE_TEXT", "Message", 4000, Shown},
                    {"MESSAGE_FROM", "From", 1200, Shown},
                    {"MESSAGE_TO", "To", 1200, Shown},
                    {"RECEIVEDDATETIME", "Received Date/Time", 2500, Shown},
                    {"RULESTAT", "Rule Status", 2000, Shown},
                    {"AGENTSTAT", "Agent Status", 2000, Shown}},
                   markHidden);
}

} // namespace

QList<RowSetModel::Column> MessageColumns::cleanup(bool incoming)
{
    if (incoming)
        return incomingColumns(false);
    return columns({{"ID", "Id", 0, Shown},
                    {"ACCOUNT_ID", "", 0, Hidden},
                    {"ACCOUNTNAME", "Account", 2000, Shown},
                    {"USER_ID", "", 0, Hidden},
                    {"USERNAME", "User", 1500, Shown},
                    {"AGENT_ID", "Agent ID", 800, Shown},
                    {"JOB_ID", "", 0, Hidden},
                    {"MESSAGE_TEXT", "Message", 4000, Shown},
                    {"MESSAGE_TO", "To", 1500, Shown},
                    {"MESSAGE_FROM", "From", 1500, Shown},
                    {"MESSAGE_STATUSTEXT", "Status", 1600, Shown},
                    {"ERROR_CODE", "Error Code", 1200, Shown},
                    {"TRY_COUNT", "Try Count", 0, Shown},
                    {"SENDER_ADDRESS", "Sender Address", 1500, Shown},
                    {"SENDDATETIME", "Send Date/Time", 2000, Shown},
                    {"CREATEDATETIME", "Create Date/Time", 2000, Shown},
                    {"SCHEDULEDDATETIME", "Scheduled Date/Time", 2000, Shown},
                    {"CUSTOM_ID", "Custom ID", 1200, Unaligned},
                    {"SMSC_ID", "SMSC ID", 900, Shown},
                    {"UNICODE", "Unicode", 1500, Shown},
                    {"ADDR_TON", "ADDR_TON", 1200, Shown},
                    {"ADDR_NPI", "ADDR_NPI", 1200, Shown},
                    {"PRIORITY", "Priority", 700, Shown},
                    {"ACKREQD", "Ack Required", 1500, Shown},
                    {"FLASH", "Flash", 700, Shown},
                    {"CREDITS_USED", "", 0, Hidden},
                    {"MESSAGE_STATUS", "", 0, Hidden | Unaligned}},
                   false);
}

QList<RowSetModel::Column> MessageColumns::purge(bool incoming)
{
    if (incoming)
        return incomingColumns(true);
    // the clean-up's columns with the mark hidden, other widths and the
    // message's sending details set aside
    QList<RowSetModel::Column> out = cleanup(false);
    const auto at = [&out](const char *key) -> RowSetModel::Column & {
        for (RowSetModel::Column &c : out) {
            if (c.key == QLatin1String(key))
                return c;
        }
        Q_UNREACHABLE();
    };
    at(RowSetModel::MarkKey).hidden = true;
    at(RowSetModel::MarkKey).widthTwips = 0;
    at("ID").widthTwips = 1000;
    at("CUSTOM_ID").widthTwips = 600;
    at("SMSC_ID").hidden = true;
    at("SMSC_ID").widthTwips = 0;
    for (const char *key : {"UNICODE", "ADDR_TON", "ADDR_NPI", "PRIORITY", "ACKREQD", "FLASH"})
        at(key) = {QString::fromLatin1(key), at(key).field, QString(), true, 0, at(key).alignment};
    return out;
}
