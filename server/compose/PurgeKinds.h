#pragma once

#include "platform/db/DbResultSet.h"

#include <QString>
#include <QStringList>

#include <optional>

class IBaseData;

// The four kinds of soft-deleted records the purge window ends, by option
// index, and the preview statements of their messages.
class PurgeKinds
{
public:
    enum class Direction { Outgoing, Incoming };

    struct Header {
        QString caption;
        double share = 0; // of the list's width; 0: the width less 100 twips
    };

    struct Kind {
        QString code; // the node type of the record's key
        std::optional<DbResultSet> (IBaseData::*list)();
        QList<Header> headers;
        QString caption; // of the purge button
        bool outgoingGrid = false; // enabled, on window background
        bool incomingGrid = false;
    };

    // One preview: the count and the listing, the id bound where "?" stands.
    struct Preview {
        QString count;
        QString select;
        bool bindsId = false;
    };

    // Option 0 to 3; nullptr for any other index.
    static const Kind *at(int index);
    static const Kind *byCode(const QString &code);

    // The purge window's text of a connection TYPE: "GSM", "SMPP", "HTTP", else "".
    static QString connectionTypeText(const QString &type);

    // The listing of the preview's grid in the dialect of `dbType` (empty for
    // another word) with the kind's filter. Outgoing: US, AC, SV; incoming:
    // US and AC, another kind counting every row.
    static Preview previewSql(const QString &kind, Direction direction, const QString &dbType);

    // AGENT_ID codes of the composer, rules and jobs, which no keyword
    // processor's messages can be told from.
    static bool isOriginCode(qint32 id) { return id >= 9997 && id <= 9999; }
};
