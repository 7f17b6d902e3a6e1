/*
 * Builds the descriptor behind a read-only timestamp handle made from a name.
 */
#include "typedesc/measure/TDMeasureHandles.h"

#include <cstring>
#include <new>

#include "typedesc/core/descriptor/TypeManagerObjects.h"

namespace {

TDImpPtr NewTimestamp(unsigned char const* name) {
    // Only a null pointer means no name; an empty string makes a name attribute of length 0.
    TDNameImpPtr const attr = name ? TDNameImpPtr(new (std::nothrow) TDNameImp(
                                         name, static_cast<int32_t>(std::strlen(reinterpret_cast<char const*>(name)))))
                                   : gNullNameImpPtr;
    TDImpPtr const fresh(new (std::nothrow) TDTimestampImp(attr, gNullTypedefImpPtr));
    // The handle gets what CheckInTD returns, not necessarily the fresh descriptor.
    return fresh ? CheckInTD(fresh.get()) : fresh;
}

}  // namespace

TDRTimestamp::TDRTimestamp(unsigned char const* name) : TDKindHandle(NewTimestamp(name), 1) {}
