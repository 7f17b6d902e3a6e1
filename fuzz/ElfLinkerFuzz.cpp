// Links arbitrary bytes as an external-code resource. The first byte picks
// how: even, the bytes after it are the image; odd, the two bytes after it
// give an offset into a small valid image and the rest is laid over it there,
// so that the fuzzer reaches the layout and relocation passes quickly. An odd
// last byte lets symbols stay undefined.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../tests/manager/app/ElfTestImage.h"
#include "manager/app/ExternalCode.h"
#include "manager/memory/MemoryManager.h"

namespace {

std::vector<uint8_t> const& Template() {
    static std::vector<uint8_t> const image = [] {
        ElfTestImage image;
        std::vector<uint8_t> text(16, 0x60);
        uint32_t t = image.AddText(text);
        uint32_t d = image.AddData(ElfTestImage::HeaderBytes(3));
        uint32_t bss = image.AddSection(ElfTestImage::kNoBits, ElfTestImage::kAlloc | ElfTestImage::kWrite, 8, {}, 32);
        image.AddSymbol("ZBSBHead", 0, 52, static_cast<uint16_t>(d));
        uint32_t main = image.AddSymbol("ZBSBMain", 0, 16, static_cast<uint16_t>(t));
        uint32_t common = image.AddSymbol("shared", 8, 8, ElfTestImage::kCommon);
        uint32_t buffer = image.AddSymbol("buffer", 0, 32, static_cast<uint16_t>(bss));
        uint32_t undefined = image.AddSymbol("memcpy", 0, 0, 0);
        image.AddRela(t, 2, common, R_PPC_ADDR16_HA, 0);
        image.AddRela(t, 6, common, R_PPC_ADDR16_LO, 0);
        image.AddRela(t, 8, main, R_PPC_REL24, 0);
        image.AddRela(t, 12, undefined, R_PPC_ADDR32, 0);
        image.AddRela(d, 20, buffer, R_PPC_ADDR32, 4);
        image.AddRela(d, 24, main, R_PPC_REL32, 0);
        return image.Build();
    }();
    return image;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (!MemManagerIsInitialized() && MemManagerInit(nullptr) != mgNoErr)
        std::abort();
    std::vector<uint8_t> image;
    if (size >= 3 && (data[0] & 1)) {
        image = Template();
        size_t at = ((size_t{data[1]} << 8) | data[2]) % image.size();
        for (size_t i = 3; i < size && at < image.size(); ++i, ++at)
            image[at] = data[i];
    } else if (size >= 1) {
        image.assign(data + 1, data + size);
    }
    gAllowUndefinedSymbols = size > 0 && (data[size - 1] & 1);
    ExtCodeHeader* header = nullptr;
    MgErr err = PrepElfResource(image.data(), static_cast<int32_t>(image.size()), &header);
    if (err == mgNoErr)
        ReleaseExternalCode(header);
    else if (header)
        std::abort();
    return 0;
}
