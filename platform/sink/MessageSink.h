#pragma once

#include <QList>
#include <QString>

#include <memory>

// Where the system's message boxes go. The style and result numbers are the
// classic message-box ones the system stores and passes around:
//   buttons  0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel,
//            4 Yes/No, 5 Retry/Cancel
//   icons    16 critical, 32 question, 48 exclamation, 64 information
//   default  0 first button, 256 second, 512 third
//   results  1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No
class MessageSink
{
public:
    static constexpr auto DefaultTitle = "ORVANTE Notification Server";

    enum Style : int {
        OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5,
        Critical = 16, Question = 32, Exclamation = 48, Information = 64,
        DefaultButton2 = 256, DefaultButton3 = 512,
    };
    enum Result : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

    virtual ~MessageSink() = default;

    // Shows one box and returns the button pressed. Never blocks a thread
    // other than the GUI thread.
    virtual int show(const QString &text, int style = Exclamation,
                     const QString &title = QString::fromLatin1(DefaultTitle)) = 0;

    // The result of pressing Enter on a box of this style.
    static int defaultResult(int style);
    // The answer of a box closed without a button pressed: the negative way
    // out, Cancel where the box has one, else No, Abort or its one OK.
    static int wayOutResult(int style);

    // The program is ending: a box open now closes with its way out, and a
    // later one gets that answer without being shown. A sink that shows no
    // box has nothing to close and answers as before.
    virtual void closeAll() {}

    // The process-wide sink; a LogMessageSink until one is installed.
    // instance() forwards each call to the sink installed at that moment, so
    // the reference stays valid when another sink is installed meanwhile.
    static MessageSink &instance();
    // Installs a sink for the whole process; nullptr restores a LogMessageSink.
    static void setInstance(std::shared_ptr<MessageSink> sink);
    // The sink installed now.
    static std::shared_ptr<MessageSink> current();

    // Style parts.
    static int buttons(int style) { return style & 0x0F; }
    static int icon(int style) { return style & 0xF0; }
    static int defaultButtonIndex(int style) { return (style & 0x300) >> 8; } // 0, 1 or 2
    // The results of the buttons of a style, in their order on the box.
    static QList<int> buttonResults(int style);
};
