// Filter variants of I/O name controls built from arbitrary bytes: a run of
// attributes, each a selector byte (which name, and whether the value is a
// string or an unsigned 32-bit number), a length byte and the value. The
// conversion answers 0 or the error of reading "device", and every field is
// -1 or an index of the tag string table holding at most 255 characters.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "IO/tags/TagFilterVariant.h"
#include "IO/tags/TagStrings.h"
#include "data/DataTDServices.h"
#include "data/variant/ZbVariant.h"
#include "data/variant/ZbVariantAttributeAPI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"

namespace {

unsigned char const* const kNames[] = {kTagAttrTypeClass, kTagAttrSubTypeClass, kTagAttrDevice,
                                       kTagAttrDisplayFilter, kTagAttrAppVIServer};

void CheckIndex(int32_t index) {
    if (index == -1)
        return;
    char const* text = nullptr;
    GetTagString(index, &text);
    Check(text != nullptr && std::strlen(text) <= 255);
    char copy[kTagStringSlot];
    CopyTagString(index, copy);
    Check(std::strcmp(copy, text) == 0);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    // The string attributes are copied by the data layer's services.
    static bool const started = StartTypeDescTarget() == 0 && (InstallDataTDServices(), true);
    Check(started);
    if (size > 8192)
        return 0;
    ZbVariant* filter = nullptr;
    size_t at = 0;
    while (at + 2 <= size) {
        uint8_t const selector = data[at];
        size_t const length = data[at + 1];
        at += 2;
        size_t const n = length < size - at ? length : size - at;
        unsigned char const* const name = kNames[(selector & 0x7F) % 5];
        if (selector & 0x80) {
            uint32_t value = 0;
            for (size_t i = 0; i < n && i < 4; ++i)
                value = value << 8 | data[at + i];
            ZbVariantPStrSetUI32Attr(&filter, name, value);
        } else {
            LStrHandle text = nullptr;
            if (LStrFromPtr(&text, static_cast<int32_t>(n), data + at) == mgNoErr) {
                ZbVariantPStrSetStringAttr(&filter, name, text);
                DSDisposeHandle(reinterpret_cast<UHandle>(text));
            }
        }
        at += n;
    }
    ControlTagInfo info;
    MgErr const err = ConvertTagAttrVarToTagInfo(filter, &info);
    Check(err != 90);
    CheckIndex(info.typeClass);
    CheckIndex(info.subTypeClass);
    CheckIndex(info.device);
    ZbVariantDestroy(filter);
    if (TagStringCount() > 64)
        DisposeTagStringTable();
    return 0;
}
