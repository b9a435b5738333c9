#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class MultipleValueRows;
class QPushButton;
class QTableWidget;

// Ticks the In-values of one "IN" condition among the rows of its
// variable's lookup query; OK replaces the condition's values.
class frmRemoteEventTaskFilterValues : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString SelectedFilterCode READ SelectedFilterCode WRITE setSelectedFilterCode)
    Q_PROPERTY(QString SelectedFilterSeq READ SelectedFilterSeq WRITE setSelectedFilterSeq)
    Q_PROPERTY(QString SelectedEventVariable READ SelectedEventVariable WRITE setSelectedEventVariable)
    Q_PROPERTY(QString SelectedEventVariableLookupSQL READ SelectedEventVariableLookupSQL WRITE
                   setSelectedEventVariableLookupSQL)

public:
    frmRemoteEventTaskFilterValues(MultipleValueRows &values, QWidget *parent = nullptr);

    QString SelectedFilterCode() const { return m_filterCode; }
    void setSelectedFilterCode(const QString &code) { m_filterCode = code; }
    QString SelectedFilterSeq() const { return m_seq; }
    void setSelectedFilterSeq(const QString &seq) { m_seq = seq; }
    QString SelectedEventVariable() const { return m_variable; }
    void setSelectedEventVariable(const QString &name) { m_variable = name; }
    QString SelectedEventVariableLookupSQL() const { return m_lookupSql; }
    void setSelectedEventVariableLookupSQL(const QString &sql) { m_lookupSql = sql; }

    QTableWidget *vsfEventVarLookup;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadLookup();
    void cmdOK_Click();
    QStringList lookupValues() const;

    MultipleValueRows &m_values;
    QString m_filterCode;
    QString m_seq;
    QString m_variable;
    QString m_lookupSql;
    bool m_loaded = false;
};
