#include "report/ReportStart.h"

#include "common/ErrorRecord.h"
#include "common/ProgramFolder.h"
#include "platform/sink/MessageSink.h"
#include "server/console/clsData.h"
#include "util/RotatingLog.h"
#include "util/TextReaders.h"

namespace {

constexpr qint32 DatabaseError = -2147467259;

// The start lines go into the log file itself, never rotated.
bool writeStartLine(const ReportProgram &program, const QString &text)
{
    return RotatingLog(program.gLogFile, false).write(text, true);
}

ReportStart::Outcome logUnwritable(const ReportProgram &program)
{
    program.gUtility.ShowMessage(QStringLiteral("The log file ") + program.gLogFile
                                     + QStringLiteral(" could not be written. The Message Report cannot start."),
                                 MessageSink::Critical);
    return ReportStart::Outcome::Failed;
}

} // namespace

ReportStart::Outcome ReportStart::run(ReportProgram &program)
{
    program.gLogFile = programFilePath(QString::fromLatin1(LogFileName));
    if (!writeStartLine(program, QStringLiteral("Reading Notification Server registry settings...")))
        return logUnwritable(program);
    program.gDBString = program.gUtility.DBString();
    program.gDBType = program.gUtility.DBType().toUpper();
    if (!writeStartLine(program, QStringLiteral("Notification Server registry settings complete")))
        return logUnwritable(program);
    if (TextReaders::trimBlanks(program.gDBString).isEmpty())
        return Outcome::EndSilently;

    auto data = std::make_unique<clsData>(program.gDBString, program.gDBType, [&program](const QString &line) {
        program.gUtility.WriteLog(program.gLogFile, line, true);
    });
    if (!data->isOpen()) {
        const QString text = QStringLiteral("The Notification Server database could not be opened. "
                                            "Please see the log for details.");
        program.gUtility.LogError(program.gLogFile,
                                  ErrorRecord{DatabaseError, data->openError(), 0, QStringLiteral("clsData")}, text);
        program.gUtility.ShowMessage(text, MessageSink::Critical);
        return Outcome::Failed;
    }
    program.gBaseData = std::move(data);
    return Outcome::ShowWindow;
}
