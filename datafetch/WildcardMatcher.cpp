#include "datafetch/WildcardMatcher.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

WildcardMatcher::WildcardMatcher(const QString &pattern)
    : m_empty(pattern.isEmpty()), m_full(compile(pattern))
{
    if (pattern.endsWith(QStringLiteral(".*"))) {
        m_dotStar = true;
        m_withoutDotStar = compile(pattern.chopped(2));
    }
}

QRegularExpression WildcardMatcher::compile(const QString &pattern)
{
    QString re = QStringLiteral("\\A");
    for (const QChar c : pattern) {
        if (c == u'*')
            re += QStringLiteral(".*");
        else if (c == u'?')
            re += u'.';
        else
            re += QRegularExpression::escape(QString(c));
    }
    re += QStringLiteral("\\z");
    return QRegularExpression(re, QRegularExpression::CaseInsensitiveOption
                                      | QRegularExpression::DotMatchesEverythingOption);
}

bool WildcardMatcher::matches(const QString &name) const
{
    if (m_empty || name.isEmpty())
        return false;
    if (m_full.match(name).hasMatch())
        return true;
    return m_dotStar && !name.contains(u'.') && m_withoutDotStar.match(name).hasMatch();
}

QStringList WildcardMatcher::matchingFiles(const QString &folder, const QString &skipPrefix) const
{
    QStringList names;
    if (m_empty)
        return names;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        // Regular files only: a symbolic link counts when it leads to one.
        if (!info.isFile())
            continue;
        const QString name = info.fileName();
        if (!skipPrefix.isEmpty() && name.startsWith(skipPrefix))
            continue;
        if (matches(name))
            names << name;
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}
