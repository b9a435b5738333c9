#pragma once

#include <QString>

// Reading what a modem sends back. Final result codes count only as whole
// lines, so that "OK" inside a make or model text, or a stale line left by an
// earlier exchange inside a longer text, is never taken for an answer.
class ModemReply
{
public:
    enum class Final { None, Ok, Error };

    // The first final result line of the reply, ended by CR or LF: "OK"
    // succeeds; "ERROR", "+CMS ERROR: n" and "+CME ERROR: n" fail.
    static Final finalResult(const QString &reply);

    // The information lines of a reply: the echoed command line, empty lines
    // and the final "OK" line dropped; with stripCpms a leading "+CPMS:" of
    // a line too; the rest joined with nothing between them and trimmed.
    static QString informationText(const QString &reply, const QString &command, bool stripCpms);
};
