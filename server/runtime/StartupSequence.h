#pragma once

#include <functional>

// The start-up of the management program up to the splash window: single
// instance, server log, ERP and server settings (the first run builds the
// latter), database check, the system's own tables, SYSTEM user and
// settings row, the address book and templates components.
class StartupSequence
{
public:
    struct Hooks {
        // True when another copy of the program runs.
        std::function<bool()> anotherInstanceRunning;
        // Shows the splash window, which runs the start sequence.
        std::function<void()> showSplash;
    };

    static constexpr auto AddressBookProgID = "QOVAAddressBook.clsMain";
    static constexpr auto TemplatesProgID = "QOVAMsgTemplates.Manager";
    static constexpr auto DefaultSystemPassword = "QUORBA";
    static constexpr auto InitialSystemPasswordValue = "InitialSystemPassword";

    // True when the splash window was shown and the program runs on; false
    // when the program ends (exit status 1).
    static bool Main(const Hooks &hooks);
    static void EnsureSystemUser();
    // Creates the system's own tables and indexes that the server database
    // lacks (SystemTables), logging one line when it creates any. Failures
    // are logged, not returned.
    static void EnsureSystemTables();
    static void InitComponents(const Hooks &hooks);
};
