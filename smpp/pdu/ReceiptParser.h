#pragma once

#include "smpp/DeliveryReceipt.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Reads a delivery receipt text (SMPP 3.4 Appendix B form). A missing key,
// keys out of order or a non-numeric count or date give no record and write
// the session error block. A date of unexpected length, or one that forms no
// calendar date, reads as now's date and time. An unknown stat word gives
// Unknown (9), so no receipt ever sets state 0.
std::optional<DeliveryReceipt> ParseReceipt(const QString &text, const QDateTime &now);
