#include "modem/CHelper.h"

#include "platform/com/ComRegistry.h"

namespace {
const ComRegistry::Registration registration(QOVAPDU::CHelper::ProgID,
                                             [] { return std::make_unique<QOVAPDU::CHelper>(); });
} // namespace

namespace QOVAPDU {

QString CHelper::TextToOctet(const QString &plainText, bool NullChar)
{
    return ::CHelper::TextToOctet(plainText, NullChar, false);
}

} // namespace QOVAPDU
