#pragma once

#include "platform/sink/MessageSink.h"

// The message boxes of a server without a screen: each goes to stderr and,
// once the server log is named, into it, with the answer given: the box's
// default button.
class HeadlessMessageSink : public MessageSink
{
public:
    int show(const QString &text, int style = Exclamation,
             const QString &title = QString::fromLatin1(DefaultTitle)) override;

    static QString answerName(int result);
};
