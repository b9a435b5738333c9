#pragma once

#include <cstdint>

// Published enumerations of the SMPP library beside those of the message
// record (MessageEnums.h) and of the PDU classes (pdu/PduEnums.h).

enum class SMSCSessionStates : int32_t {
    SessionOPEN = 0,
    SessionBOUND_TX = 1,
    SessionBOUND_RX = 2,
    SessionBOUND_TRX = 3,
    SessionCLOSED = 4,
};

enum class BindModes : int32_t {
    Transmitter = 0,
    Receiver = 1,
    Tranceiver = 2,
};

enum class InterfaceVersions : int32_t {
    SMPP33 = 51,
    SMPP34 = 52,
};

// esm_class of a PDU sent by the SMSC.
enum class ESMCLASS_SMSCESME_MessageType : int32_t {
    NormalMessage = 0,
    DeliveryReceipt = 4,
    DeliveryAcknowledgement = 8,
    DeliveryAcknowledgementUser = 16,
    CDMAConversationAbort = 24,
    IntermediateDeliveryNotification = 32,
};

enum class ESMCLASS_SMSCESME_Features : int32_t {
    None = 0,
    UDHISet = 64,
    ReplyPathSet = 128,
    UDHISet_ReplyPathSet = 192,
};

// esm_class of a PDU sent to the SMSC.
enum class ESMCLASS_ESMESMSC_Mode : int32_t {
    SMSCDefault = 0,
    Datagram = 1,
    Transaction = 2,
    StoreAndForward = 3,
};

enum class ESMCLASS_ESMESMSC_MessageType : int32_t {
    NormalMessage = 0,
    DeliveryAcknowledgement = 8,
    DeliveryAcknowledgementUser = 16,
};

enum class ESMCLASS_ESMESMSC_Features : int32_t {
    None = 0,
    UDHISet = 64,
    ReplyPathSet = 128,
    UDHISet_ReplyPathSet = 192,
};

enum class ReplaceIfPresentFlags : int32_t {
    DontReplaceMessage = 0,
    ReplaceMessage = 1,
};

enum class RegisteredDelivery_DeliveryReceipt : int32_t {
    NoReceiptRequired = 0,
    ReceiptRequired = 1,
    ReceiptRequiredOnFailure = 2,
};

enum class RegisteredDelivery_AcknowledgementNotification : int32_t {
    NoSMEAcknowledgementRequired = 0,
    SMEDeliveryAcknowledgementRequired = 4,
    SMEUserAcknowledgementRequired = 8,
    SMEDeliveryAndUserAcknowledgementRequired = 12,
};

enum class RegisteredDelivery_IntermediateNotification : int32_t {
    NoInterMediateNotificationRequired = 0,
    InterMediateNotificationRequired = 16,
};

enum class DestFlags : int32_t {
    SMEAddress = 1,
    DistributionListName = 2,
};
