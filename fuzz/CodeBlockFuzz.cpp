// Relocates and binds arbitrary bytes as a VI's code block. The first byte
// picks the sites of the relocation walk (bit 0: PowerPC, else host) and
// whether the VI's code is marked unusable before binding (bit 1); the next
// three give the offset of the list (big-endian) for that walk; the rest is
// the block. The walk patches, patches again at another base and undoes on
// a heap copy of exactly the block's size, so that a byte read or written
// past it is an overrun. Binding runs on such a copy and, with unbinding, on
// a fake handle and on a memory-manager handle holding the block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "exec/code/CodeBlock.h"
#include "exec/code/CodeRelocation.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/FakeHandleRecord.h"
#include "exec/code/RelocationSites.h"
#include "manager/app/ZBCodeABI.h"

namespace {

constexpr uint32_t kUnusable = kVIFlagCodeUnusable | kVIFlagBadRelocation;

// The VI of the data space; its flag word 1 is kept here.
uint32_t gFlags = 0;

VirtualInstrument* FuzzVI() {
    static char tag;
    return reinterpret_cast<VirtualInstrument*>(&tag);
}

class Copy {
public:
    Copy(uint8_t const* data, size_t size) : m_bytes(new uint8_t[size > 0 ? size : 1]) {
        if (size > 0)
            std::memcpy(m_bytes.get(), data, size);
    }
    uint8_t* get() { return m_bytes.get(); }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
};

void Walk(RelocationSites const& sites, uint8_t const* data, int32_t size, uintptr_t listOffset) {
    Copy block(data, static_cast<size_t>(size));
    auto const base = reinterpret_cast<uintptr_t>(block.get());
    for (uintptr_t const b : {base, base + 0x1FFF0, uintptr_t{0}}) {
        int32_t const result = &sites == &ProfileRelocationSites()
                                   ? PatchZBRTRefs(reinterpret_cast<void*>(base + listOffset), block.get(), size, b)
                                   : PatchRelocationList(sites, block.get(), size, listOffset, b);
        Check(result == 0 || result == 1);
    }
}

// The VI's flags after binding: as they were, or marked unusable.
void CheckFlags(uint32_t before) {
    uint32_t const after = gFlags;
    Check(after == before || (!(before & kVIFlagCodeUnusable) && after == (before | kUnusable)));
}

void Bind(uint8_t const* data, int32_t size, uint32_t flags) {
    DSHeader header{};
    header.vi = FuzzVI();
    DSHeader* dataSpace = &header;
    bool const holdsHeader = static_cast<size_t>(size) >= kCodeHeaderWords * sizeof(CodeWord);

    gFlags = flags;
    Copy block(data, static_cast<size_t>(size));
    Check((BindCodeBytes(block.get(), size, &dataSpace) == mgNoErr) == holdsHeader);
    CheckFlags(flags);

    for (UHandle const h : {NewFakeHandle(size), DSNewHandle(static_cast<uint32_t>(size))}) {
        Check(h != nullptr);
        if (size > 0)
            std::memcpy(*h, data, static_cast<size_t>(size));
        gFlags = flags;
        Check((BindCodeBlock(h, &dataSpace) == mgNoErr) == holdsHeader);
        CheckFlags(flags);
        Check((UnbindCodeBlock(h) == mgNoErr) == holdsHeader);
        if (holdsHeader) {
            CodeWord loadAddress;
            std::memcpy(&loadAddress, *h + kCodeLoadAddressWord * sizeof(CodeWord), sizeof loadAddress);
            Check(loadAddress == 0);
        }
        if (FakeHandleOf(h))
            DisposeFakeHandle(h);
        else
            DSDisposeHandle(h);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureZoneAndQuietReports();
    GetExecVIServices().viFlags = [](VirtualInstrument const*) { return gFlags; };
    GetExecVIServices().setVIFlags = [](VirtualInstrument*, uint32_t flags) { gFlags = flags; };
    return MemManagerIsInitialized() ? 0 : 1;
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 4 || size > (1u << 18) + 4)
        return 0;
    RelocationSites const& sites = data[0] & 1 ? PowerPCRelocationSites() : HostRelocationSites();
    uint32_t const flags = data[0] & 2 ? kVIFlagCodeUnusable : 0;
    uintptr_t const listOffset = uintptr_t{data[1]} << 16 | uintptr_t{data[2]} << 8 | data[3];
    auto const blockSize = static_cast<int32_t>(size - 4);
    Walk(sites, data + 4, blockSize, listOffset);
    Bind(data + 4, blockSize, flags);
    return 0;
}
