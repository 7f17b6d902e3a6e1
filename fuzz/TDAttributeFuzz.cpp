// Reads arbitrary bytes as flat descriptors and as saved attribute parts.
// The first byte picks the reader and, for saved parts, the version. What the
// flat readers accept must survive writing it again and reading it back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/FlatTD.h"
#include "typedesc/core/TDDataReader.h"
#include "typedesc/core/TDEnum.h"
#include "typedesc/core/TDName.h"
#include "typedesc/core/TDTypedef.h"
#include "typedesc/core/TDUnits.h"

namespace {

// A zeroed flat descriptor of the code with room for the attribute's part.
std::vector<uint8_t> Header(uint32_t partSize, uint8_t code) {
    uint32_t const size = kFlatTDHeaderSize + partSize;
    std::vector<uint8_t> flat(size, 0);
    flat[0] = static_cast<uint8_t>(size >> 8);
    flat[1] = static_cast<uint8_t>(size);
    flat[3] = code;
    return flat;
}

TDIter It(std::vector<uint8_t>& bytes) {
    return TDIter(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Writes the attribute after a header of the code and reads it back with Read.
template <class Imp, class Read>
void RoundTrip(Imp const& attr, uint8_t code, Read read) {
    uint32_t const part = attr.GetFlatTDSize(0);
    if (part + kFlatTDHeaderSize > kFlatTDMaxSize)
        return;
    std::vector<uint8_t> flat = Header(part, code);
    attr.MakeFlatTD(It(flat), 0);
    Imp const back = read(It(flat));
    Check(back.IsSameAs(attr));
}

void FlatReaders(std::vector<uint8_t>& bytes) {
    TDIter const it = It(bytes);
    FlatTDPartsEnd(it, 0);
    SkipTypedefWrappers(it);
    FlatTDEndPtr(it);

    TDNameImp name(it, 0);
    if (ConstPStr text = name.GetName()) {
        Check(text[0] > 0);
        std::vector<uint8_t> flat = Header(name.GetFlatTDSize(0), 0x03);
        name.MakeFlatTD(It(flat), 0);
        TDNameImp back(It(flat), 0);
        Check(back.IsSameAs(name));
    }

    TDTypedefImp typedefAttr(it);
    Check(typedefAttr.GetQualifiedName().Count() <= 1);

    TDEnumImp enumAttr(it);
    RoundTrip(enumAttr, 0x15, [](TDIter flat) { return TDEnumImp(flat); });

    TDUnitsImp units(it);
    RoundTrip(units, 0x19, [](TDIter flat) { return TDUnitsImp(flat); });
}

void SavedReaders(uint8_t selector, uint8_t const* data, size_t size) {
    uint32_t const version = (selector & 1) ? kTypedefOneNameVersion : kFlatTDCurrentVersion;
    auto run = [&](TDAttributeImp& attr) {
        MemInputBuf in(data, static_cast<uint32_t>(size));
        TDDataReader reader(&in, version, kBigEndianizer);
        attr.ConstructAttr(&reader);
        Check(in.GetBytesRead() <= size);
    };
    TDNameImp name;
    run(name);
    TDTypedefImp typedefAttr(0);
    run(typedefAttr);
    TDEnumImp enumAttr;
    run(enumAttr);
    TDUnitsImp units;
    run(units);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return MemManagerInit(nullptr) == mgNoErr ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > kFlatTDMaxSize)
        return 0;
    uint8_t const selector = data[0];
    // The readers take the bytes as their own buffer: copied, so nothing
    // beyond them is there to be read.
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (selector & 0x80)
        SavedReaders(selector, bytes.data(), bytes.size());
    else
        FlatReaders(bytes);
    return 0;
}
