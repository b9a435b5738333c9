#include "agents/demo/frmProperties.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

frmProperties::frmProperties(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Demo Properties"));
    setFixedSize(345, 169);
    Frame1 = new QGroupBox(QStringLiteral(" Properties for Demo Agent Service"), this);
    Frame1->setGeometry(10, 11, 324, 112);
    Label1 = new QLabel(
        QStringLiteral("This is the properties screen for the Demo Agent. This screen serves no real purpose and is for "
                       "demonstrating the 'Properties' interface for Agent Services. The 'Properties' menu is available "
                       "for Agent Services which have implemented a public interface (class) named 'Properties' with "
                       "a public method named 'Show'."),
        Frame1);
    Label1->setGeometry(11, 22, 290, 81);
    Label1->setWordWrap(true);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setGeometry(253, 134, 81, 26);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}
