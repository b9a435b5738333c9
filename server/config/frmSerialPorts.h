#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

// The serial port picker: the machine's serial ports, one line each; the
// chosen line's port name in SelectedPort (empty when closed without one).
class frmSerialPorts : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString SelectedPort READ SelectedPort)

public:
    explicit frmSerialPorts(QWidget *parent = nullptr);

    QString SelectedPort() const { return m_selectedPort; }

    QListWidget *lstPorts;
    QPushButton *cmdSelect;
    QPushButton *cmdCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Form_Load();
    void choose();

    QString m_selectedPort;
    bool m_loaded = false;
};
