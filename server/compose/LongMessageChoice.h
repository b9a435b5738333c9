#pragma once

// The long-or-split answer of the management program's run, shared by every
// composer window: the last confirmed choice and the dialog's last result.
struct LongMessageChoice {
    bool longMessage = false; // true: "Send as long message" was confirmed last
    int dialogResult = 0;     // 1 when the dialog closed with OK

    static LongMessageChoice &instance();
    static void reset() { instance() = LongMessageChoice(); }
};
