#include "manager/resfile/RsrcFormat.h"

#include <cstring>

namespace rsrc {

HeaderState CheckHeader(uint8_t const* header) {
    if (U32(header + kHMagic) != kMagic)
        return HeaderState::kInvalid;
    const int32_t version = GetAWord(header + kHVersion);
    if (version < 2 || (version > 2 && GetAWord(header + kHMarker) != kMarker))
        return HeaderState::kInvalid;
    return version >= 4 ? HeaderState::kTooNew : HeaderState::kValid;
}

void PutEmptyHeader(uint8_t* header, uint32_t creator, uint32_t type) {
    std::memset(header, 0, kHeaderSize);
    Put32(header + kHMagic, kMagic);
    SetAWord(header + kHMarker, kMarker);
    SetAWord(header + kHVersion, kVersion);
    Put32(header + kHFileType, type);
    Put32(header + kHCreator, creator);
    Put32(header + kHMapOffset, kDataStart);
    Put32(header + kHDataOffset, kDataStart);
}

bool SameIdentity(uint8_t const* a, uint8_t const* b) {
    return std::memcmp(a, b, kHMapOffset) == 0;
}

int32_t FindType(uint8_t const* map, uint32_t type) {
    const int32_t count = TypeCount(map);
    for (int32_t i = 0; i < count; ++i) {
        if (TypeCode(map, i) == type)
            return i;
    }
    return -1;
}

int32_t FindId(uint8_t const* map, int32_t typeIndex, int32_t id, int32_t* insertAt) {
    const int32_t list = RefList(map, typeIndex);
    int32_t low = 0;
    int32_t high = RefCount(map, typeIndex);
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        const int32_t c = CompareIds(S32(map + list + kRefEntrySize * mid), id);
        if (c == 0)
            return list + kRefEntrySize * mid;
        if (c < 0)
            low = mid + 1;
        else
            high = mid;
    }
    if (insertAt)
        *insertAt = list + kRefEntrySize * low;
    return -1;
}

int32_t TotalRefs(uint8_t const* map) {
    int32_t total = 0;
    const int32_t count = TypeCount(map);
    for (int32_t i = 0; i < count; ++i)
        total += RefCount(map, i);
    return total;
}

}  // namespace rsrc

extern "C" int32_t RsrcIDCompare(void const* a, void const* b) {
    return rsrc::CompareIds(rsrc::S32(static_cast<uint8_t const*>(a)), rsrc::S32(static_cast<uint8_t const*>(b)));
}
