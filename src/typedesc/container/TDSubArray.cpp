/*
 * Holds the out-of-line data operations of two descriptor kinds whose data point into arrays, and
 * the conversions between array and sub-array descriptors. The data operations touch at most the
 * datum itself, not the elements it points at. Both conversions go through one template and differ
 * only in the kind they ask for.
 */
#include "typedesc/container/TDSubArray.h"

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDSubArray";

// The descriptor of kind Imp like the array kind td; null for another kind.
template <class Imp>
TDImpPtr AsKind(TDImp const* td) {
    // The cast gives null for a null td too, so both converters accept null.
    auto const* const array = dynamic_cast<TDArrayBaseImp const*>(td);
    return array ? array->SameAsKind<Imp>() : TDImpPtr();
}

}  // namespace

int32_t TDSubArrayImp::ShrinkData(void* data, void*, int32_t) const {
    if (data)
        SubArrayView(data, GetNumDims()).Clear();
    return 0;
}

int32_t TDSubArrayImp::ReadData(BinDataReader*, void*, int32_t, int32_t* err) const {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "ReadData does not handle subArrays!";
    if (err)
        *err = mgArgErr;
    return 0;
}

MgErr TDSubArrayImp::CopyData(void const* src, void* dst, int32_t, ZBContext*) const {
    // DataSizeCore ignores its argument. With 8-byte pointers a two-dimensional view copies 8 + 8
    // * 2 = 24 bytes.
    MoveBlock(src, dst, static_cast<uint32_t>(DataSizeCore(0)));
    return mgNoErr;
}

int32_t TDArrayDataPtrImp::ReadData(BinDataReader*, void*, int32_t, int32_t* err) const {
    if (err)
        *err = mgArgErr;
    return 0;
}

TDImpPtr SubArrayTDFromArrayTD(TDImp const* array) {
    return AsKind<TDSubArrayImp>(array);
}

TDImpPtr ArrayTDFromSubArrayTD(TDImp const* subArray) {
    return AsKind<TDArrayImp>(subArray);
}
