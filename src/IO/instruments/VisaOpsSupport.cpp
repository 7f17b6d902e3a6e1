/*
 * Gives the VISA operations their common steps: binding the library and finding a session, mapping
 * width codes to entries, and sizing or filling handles. Arrays and strings share one layout, a
 * 32-bit count followed directly by the data.
 */
#include "IO/instruments/VisaOpsSupport.h"

#include <cstring>

#include "IO/instruments/VisaLib.h"
#include "IO/instruments/VisaOps.h"
#include "data/core/ArraySizing.h"
#include "manager/report/DebugStream.h"

namespace {

static const char _rcsid_[] = "";
constexpr char kModule[] = "IO/instruments/VisaOps";

}  // namespace

ViStatus VOpSession(uint32_t refnum, DSTM const* map, int32_t entry, ViSession* session) {
    *session = 0;
    if (ViStatus const status = VisaEnsureLoaded())
        return status;
    TDR storage;
    return VGetSesn(refnum, VEntryType(map, entry, &storage), session);
}

VisaEntry VOpWidthEntry(int32_t width, VisaEntry entry8) {
    if (width < kVisaWidth8 || width > kVisaWidth32)
        return kVisaEntryCount;
    // Relies on the 8, 16 and 32-bit entries being consecutive in VisaEntry: kViIn8 with code 6
    // gives kViIn8 + 1.
    return static_cast<VisaEntry>(entry8 + (width - kVisaWidth8));
}

uint32_t VOpWidthBytes(int32_t width) {
    return width == kVisaWidth8 ? 1u : width == kVisaWidth16 ? 2u : width == kVisaWidth32 ? 4u : 0u;
}

MgErr VOpSizeArray(DSHandle* array, int32_t width, int32_t n) {
    if (NumericArrayResize(width, 1, array, n) != mgNoErr || !*array || !**array)
        return mFullErr;
    *reinterpret_cast<int32_t*>(**array) = n;
    return mgNoErr;
}

int32_t VOpArrayLength(DSHandle array) {
    return array && *array ? *reinterpret_cast<int32_t const*>(*array) : 0;
}

uint8_t* VOpArrayData(DSHandle array) {
    // Unlike VOpArrayLength, this needs both array and *array to be non-null.
    return *array + sizeof(int32_t);
}

MgErr VOpStoreText(LStrHandle* text, char const* data, size_t length) {
    auto* h = reinterpret_cast<UHandle*>(text);
    // The size covers count and bytes: 5 characters need 9.
    if (DSSetHandleSizeOrNewHandle(h, static_cast<uint32_t>(length + sizeof(int32_t))) != mgNoErr || !*text)
        return mFullErr;
    (**text)->cnt = static_cast<int32_t>(length);
    std::memcpy((**text)->str, data, length);
    return mgNoErr;
}

void VOpReportInternal(int line, std::string const& text) {
    DebugStream(kModule, line, _rcsid_, kDWarnInternal) << text.c_str();
}
