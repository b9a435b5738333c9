#pragma once

#include <QString>
#include <QStringList>

namespace QOVAMessageProcessor {

// The GetData text: the ids loaded at the last start, in load order, joined
// by "," in four tagged sections with nothing between them.
class LoadedDataText
{
public:
    static QString build(const QStringList &users, const QStringList &accounts, const QStringList &services,
                         const QStringList &rules);
};

} // namespace QOVAMessageProcessor
