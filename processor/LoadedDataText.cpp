#include "processor/LoadedDataText.h"

namespace QOVAMessageProcessor {

QString LoadedDataText::build(const QStringList &users, const QStringList &accounts, const QStringList &services,
                              const QStringList &rules)
{
    const auto section = [](const char *tag, const QStringList &ids) {
        const QString name = QString::fromLatin1(tag);
        return u'<' + name + u'>' + ids.join(u',') + QStringLiteral("</") + name + u'>';
    };
    return section("USERS", users) + section("ACCOUNTS", accounts) + section("SERVICES", services)
           + section("RULES", rules);
}

} // namespace QOVAMessageProcessor
