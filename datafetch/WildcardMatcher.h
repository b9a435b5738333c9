#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// File name patterns as the job settings write them ("*.*", "*.txt"), with
// the Windows rules: case-insensitive, "*" any run of characters, "?" one,
// and a pattern ending in ".*" also matching names without a dot ("*.*"
// matches every name). An empty pattern matches nothing.
class WildcardMatcher
{
public:
    explicit WildcardMatcher(const QString &pattern);

    bool matches(const QString &name) const;

    // The regular files of the folder whose names match, sorted by name
    // without regard to case, ties broken by case. Names starting with
    // skipPrefix (the write probe's) are left out.
    QStringList matchingFiles(const QString &folder, const QString &skipPrefix = QString()) const;

private:
    static QRegularExpression compile(const QString &pattern);

    bool m_empty;
    QRegularExpression m_full;
    QRegularExpression m_withoutDotStar; // valid when the pattern ends in ".*"
    bool m_dotStar = false;
};
