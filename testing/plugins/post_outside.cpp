// An outside program posting through the posting manager as agent type "O":
//   post_outside <recipient> <text> [<INF file>]
// Prints the PostMessage result; exit code 0 when it was 1.
#include "agents/postman/CManager.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    CManager postman;
    const qint32 init = postman.Init(QStringLiteral("O"), QString(), args.value(3));
    const qint32 result = init == 1 ? postman.PostMessage(args.at(1), args.at(2)) : 0;
    QTextStream(stdout) << init << ' ' << result << Qt::endl;
    return result == 1 ? 0 : 1;
}
