#pragma once

#include "smpp/pdu/CPDUHeader.h"

// A header-only PDU; its creator sets the command_id.
class CPDUEnquireLink : public CPDUHeader
{
public:
    CPDUEnquireLink() : CPDUHeader("CPDUEnquireLink") {}
};
