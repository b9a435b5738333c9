#include "EditorFixture.h"

#include "common/CallerIdentity.h"
#include "server/config/frmAccount.h"
#include "server/runtime/ComponentBridges.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RunningComponents.h"
#include "testing/MissingPart.h"
#include "testing/smsc/SmscPeer.h"

// A connection made with the editor's initial values is one the real SMPP
// worker binds with, against the independent SMSC peer.
TEST_F(EditorFixture, ANewSmppConnectionWithTheInitialValuesBindsToTheSmsc)
{
    if (!SmscPeer::available())
        QOVA_MISSING_PART(SmscPeer::unavailableReason().toStdString());
    SmscPeer peer;
    ASSERT_TRUE(peer.start()) << peer.errorString().toStdString();
    ComponentBridges::install();
    onNode(QStringLiteral("AC"));

    frmAccount w(console);
    w.show();
    type(w, "txtName", QStringLiteral("Peer"));
    type(w, "txtSMSCPort", QString::number(peer.port()));
    type(w, "txtUserName", QStringLiteral("esme"));
    type(w, "txtSourceAddr", QStringLiteral("SRC"));
    click(w, "cmdOK");
    ASSERT_EQ(w.result(), QDialog::Accepted) << boxTexts().join(u'\n').toStdString();
    const qint32 id = scalar(QStringLiteral("SELECT ID FROM SMS_ACCOUNT WHERE NAME = 'Peer'")).toInt();

    std::shared_ptr<ComponentObject> worker = RunningComponents::instance().createComponent(
        QString::fromLatin1(RunningComponents::SmppProgram), QString::fromLatin1(RunningComponents::SmppProgID));
    ASSERT_TRUE(worker);
    worker->call("setCallerID", {callerIdentity()});
    EXPECT_EQ(RunningComponents::startConnection(*worker, true, id, QString()), 1);
    EXPECT_TRUE(peer.waitForPdu(QStringLiteral("bind_transmitter")).has_value());
    RunningComponents::stopConnection(*worker, true);
}
