#pragma once

#include "impexp/ColumnMapping.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace impexp {

class FieldChoiceDelegate;

// The column mapping dialog: one grid row per source column, the address
// book field chosen in an editable drop-down. OK writes gColumnMapping after
// its checks; Cancel leaves it.
class frmColMapping : public QDialog
{
    Q_OBJECT

public:
    // Reads the preview's columns and first row from the wizard's list.
    explicit frmColMapping(const QTreeWidget &lvwContacts, QWidget *parent = nullptr);

private:
    void Form_Load(const QTreeWidget &lvwContacts);
    void cmdFinish_Click();
    QList<MappingChoice> choices() const;

    QLabel *lblExplanation;
    QTableWidget *MSFlexGrid1;
    FieldChoiceDelegate *cbofields;
    QPushButton *cmdFinish;
    QPushButton *cmdCancel;
};

} // namespace impexp
