#pragma once

#include <QStringList>
#include <QtGlobal>

#include <cstdio>

// The Qt warnings the process writes while the object lives, still passed
// on to stderr. One at a time.
class WarningCapture
{
public:
    WarningCapture() : m_previous(qInstallMessageHandler(&WarningCapture::handle)) { warnings().clear(); }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    WarningCapture(const WarningCapture &) = delete;
    WarningCapture &operator=(const WarningCapture &) = delete;

    QStringList matching(const QString &part) const { return warnings().filter(part); }

private:
    static QStringList &warnings()
    {
        static QStringList list;
        return list;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg)
            warnings().append(text);
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    }

    QtMessageHandler m_previous;
};
