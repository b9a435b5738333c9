#include "report/ReportChannel.h"
#include "report/ReportStart.h"
#include "report/frmReport.h"

#include "common/ProgramFolder.h"
#include "platform/sink/QtMessageSink.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MessageSink::setInstance(std::make_shared<QtMessageSink>());

    ReportProgram program;
    switch (ReportStart::run(program)) {
    case ReportStart::Outcome::EndSilently:
        return 0;
    case ReportStart::Outcome::Failed:
        return 1;
    case ReportStart::Outcome::ShowWindow:
        break;
    }

    frmReport window(program);
    ReportChannel channel(
        programFolder(), [&] { window.bringToFront(); },
        [&](const QString &line) { program.gUtility.WriteLog(program.gLogFile, line, true); });
    window.show();
    return app.exec();
}
