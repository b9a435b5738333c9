#pragma once

#include <QString>

// The outcome of an editor's checks: the first failing check's warning (empty
// when it already asked its question) and the control to focus (empty for
// none).
struct ValidationResult {
    bool ok = true;
    QString message;
    QString focus;

    static ValidationResult passed() { return {}; }
    static ValidationResult failed(const QString &message, const QString &focus = QString())
    {
        return {false, message, focus};
    }
};
