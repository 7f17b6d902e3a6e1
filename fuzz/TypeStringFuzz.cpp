// Arbitrary type strings: the form test never walks past the words it is
// given, and taking the string size words out and putting them back keeps
// the count within the handle. The count of strings stays within the tree,
// and a descriptor that reads (as the bytes after the first) is written in
// the old form, with or without its typedefs, as a type string whose count
// its handle holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "FuzzSupport.h"
#include "data/DataTDServices.h"
#include "data/flatten/LongTypeStrings.h"
#include "data/mutation/TypeMutation.h"
#include "data/mutation/TypeStrings.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/flat/FlatTD.h"

namespace {

// The descriptor of the bytes after the first, written in the old form.
void CheckOldForm(uint8_t const* data, size_t size) {
    auto const length = static_cast<uint32_t>(size - 1);
    UHandle in = DSNewHClr(4 + length);
    if (!in)
        return;
    zb::StoreNative<int32_t>(*in, static_cast<int32_t>(length));
    MoveBlock(data + 1, *in + 4, length);
    TDR td;
    if (TDRFromTypeString(in, &td, 0, kFlatTDCurrentVersion) == mgNoErr) {
        UHandle out = DSNewHClr(0);
        Check(out != nullptr);
        if (FlattenTDToOldTypeString(td, out, (data[0] & 2) != 0) == mgNoErr)
            Check(TypeStringWordCount(out) >= 0 && TypeStringTD(out));
        DSDisposeHandle(out);
    }
    DSDisposeHandle(in);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (StartTypeDescTarget())
        std::abort();
    InstallDataTDServices();
    InstallTypeMutationServices();
    return 0;
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 2 || size > 0x20000)
        return 0;
    std::vector<uint8_t> td(data, data + size);
    int32_t const format = FlatTypeFormat(td.data(), static_cast<int32_t>(size / 2));
    Check(format >= kFlatTypeUndecided && format <= kFlatTypeMalformed);
    Check(CountStringTDs(TDIter(td.data(), static_cast<uint32_t>(size))) >= -1);
    CheckOldForm(data, size);
    UHandle h = DSNewHClr(static_cast<uint32_t>(4 + size));
    if (!h)
        return 0;
    zb::StoreNative<int32_t>(*h, static_cast<int32_t>(size / 2));
    MoveBlock(data, *h + 4, static_cast<uint32_t>(size));
    bool const toOld = (data[0] & 1) != 0;
    for (bool const direction : {toOld, !toOld}) {
        if (ConvertStringTDsInTypeString(h, direction) != mgNoErr)
            break;
        int32_t const words = zb::LoadNative<int32_t>(*h);
        Check(words >= 0 && 4 + 2 * words <= DSGetHandleSize(h));
        Check(FlatTypeFormat(*h + 4, words) <= kFlatTypeMalformed);
    }
    DSDisposeHandle(h);
    return 0;
}
