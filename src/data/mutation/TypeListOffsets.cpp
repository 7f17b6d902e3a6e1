/*
 * Converts between an index in a type map and a byte offset in its flat type list by adding up
 * entry sizes from the header on. OffsetOf does the sum for both directions with a size function
 * passed in. Index to offset uses sizes in the old form and offset to index uses current sizes, so
 * the two are inverses only where those sums agree.
 */
#include "data/mutation/TypeListOffsets.h"

#include <climits>
#include <memory>

#include "data/mutation/TypeMutationCore.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/typemutation";
constexpr int32_t kListHeaderSize = 6;
constexpr int32_t kVoidEntryExtra = 4;
constexpr uint32_t kOldListVersion = 0x07008000;

// The offset of entry i with each entry sized by size(td); -1 when one
// cannot be sized.
template <class Size>
int64_t OffsetOf(DSTM const& map, uint32_t i, Size size) {
    int64_t offset = kListHeaderSize;
    for (uint32_t j = 0; j <= i; ++j) {
        DSTMEntry const& e = map.GetEntry(j);
        // The void extra is added before the stop at i, so an entry's own extra counts: a void
        // entry after a non-void one of 8 bytes lies at 6 + 8 + 4 = 18.
        if (e.IsVoidData())
            offset += kVoidEntryExtra;
        if (j == i)
            break;
        int32_t const n = size(e.GetTD());
        if (n < 0)
            return -1;
        offset += n;
    }
    return offset;
}

int32_t CurrentSize(TDR const& td) {
    return td.IsEmpty() ? -1 : static_cast<int32_t>(td.GetFlatTDSize(0));
}

int32_t OldSize(TDR const& td) {
    return FlatTDSizeAtVersion(td, kOldListVersion);
}

}  // namespace

int32_t FlatTDSizeAtVersion(TDR const& td, uint32_t version) {
    ZBPtrBlock const flat(td.NewFlatTD(0));
    if (!flat)
        return -1;
    uint32_t const size = FlatTDSize(TDIter(flat.get(), kFlatTDHeaderSize));
    if (version > kFlatTDLastOldVersion)
        return static_cast<int32_t>(size);
    unsigned char* at = flat.get();
    unsigned char* end = flat.get() + size;
    int32_t change = 0;
    // Runs the rewrite towards the older version without applying it, so only the change in size
    // comes back and the flat copy stays as it was.
    if (TypeMutationCoreBefore80(&at, &end, nullptr, 1, 0, 0, static_cast<int32_t>(version), nullptr, &change,
                                 nullptr, 0, 0))
        return -1;
    return static_cast<int32_t>(size) + change;
}

int32_t TDOffsetFromTMI(DSTM const& map, int32_t i) {
    if (i < 0 || static_cast<uint32_t>(i) >= map.GetNumEntries())
        return -1;
    int64_t const offset = OffsetOf(map, static_cast<uint32_t>(i), OldSize);
    return offset > INT32_MAX ? -1 : static_cast<int32_t>(offset);
}

int32_t TMIFromTDOffset(DSTM const& map, int32_t offset) {
    if (offset == 0)
        return -1;
    for (uint32_t i = 0; i < map.GetNumEntries(); ++i) {
        int64_t const at = OffsetOf(map, i, CurrentSize);
        if (at == offset)
            return static_cast<int32_t>(i);
        // Offsets never fall as i rises, so the search ends at the first one past the target, or
        // at an entry that cannot be sized.
        if (at < 0 || at > offset)
            break;
    }
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Invalid tdo";
    return -1;
}
