/*
 * Walks a flat type list in place, element by element, to turn a byte offset into an index or to
 * rewrite elements saved in an older form. Both uses go through EachListElement, which skips
 * typedef wrappers, checks that an element is whole before handing it to a callback, and stops
 * when the callback returns false.
 */
#include "data/mutation/TypeListMutation.h"

#include "data/mutation/LockFlat.h"
#include "data/mutation/VersionPredicates.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTDChildren.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/typemutation";
constexpr uint32_t kFirstElement = 6;

// Calls f on each whole element of the list; false when one is cut short.
template <class F>
bool EachListElement(unsigned char* list, uint32_t avail, F&& f) {
    TDIter const d = SkipTypedefWrappers(TDIter(list, avail));
    if (!d)
        return false;
    uint32_t const n = flattd::U16(d, 4);
    uint32_t off = kFirstElement;
    for (uint32_t i = 0; i < n; ++i) {
        // The callback's offset counts from the start of the buffer, wrappers included: behind 12
        // bytes of wrappers the first element is reported at 18. A stop asked for by the callback
        // still returns true, since that element was whole.
        TDIter const e = flattd::WholeAt(d, off);
        if (!e || !f(i, static_cast<uint32_t>(d.Ptr() - list) + off, e))
            return e.Ptr() != nullptr;
        off += e.Avail();
    }
    return true;
}

}  // namespace

MgErr MutateTDOffsetToTMI(unsigned char** list, uint32_t avail, int32_t offset, int32_t* index) {
    if (!list || !*list || !index) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Do not pass NULL to MutateTDOffsetToTMI";
        return bogusError;
    }
    bool found = false;
    bool const whole = EachListElement(*list, avail, [&](uint32_t i, uint32_t at, TDIter) {
        // Offsets only rise, so once one passes the target no later element can match: with
        // elements at 6 and 14, a target of 10 stops at index 1 unfound.
        if (offset < 0 || static_cast<uint32_t>(offset) < at)
            return false;
        if (static_cast<uint32_t>(offset) == at) {
            *index = static_cast<int32_t>(i);
            found = true;
            return false;
        }
        return true;
    });
    if (!whole || !found) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "corruption in MutateTDOffsetToTMI";
        return mCorruptErr;
    }
    return mgNoErr;
}

void MutateSubTypeCodesInList(unsigned char** list, uint32_t avail) {
    if (!list || !*list || !IsPreviousVersionAtMost6001fff())
        return;
    EachListElement(*list, avail, [](uint32_t, uint32_t, TDIter e) {
        unsigned char* p = e.Ptr();
        BastardizeMutateNoCheck(&p, e.Avail(), 1, GetPreviousVersion());
        return true;
    });
}

int32_t AlignDatumByTDR(TDR const& td, int32_t offset, int32_t n) {
    return td.AlignDatumCore(offset, n ? 1 : 0);
}
