#include "EditorFixture.h"

#include "platform/com/ComRegistry.h"
#include "platform/registry/RegistryFile.h"
#include "platform/serial/SerialPortList.h"
#include "server/config/frmAccount.h"
#include "server/config/frmSerialPorts.h"
#include "server/runtime/ComponentBridges.h"
#include "testing/MissingPart.h"
#include "testing/Screenshot.h"
#include "testing/modem/ModemSimulator.h"

#include <QApplication>
#include <QButtonGroup>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {

// The connection editor's GSM page against the real modem worker, through
// the runtime's bridge, and the modem simulator on a pseudo-terminal.
class GsmDeviceTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ComponentBridges::install();
    }

    std::unique_ptr<frmAccount> openGsm(const QString &port)
    {
        auto w = std::make_unique<frmAccount>(console);
        w->setProperty("AccountID", QString());
        w->show();
        w->optAccountType->button(0)->click();
        w->cboCOMPort->setEditText(port);
        return w;
    }
    QStringList device(frmAccount &w)
    {
        return {w.txtDevicePORT->text(),  w.txtDeviceIMEI->text(),          w.txtDeviceMAKE->text(),
                w.txtDeviceMODEL->text(), w.txtDeviceSWver->text(),         w.txtDeviceMemorySupport->text(),
                w.txtDeviceMemoryStatus->text()};
    }
    bool registerPorts(const QList<QPair<QString, QString>> &values)
    {
        RegistryFile file(m_env->registryPath());
        for (const auto &[device, port] : values) {
            if (!file.setValue(QString::fromLatin1(SerialPortList::RegistryKey), device, RegistryValue::fromString(port)))
                return false;
        }
        return true;
    }
    static QString failureText()
    {
        return QStringLiteral("Could not detect GSM Device. The probable reasons for the failure could be \r\n\r\n"
                              "1. The device is not switched on.\r\n"
                              "2. The software for the data cable connectivity is not correctly installed.\r\n"
                              "3. The cables are not properly connected.\r\n"
                              "4. The device is not compatible with ORVANTE XUB.");
    }
};

// Answers the next modal window with a key once it is up.
void pressInModal(Qt::Key key)
{
    QTimer::singleShot(0, [key] {
        if (QWidget *modal = QApplication::activeModalWidget())
            QTest::keyClick(modal, key);
    });
}

} // namespace

TEST_F(GsmDeviceTest, TheProbeFillsTheSevenBoxesAndLeavesTheConnectionsImei)
{
    ModemSimulator sim;
    if (!sim.start())
        QOVA_MISSING_PART("no pseudo-terminal: " << sim.errorString().toStdString());
    sim.setImei("356938035643809");
    sim.setMake("Acme");
    sim.setModel("GM-1;rev B");
    onNode(QStringLiteral("AC"));
    auto w = openGsm(sim.portPath());
    w->txtIMEI->setText(QString());
    click(*w, "cmdDispDeviceInfo");

    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Connection successful ! GSM Device found at ") + sim.portPath()});
    const QStringList shown = device(*w);
    EXPECT_EQ(shown.at(0), sim.portPath());
    EXPECT_EQ(shown.at(1), QStringLiteral("356938035643809"));
    EXPECT_EQ(shown.at(2), QStringLiteral("Acme"));
    EXPECT_EQ(shown.at(3), QStringLiteral("GM-1")) << "a \";\" inside an answer shifts the fields";
    EXPECT_EQ(shown.at(4), QStringLiteral("rev B"));
    EXPECT_TRUE(w->txtIMEI->text().isEmpty());
    saveScreenshot(*w, QStringLiteral("frmAccount-gsm"));

    // A modem that stays silent: the four reasons, and the earlier result stays.
    m_sink->clear();
    sim.setSilent(true);
    click(*w, "cmdDispDeviceInfo");
    EXPECT_EQ(boxTexts(), QStringList{failureText()});
    EXPECT_EQ(device(*w), shown);
}

