#include "server/config/EditorSupport.h"

#include "server/console/ConsoleRefresh.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <QWidget>

namespace EditorSupport {

void focus(QWidget &form, const QString &controlName)
{
    if (controlName.isEmpty())
        return;
    if (auto *control = form.findChild<QWidget *>(controlName))
        control->setFocus(Qt::OtherFocusReason);
}

void showResult(QWidget &form, const ValidationResult &result)
{
    if (!result.message.isEmpty())
        Service::ShowServerMessage(result.message, Warning);
    focus(form, result.focus);
}

bool ask(const QString &question, int style)
{
    return Service::ShowServerMessage(question, style) == Yes;
}

QSpinBox *upDown(QLineEdit &box, int minimum, int maximum, const QString &objectName)
{
    auto *spin = new QSpinBox(box.parentWidget());
    spin->setObjectName(objectName.isEmpty() ? box.objectName() + QStringLiteral("UpDown") : objectName);
    spin->setRange(minimum, maximum);
    spin->setFixedWidth(18);
    spin->setFocusPolicy(Qt::NoFocus);
    spin->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; selection-color: transparent; "
                                       "selection-background-color: transparent; }"));
    QObject::connect(spin, &QSpinBox::valueChanged, &box, [&box](int value) {
        if (box.text() != QString::number(value))
            box.setText(QString::number(value));
    });
    QObject::connect(&box, &QLineEdit::textChanged, spin, [spin](const QString &text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok) {
            const QSignalBlocker block(spin);
            spin->setValue(value);
        }
    });
    return spin;
}

void setButtonFace(QWidget &widget, bool buttonFace)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(buttonFace ? QPalette::Button : QPalette::Base));
    widget.setPalette(palette);
}

void refreshConsole(ConsoleRefresh &console, bool newRecord)
{
    const RuntimeState &s = RuntimeState::instance();
    if (newRecord) {
        console.Load_Treeview();
        console.Load_ListView(s.CurrentNodeType, QString());
        console.selectNode(s.CurrentNodeType);
    } else {
        console.Load_ListView(s.CurrentNodeType, s.CurrentNodeID);
    }
}

void logTrapped(const QString &errorText, bool showBox)
{
    Service::LogErrorDetails(errorText, showBox);
}

} // namespace EditorSupport
