#pragma once

#include "common/ErrorRecord.h"

#include <type_traits>

// The outcome of a call into an apartment: the member's value, or the error
// that stopped it (value then default-constructed, the neutral result).
template <class R>
struct ApartmentResult {
    R value{};
    bool ok = true;
    ErrorRecord error;
};

template <>
struct ApartmentResult<void> {
    bool ok = true;
    ErrorRecord error;
};
