// Reads arbitrary bytes as a flat descriptor that external code hands the C
// interface, bounded by its size word (set to at most the input's length):
// the array, cluster and connector-pane walkers find only descriptors that
// lie inside it, the element addresses they give follow from the data
// address, and the data they allocate and free for it leaks nothing. The
// same walks run over the live descriptor when the bytes build one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "data/core/DataSize.h"
#include "data/core/TDParts.h"
#include "manager/memory/MemoryManager.h"
#include "server/cintf/CIntDescriptors.h"
#include "server/cintf/ZBCInterface.h"

namespace {

// Data this target allocates for one descriptor.
constexpr int32_t kMaxDataBytes = 1 << 16;
constexpr int32_t kMaxSteps = 64;

bool Inside(void const* p, std::vector<uint8_t> const& bytes) {
    auto const* const q = static_cast<uint8_t const*>(p);
    return q >= bytes.data() && q < bytes.data() + bytes.size();
}

void WalkFlat(std::vector<uint8_t>& bytes, unsigned char* data) {
    void* td = bytes.data();
    int size = 0;
    if (unsigned char* const first = ZBArrayFirstEltTDP(&td, data, &size)) {
        Check(Inside(td, bytes) && first >= data);
        Check(ZBArrayNextEltTDP(td, first, size) == first + size);
    }
    if (void* elt = ZBClustGetFirstEltTDP(bytes.data())) {
        Check(Inside(elt, bytes));
        // A caller steps only to the cluster's last element.
        int32_t const count = NumElts(CIntFlatTD(CIntStrippedFlat(bytes.data()).Ptr()));
        unsigned char* at = data;
        for (int32_t i = 1; i < std::min(count, kMaxSteps) && at; ++i) {
            at = ZBClustNextEltTDP(&elt, at);
            Check(!at || Inside(elt, bytes));
        }
    }
    for (int n = 0; n < kMaxSteps; ++n) {
        void* const terminal = TDPNFromCPTM(bytes.data(), static_cast<unsigned char>(n));
        if (!terminal)
            break;
        Check(Inside(terminal, bytes));
    }
}

void AllocateAndFree(void const* flat) {
    int32_t const bytes = DataSize(static_cast<uint8_t const*>(flat));
    if (bytes < 0 || bytes > kMaxDataBytes)
        return;
    int size = -1;
    if (unsigned char* const block = ZBAllocateClusterTDP(flat, &size)) {
        Check(size == bytes);
        Check(DeflateDataWrapperTDP(flat, block) == mgNoErr);
        ZBDisposeCluster(block);
    }
    if (unsigned char** array = ZBAllocateArrayTDP(flat, 3)) {
        Check(ZBResizeArrayTDP(flat, 1, &array) == mgNoErr);
        DSDisposeHandle(reinterpret_cast<UHandle>(array));
    }
}

void WalkLive(void const* flat, unsigned char* data) {
    TDR const td = CIntFlatTD(flat);
    if (td.IsEmpty())
        return;
    void* const live = CIntLiveAddress(td);
    Check(GetScalarTypeFromTypeDesc(live) >= 0 && GetScalarTypeFromTypeDesc(live) <= kZBScalarOther);
    void* elt = nullptr;
    if (ZBArrayGetNthElt(live, data, 2, &elt))
        Check(elt != nullptr);
    for (int i = 0; i < std::min(NumElts(td), kMaxSteps); ++i) {
        elt = nullptr;
        ZBClustGetNthElt(live, data, i, &elt);
        TypeDescNFromCPTM(live, static_cast<unsigned char>(i));
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* input, size_t length) {
    if (StartTypeDescTarget() != 0 || length < 4)
        return 0;
    std::vector<uint8_t> bytes(input, input + std::min<size_t>(length, 0xFFFF));
    // The size word is the only bound external code gives: never past the input.
    uint32_t const declared = (uint32_t{bytes[0]} << 8) | bytes[1];
    if (declared > bytes.size()) {
        bytes[0] = static_cast<uint8_t>(bytes.size() >> 8);
        bytes[1] = static_cast<uint8_t>(bytes.size());
    }
    alignas(16) unsigned char data[64] = {};
    WalkFlat(bytes, data);
    AllocateAndFree(bytes.data());
    WalkLive(bytes.data(), data);
    return 0;
}
