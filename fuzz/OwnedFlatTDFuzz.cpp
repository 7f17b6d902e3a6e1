// Reads arbitrary bytes as the block of an owner object that holds a flat
// type descriptor: the first byte picks the offset of the descriptor (its
// low three bits, in words after the third) and whether the block names the
// live owner (bit 3); the rest is the block from its fourth word on. The
// datum of the descriptor gets its default data through the block, is
// tested, copied, reset and emptied through the block, and released. No byte
// outside the block may be read, and every handle made is released again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "data/DataTDServices.h"
#include "data/core/CompareData.h"
#include "data/core/CopyData.h"
#include "data/core/DefaultData.h"
#include "data/core/FlatTDForms.h"
#include "data/flatten/DefaultDataRoom.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/FlatTD.h"

namespace {

// The most bytes of one datum this target lays out.
constexpr int32_t kMaxDataBytes = 1 << 16;
constexpr int32_t kOwnerWord = 8;
// Types whose default data allocate more are as valid as they are slow.
constexpr uint64_t kMaxPreallocatedBytes = 1 << 16;

int s_owner = 0;
uint32_t s_ownerId = 0;

void Operate(DSHandle block, int32_t off) {
    TDR const td = TDRFromFlatHandle(block, off);
    int32_t const size = td.DataSizeCore(0);
    if (td.IsEmpty() || size <= 0 || size > kMaxDataBytes ||
        DefaultDataRoom(td.GetTDImpPtr().get()) > kMaxPreallocatedBytes)
        return;
    std::vector<uint8_t> a(static_cast<size_t>(size) + 8, 0), b(static_cast<size_t>(size) + 8, 0);
    if (InflateDefDataForCIN(block, off, a.data()) != mgNoErr || InflateDefDataTDR(td, b.data()) != mgNoErr) {
        DeflateDataTDR(td, a.data());
        DeflateDataTDR(td, b.data());
        return;
    }
    IsDefaultDefaultValue(td, a.data());
    IsDefaultDefaultValue(td, b.data());
    if (CopyData2HO(block, off, a.data(), b.data(), 0) == mgNoErr)
        CompareData(td, a.data(), b.data());
    ResetToDefaultDataTDR(td, b.data());
    DeflateSubData_Old(block, off, a.data(), a.data() + size);
    DeflateDataTDR(td, a.data());
    DeflateDataTDR(td, b.data());
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 2 * kFlatTDMaxSize)
        return 0;
    int32_t const off = kOwnerWord + 4 + 4 * (data[0] & 0x07);
    uint32_t const owner = data[0] & 0x08 ? s_ownerId : s_ownerId + 1;
    // The block holds exactly the bytes given after the owner word.
    DSHandle block = DSNewHClr(static_cast<uint32_t>(kOwnerWord + 4 + size - 1));
    if (!block)
        return 0;
    zb::StoreNative<uint32_t>(*block + kOwnerWord, owner);
    std::memcpy(*block + kOwnerWord + 4, data + 1, size - 1);
    Operate(block, off);
    DSDisposeHandle(block);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (int const err = StartTypeDescTarget())
        return err;
    InstallDataTDServices();
    s_ownerId = RegisterFlatTDOwner(&s_owner);
    return s_ownerId ? 0 : 1;
}
