// Reads arbitrary bytes as a VI flex-data blob through the bounded reader
// (the fast route first, then the general one). The first byte picks whether
// attribute records are kept (bit 0) and whether the variant's own switch
// lets the fast route step over them (bit 1); the rest is the blob, in a copy
// of exactly that length. A blob that reads is written again and must read
// back to the same bytes, also by the exported writers; the packet check
// answers what the read answered. The export reads it
// too, into a nested variant it installs whatever the outcome, and again into
// the variant it made; that variant's exported text is its own written blob.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DataFuzzSupport.h"
#include "data/variant/ZbVariant.h"
#include "data/viflex/CQLLBlob.h"
#include "data/viflex/VIFlexDataReader.h"
#include "data/viflex/VIFlexDataWriter.h"
#include "data/viflex/VIFlexExports.h"

namespace {

std::vector<uint8_t> Written(ZbVariant const* v) {
    CQLLBlobNoDispose blob;
    std::vector<uint8_t> out;
    if (v->GetFlexDataStr(&blob) == mgNoErr && blob.GetReadPtr())
        out.assign(blob.GetReadPtr(), blob.GetReadPtr() + blob.GetSize());
    DSDisposePtr(blob.GetWritePtr());
    return out;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> const blob(data + 1, data + size);
    ZbVariantPtr const v(NewZbVariant());
    Check(v != nullptr);
    MgErr const err = ReadVIFlexDataIntoZbVariant(v.get(), blob.data(), blob.size(), data[0] & 1);
    Check(err != mgNoErr || v->CheckSanity(0));
    if (data[0] & 1)
        Check(CheckVIFlexPacket(blob.data(), blob.size()) == err);
    ZbVariant* exported = nullptr;
    if (!blob.empty()) {
        VRQFlexToZbVar(blob.data(), static_cast<uint32_t>(blob.size()), &exported);
        Check(exported && exported->GetType().IsZbVariant() && exported->CheckSanity(0));
        VRQFlexToZbVar(blob.data(), static_cast<uint32_t>(blob.size()), &exported);
        Check(exported && exported->CheckSanity(0));
        LStrHandle text = nullptr;
        FlattenToVIFlexDataDLL(&exported, &text);
        std::vector<uint8_t> const written = Written(exported);
        Check(written.empty() || (text && std::vector<uint8_t>((*text)->str, (*text)->str + (*text)->cnt) == written));
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
    ZbVariantDestroy(exported);
    if (err)
        return 0;
    std::vector<uint8_t> const once = Written(v.get());
    if (once.empty())
        return 0;
    ZbVariantPtr const back(NewZbVariant());
    Check(ReadVIFlexDataIntoZbVariant(back.get(), once.data(), once.size(), data[0] & 1) == mgNoErr);
    Check(Written(back.get()) == once);
    void* block = nullptr;
    uint32_t length = 0;
    Check(ZbVarToVRQFlex(back.get(), &block, &length) == mgNoErr && block);
    Check(std::vector<uint8_t>(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + length) == once);
    DSDisposePtr(static_cast<UPtr>(block));
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataTarget();
}
