// Reads arbitrary bytes as a VI flex-data blob through the bounded reader
// (the fast route first, then the general one). The first byte picks whether
// attribute records are kept (bit 0) and whether the variant's own switch
// lets the fast route step over them (bit 1); the rest is the blob, in a copy
// of exactly that length. A blob that reads is written again and must read
// back to the same bytes. The export reads it too, into a nested variant it
// installs whatever the outcome.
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
    ZbVariant* exported = nullptr;
    if (!blob.empty()) {
        VRQFlexToZbVar(blob.data(), static_cast<uint32_t>(blob.size()), &exported);
        Check(exported && exported->GetType().IsZbVariant() && exported->CheckSanity(0));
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
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataTarget();
}