TEST_F(GsmDeviceTest, ABlankPortOrADelayTheProbeCannotTakeWarnsBeforeAnyWorker)
{
    ModemSimulator sim;
    if (!sim.start())
        QOVA_MISSING_PART("no pseudo-terminal: " << sim.errorString().toStdString());
    auto w = openGsm(QStringLiteral("  "));
    click(*w, "cmdDispDeviceInfo");
    w->cboCOMPort->setEditText(sim.portPath());
    w->txtPhoneDelay->setText(QString());
    click(*w, "cmdDispDeviceInfo");
    w->txtPhoneDelay->setText(QStringLiteral("40000"));
    click(*w, "cmdDispDeviceInfo");
    ASSERT_EQ(boxTexts().size(), 3);
    EXPECT_EQ(boxTexts().at(0), QStringLiteral("Please select the port to which the data cable is attached."));
    EXPECT_TRUE(boxTexts().at(1).startsWith(QStringLiteral("Enter message send delay.")));
    EXPECT_EQ(boxTexts().at(2), QStringLiteral("Message send delay cannot be more than 32767 Milliseconds."));
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST_F(GsmDeviceTest, AWorkerThatCannotBeMadeGivesTheErrorBlockAndTheFailureText)
{
    ComRegistry::unregisterClass(QString::fromLatin1(RunningComponents::PhoneProgID));
    auto w = openGsm(QStringLiteral("/dev/pts/999"));
    click(*w, "cmdDispDeviceInfo");
    EXPECT_EQ(boxTexts(), QStringList{failureText()});
    EXPECT_TRUE(logLines().contains(QStringLiteral(" Error occured while testing GSM Device. Sub: cmdDispDeviceInfo_Click()")));
    ComponentBridges::install();
}

TEST_F(GsmDeviceTest, ThePickerListsTheRegisteredPortsAndEnterAndEscBothChoose)
{
    ASSERT_TRUE(registerPorts({{QStringLiteral("\\Device\\Serial0"), QStringLiteral("COM1")},
                               {QStringLiteral("\\Device\\Serial1"), QStringLiteral("COM3")}}));
    frmSerialPorts picker;
    picker.show();
    ASSERT_GE(picker.lstPorts->count(), 2);
    EXPECT_EQ(picker.lstPorts->item(0)->text(), QStringLiteral("COM1 = \\Device\\Serial0"));
    EXPECT_EQ(picker.lstPorts->item(1)->text(), QStringLiteral("COM3 = \\Device\\Serial1"));
    EXPECT_EQ(picker.lstPorts->currentRow(), 0);
    saveScreenshot(picker, QStringLiteral("frmSerialPorts"));
    click(picker, "cmdSelect");
    EXPECT_EQ(picker.SelectedPort(), QStringLiteral("COM1"));

    auto w = openGsm(QStringLiteral("/dev/pts/3"));
    EXPECT_EQ(w->cboCOMPort->itemText(0), QStringLiteral("COM1"));
    pressInModal(Qt::Key_Escape);
    click(*w, "cmdShowPorts");
    EXPECT_EQ(w->cboCOMPort->currentText(), QStringLiteral("COM1"));

    w->cboCOMPort->setEditText(QStringLiteral("/dev/pts/3"));
    QTimer::singleShot(0, [] {
        if (auto *modal = qobject_cast<frmSerialPorts *>(QApplication::activeModalWidget()))
            modal->cmdCancel->click();
    });
    click(*w, "cmdShowPorts");
    EXPECT_EQ(w->cboCOMPort->currentText(), QStringLiteral("/dev/pts/3")) << "Close changes nothing";
}

TEST_F(GsmDeviceTest, AnEmptyPickerRefusesToChoose)
{
    ASSERT_TRUE(RegistryFile(m_env->registryPath()).setValue(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other"),
                                                             QStringLiteral("x"), RegistryValue::fromString("y")));
    frmSerialPorts picker;
    picker.show();
    picker.lstPorts->clear(); // the machine's own ports aside
    click(picker, "cmdSelect");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("You have not selected any Port.")});
    EXPECT_TRUE(picker.isVisible());
    EXPECT_TRUE(picker.SelectedPort().isEmpty());
}
