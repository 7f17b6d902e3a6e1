#include "manager/resfile/RsrcMapParse.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "manager/resfile/RsrcFormat.h"
#include "manager/text/Sort.h"

namespace rsrc {

namespace {

struct TypeSpan {
    uint32_t code;
    int64_t list;  // from the start of the map
    int32_t count;
};

struct Name {
    int64_t offset;  // in the name list
    int32_t length;  // with the length byte
};

// The map's types and names, every offset checked against its length.
struct Layout {
    std::vector<TypeSpan> types;
    std::vector<Name> names;
    int64_t refs = 0;
};

MgErr Parse(uint8_t const* map, int64_t size, Layout& out) {
    const int64_t typeList = U32(map + kMTypeListOffset);
    if (typeList + 4 > size)
        return rMapErr;
    const int64_t types = int64_t(S32(map + typeList)) + 1;
    if (types < 0 || typeList + 4 + kTypeEntrySize * types > size)
        return rMapErr;
    const int64_t maxRefs = (size - kEmptyMapSize) / kRefEntrySize;
    out.types.reserve(size_t(types));
    for (int64_t i = 0; i < types; ++i) {
        uint8_t const* t = map + typeList + 4 + kTypeEntrySize * i;
        const int64_t count = int64_t(S32(t + 4)) + 1;
        const int64_t list = typeList + U32(t + 8);
        if (count < 0 || list + kRefEntrySize * count > size)
            return rMapErr;
        out.refs += count;
        // Lists that share their entries could stand for more references than the map holds.
        if (out.refs > maxRefs)
            return rMapErr;
        out.types.push_back({U32(t), list, int32_t(count)});
    }
    const int64_t nameList = U32(map + kMNameListOffset);
    for (TypeSpan const& t : out.types) {
        for (int32_t k = 0; k < t.count; ++k) {
            const int32_t name = S32(map + t.list + kRefEntrySize * k + kRefName);
            if (name == -1)
                continue;
            const int64_t at = nameList + name;
            if (name < 0 || nameList == 0 || at >= size || at + 1 + map[at] > size)
                return rMapErr;
            out.names.push_back({name, 1 + map[at]});
        }
    }
    return mgNoErr;
}

int64_t RefsEnd(int64_t types, int64_t refs) {
    return kMTypeList + 4 + kTypeEntrySize * types + kRefEntrySize * refs;
}

// The layout this system writes: lists packed in type order behind the type list, codes
// distinct, no empty type, and the names, each of one reference, filling the rest of the map.
bool IsCanonical(uint8_t const* map, int64_t size, Layout& layout) {
    const int64_t types = int64_t(layout.types.size());
    if (U32(map + kMTypeListOffset) != uint32_t(kMTypeList) || types == 0)
        return false;
    int64_t expected = RefsEnd(types, 0);
    for (TypeSpan const& t : layout.types) {
        if (t.count == 0 || t.list != expected)
            return false;
        expected += int64_t(kRefEntrySize) * t.count;
    }
    std::vector<uint32_t> codes(layout.types.size());
    std::transform(layout.types.begin(), layout.types.end(), codes.begin(), [](TypeSpan const& t) { return t.code; });
    std::sort(codes.begin(), codes.end());
    if (std::adjacent_find(codes.begin(), codes.end()) != codes.end())
        return false;
    const int64_t refsEnd = expected;
    const int64_t nameList = U32(map + kMNameListOffset);
    if (layout.names.empty())
        return size == refsEnd && (nameList == 0 || nameList == refsEnd);
    if (nameList != refsEnd)
        return false;
    std::sort(layout.names.begin(), layout.names.end(), [](Name const& a, Name const& b) { return a.offset < b.offset; });
    int64_t next = 0;
    for (Name const& n : layout.names) {
        if (n.offset != next)
            return false;
        next += n.length;
    }
    return nameList + next == size;
}

void SortLists(uint8_t* map) {
    const int32_t types = TypeCount(map);
    for (int32_t i = 0; i < types; ++i) {
        uint8_t* list = map + RefList(map, i);
        const int32_t count = RefCount(map, i);
        for (int32_t k = 1; k < count; ++k) {
            if (CompareIds(S32(list + kRefEntrySize * k), S32(list + kRefEntrySize * (k - 1))) < 0) {
                QSort(list, count, kRefEntrySize, RsrcIDCompare);
                break;
            }
        }
    }
}

MgErr MakeEmpty(UHandle mapHandle) {
    uint8_t* map = *mapHandle;
    Put32(map + kHMapSize, 0);
    Put32(map + kMTypeListOffset, kMTypeList);
    Put32(map + kMNameListOffset, 0);
    // A declined shrink leaves unused bytes behind the 52 that count.
    return DSSetHandleSize(mapHandle, kEmptyMapSize);
}

// A new map in the written layout with the same references: types merged by code in order of
// first appearance, empty types dropped, each reference with its own copy of its name.
MgErr Rebuild(UHandle mapHandle, Layout const& layout) {
    uint8_t const* map = *mapHandle;
    std::vector<uint32_t> codes;
    std::vector<std::vector<int64_t>> entries;
    std::unordered_map<uint32_t, size_t> byCode;
    for (TypeSpan const& t : layout.types) {
        if (t.count == 0)
            continue;
        auto [it, fresh] = byCode.try_emplace(t.code, codes.size());
        if (fresh) {
            codes.push_back(t.code);
            entries.emplace_back();
        }
        for (int32_t k = 0; k < t.count; ++k)
            entries[it->second].push_back(t.list + int64_t(kRefEntrySize) * k);
    }
    if (codes.empty())
        return MakeEmpty(mapHandle);
    int64_t names = 0;
    for (auto& list : entries) {
        std::stable_sort(list.begin(), list.end(),
                         [map](int64_t a, int64_t b) { return CompareIds(S32(map + a), S32(map + b)) < 0; });
        for (int64_t e : list) {
            uint8_t const* name = EntryName(map, int32_t(e));
            if (name && name[0] > 0)
                names += 1 + name[0];
        }
    }
    const int64_t refsEnd = RefsEnd(int64_t(codes.size()), layout.refs);
    const int64_t size = refsEnd + names;
    if (size > INT32_MAX)
        return mFullErr;
    std::vector<uint8_t> out(size_t(size), 0);
    std::memcpy(out.data(), map, kMTypeList);
    Put32(out.data() + kHMapSize, uint32_t(size));
    Put32(out.data() + kMTypeListOffset, kMTypeList);
    Put32(out.data() + kMNameListOffset, names > 0 ? uint32_t(refsEnd) : 0u);
    Put32(out.data() + kMTypeList, int32_t(codes.size()) - 1);
    int64_t entry = RefsEnd(int64_t(codes.size()), 0);
    int64_t name = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        uint8_t* t = out.data() + TypeEntry(int32_t(i));
        Put32(t, codes[i]);
        Put32(t + 4, int32_t(entries[i].size()) - 1);
        Put32(t + 8, uint32_t(entry - kMTypeList));
        for (int64_t e : entries[i]) {
            uint8_t* r = out.data() + entry;
            std::memcpy(r, map + e, kRefEntrySize);
            uint8_t const* n = EntryName(map, int32_t(e));
            if (n && n[0] > 0) {
                std::memcpy(out.data() + refsEnd + name, n, size_t(1) + n[0]);
                Put32(r + kRefName, uint32_t(name));
                name += 1 + n[0];
            } else {
                Put32(r + kRefName, -1);
            }
            entry += kRefEntrySize;
        }
    }
    if (MgErr err = DSSetHandleSize(mapHandle, uint32_t(size)))
        return err;
    std::memcpy(*mapHandle, out.data(), out.size());
    return mgNoErr;
}

// Ids are unique within their type.
bool IdsUnique(uint8_t const* map) {
    for (int32_t i = 0, types = TypeCount(map); i < types; ++i) {
        uint8_t const* list = map + RefList(map, i);
        for (int32_t k = 1, n = RefCount(map, i); k < n; ++k) {
            if (S32(list + kRefEntrySize * k) == S32(list + kRefEntrySize * (k - 1)))
                return false;
        }
    }
    return true;
}

void ClearSlots(uint8_t* map) {
    const int32_t types = TypeCount(map);
    for (int32_t i = 0; i < types; ++i) {
        uint8_t* list = map + RefList(map, i);
        for (int32_t k = 0, n = RefCount(map, i); k < n; ++k)
            Put32(list + kRefEntrySize * k + kRefSlot, 0);
    }
}

MgErr Normalize(UHandle mapHandle, uint8_t const* header) {
    const int64_t size = DSGetHandleSize(mapHandle);
    if (size < kEmptyMapSize)
        return rMapErr;
    uint8_t* map = *mapHandle;
    if (!SameIdentity(map, header) || U32(map + kMTypeListOffset) > size || U32(map + kMNameListOffset) > size)
        return rMapErr;
    if (!HoldsResources(map))
        return MakeEmpty(mapHandle);
    Put32(map + kHMapSize, uint32_t(size));
    Layout layout;
    if (MgErr err = Parse(map, size, layout))
        return err;
    if (!IsCanonical(map, size, layout)) {
        if (MgErr err = Rebuild(mapHandle, layout))
            return err;
    } else {
        SortLists(map);
    }
    if (!IdsUnique(*mapHandle))
        return rMapErr;
    ClearSlots(*mapHandle);
    return mgNoErr;
}

}  // namespace

int32_t MapLength(uint8_t const* map) {
    return HoldsResources(map) ? S32(map + kHMapSize) : kEmptyMapSize;
}

MgErr CheckMap(UHandle map, uint8_t const* header) {
    try {
        return Normalize(map, header);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}

}  // namespace rsrc
