#pragma once

#include "server/console/MenuRules.h"

#include <QHash>
#include <QPoint>
#include <QWidget>

#include <optional>

class ConsoleSurface;
class QAction;
class QMenu;
class RecordCommands;

// The hidden host of the console's popup menu: it is never shown, it only
// pops mnuContext up for the current selection and runs the chosen item.
class frmContextMenu : public QWidget
{
    Q_OBJECT

public:
    static constexpr auto ImpExpProgID = "QOVAImpExp.Manager";

    frmContextMenu(ConsoleSurface &console, RecordCommands &commands, QWidget *parent = nullptr);

    // Sets the items for the current selection, pops the menu up and runs the
    // chosen item before it returns. Without `at` the menu opens at the
    // mouse pointer; with it (whatever its value) 1000 by 500 twips left of
    // and above this form's client origin, where the caller has moved it.
    // Failures reach the caller.
    void Show_Menu(std::optional<QPoint> at = std::nullopt);

    // The items' shown, enabled and caption states for the current selection.
    void prepareMenu();

    // The items' actions.
    void mnuNew_Click();
    void mnuEdit_Click();
    void mnuDelete_Click();
    void mnuProperties_Click();
    void mnuStart_Click();
    void mnuStop_Click();
    void mnuAddressBook_Click();
    void mnuImportContacts_Click();
    void mnuExportContacts_Click();
    void mnuManageTemplates_Click();
    void mnuRefresh_Click();

    QMenu *mnuContext;
    QAction *mnuNew;
    QAction *mnuSep;
    QAction *mnuEdit;
    QAction *mnuDelete;
    QAction *mnuAddressBook;
    QAction *mnuManageTemplates;
    QAction *mnuSep1;
    QAction *mnuImportContacts;
    QAction *mnuExportContacts;
    QAction *mnuSep2;
    QAction *mnuStart;
    QAction *mnuStop;
    QAction *mnuSep4;
    QAction *mnuProperties;
    QAction *mnuSep3;
    QAction *mnuRefresh;

private:
    QAction *addItem(const char *name, const QString &caption, void (frmContextMenu::*click)() = nullptr);
    // The list's selected item made the current selection; false when none.
    bool selectListItem();
    void startOrStop(bool start);
    void importExport(bool importing);

    ConsoleSurface &m_console;
    RecordCommands &m_commands;
    QHash<QAction *, void (frmContextMenu::*)()> m_clicks;
    MenuRules::Carried m_carried;
};
