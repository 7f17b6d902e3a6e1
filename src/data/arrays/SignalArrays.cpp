#include "data/arrays/SignalArrays.h"

#include "data/core/ArraySizing.h"
#include "data/core/CopyData.h"
#include "data/core/DataBuiltInTDs.h"
#include "manager/report/NativeBytes.h"

namespace {

constexpr int32_t kSignalEltEntry = 298;
constexpr int32_t kSignalArrayEntry = 366;
constexpr int32_t kCountWordSize = 4;

struct SignalLayout {
    TDR elt;
    int32_t header;
    int32_t size;

    SignalLayout()
        : elt(BuiltInTableTD(kSignalEltEntry)), header(elt.AlignDatumCore(kCountWordSize, 0)),
          size(elt.DataSizeCore(0)) {}
    uint8_t* At(DSHandle h, int32_t i) const { return *h + header + static_cast<int64_t>(i) * size; }
};

int32_t Count(DSHandle h) {
    return ArrayLengthWord(h);
}

// *b holds n elements: those beyond n freed first, new ones default.
MgErr Resize(SignalLayout const& s, DSHandle* b, int32_t n) {
    for (int32_t i = n; *b && i < Count(*b); ++i)
        s.elt.DeflateData(s.At(*b, i), 1);
    if (MgErr err = SetArraySzAndInflateNewEltTDR(s.elt, s.size, 1, b, n))
        return err;
    if (*b)
        zb::StoreNative<int32_t>(**b, n);
    return mgNoErr;
}

// 1 without a destination, 42 without the signal types.
MgErr Refused(DSHandle* b, SignalLayout const& s) {
    return !b ? mgArgErr : s.elt.IsEmpty() ? bogusError : mgNoErr;
}

}  // namespace

extern "C" {

MgErr MergeSignalsRT(DSHandle a, DSHandle* b, int32_t mode) {
    SignalLayout const s;
    if (MgErr err = Refused(b, s))
        return err;
    if (mode > 0 || !*b)
        return CopyDataTDR(BuiltInTableTD(kSignalArrayEntry), &a, b, 0, nullptr);
    int32_t const na = Count(a);
    int32_t const nb = Count(*b);
    if (MgErr err = Resize(s, b, na + nb))
        return err;
    for (int32_t i = 0; i < na; ++i)
        if (MgErr err = CopyDataConvertTDR(s.elt, s.elt, s.At(a, i), s.At(*b, nb + i), 0))
            return err;
    return mgNoErr;
}

MgErr SplitSignalsRT(DSHandle a, DSHandle* b, int32_t index) {
    SignalLayout const s;
    if (MgErr err = Refused(b, s))
        return err;
    bool const inside = a && index >= 0 && index < Count(a);
    if (MgErr err = Resize(s, b, inside ? 1 : 0))
        return err;
    return inside ? CopyDataConvertTDR(s.elt, s.elt, s.At(a, index), s.At(*b, 0), 0) : mgNoErr;
}

}  // extern "C"
