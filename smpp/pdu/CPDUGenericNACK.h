#pragma once

#include "smpp/pdu/CPDUHeader.h"

// A header-only PDU; its creator sets the command_id.
class CPDUGenericNACK : public CPDUHeader
{
public:
    CPDUGenericNACK() : CPDUHeader("CPDUGenericNACK") {}
};
