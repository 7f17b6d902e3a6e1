#include "manager/resfile/RsrcMapEdit.h"

#include <cstring>

#include "manager/resfile/RsrcFormat.h"
#include "manager/resfile/RsrcMapParse.h"

namespace rsrc {

namespace {

void PutEntry(uint8_t* e, int32_t id, int32_t nameOffset, uint32_t slot) {
    Put32(e + kRefId, id);
    Put32(e + kRefName, nameOffset);
    Put32(e + kRefAttrs, kResChanged);
    Put32(e + kRefData, 0);
    Put32(e + kRefSlot, slot);
}

void AddToField(uint8_t* p, int32_t delta) {
    Put32(p, S32(p) + delta);
}

// Removes n bytes at `at` from a map of length `length`.
void Erase(uint8_t* map, int32_t at, int32_t n, int32_t length) {
    MoveBlock(map + at + n, map + at, uint32_t(length - at - n));
}

int32_t RefsEnd(uint8_t const* map) {
    return kMTypeList + 4 + kTypeEntrySize * TypeCount(map) + kRefEntrySize * TotalRefs(map);
}

MgErr Grow(UHandle map, int64_t length) {
    return length > INT32_MAX ? mFullErr : DSSetHandleSize(map, uint32_t(length));
}

MgErr AddFirst(UHandle h, uint32_t type, int32_t id, ConstPStr name, int32_t n, uint32_t slot, int32_t* entry) {
    const int32_t oldLength = MapLength(*h);
    const int32_t length = oldLength + 4 + kTypeEntrySize + kRefEntrySize + n;
    if (MgErr err = Grow(h, length))
        return err;
    uint8_t* map = *h;
    Put32(map + kMTypeList, 0);
    uint8_t* t = map + TypeEntry(0);
    Put32(t, type);
    Put32(t + 4, 0);
    Put32(t + 8, 4 + kTypeEntrySize);
    *entry = TypeEntry(1);
    PutEntry(map + *entry, id, n ? 0 : -1, slot);
    Put32(map + kMNameListOffset, n ? length - n : 0);
    if (n)
        std::memcpy(map + length - n, name, size_t(n));
    Put32(map + kHMapSize, length);
    return mgNoErr;
}

// After a growth to `length` that moved the name list up by `shift`: the name, when given, goes
// to the end of the map, and the map-size field is the new length.
void PlaceName(uint8_t* map, int32_t length, ConstPStr name, int32_t n, int32_t shift) {
    const int32_t nameList = NameListOffset(map);
    if (nameList != 0)
        Put32(map + kMNameListOffset, nameList + shift);
    else if (n)
        Put32(map + kMNameListOffset, length - n);
    if (n)
        std::memcpy(map + length - n, name, size_t(n));
    Put32(map + kHMapSize, length);
}

MgErr AddToType(UHandle h, int32_t t, int32_t insertAt, int32_t id, ConstPStr name, int32_t n, uint32_t slot) {
    uint8_t const* before = *h;
    const int32_t oldLength = MapLength(before);
    const int32_t refsEnd = RefsEnd(before);
    const int32_t names = oldLength - refsEnd;
    if (MgErr err = Grow(h, int64_t(oldLength) + kRefEntrySize + n))
        return err;
    const int32_t length = oldLength + kRefEntrySize + n;
    uint8_t* map = *h;
    MoveBlock(map + refsEnd, map + refsEnd + kRefEntrySize, uint32_t(names));
    MoveBlock(map + insertAt, map + insertAt + kRefEntrySize, uint32_t(refsEnd - insertAt));
    const int32_t types = TypeCount(map);
    for (int32_t j = t + 1; j < types; ++j)
        AddToField(map + TypeEntry(j) + 8, kRefEntrySize);
    AddToField(map + TypeEntry(t) + 4, 1);
    PutEntry(map + insertAt, id, n ? names : -1, slot);
    PlaceName(map, length, name, n, kRefEntrySize);
    return mgNoErr;
}

MgErr AddType(UHandle h, uint32_t type, int32_t id, ConstPStr name, int32_t n, uint32_t slot, int32_t* entry) {
    uint8_t const* before = *h;
    const int32_t oldLength = MapLength(before);
    const int32_t types = TypeCount(before);
    const int32_t refs = TotalRefs(before);
    const int32_t refsEnd = RefsEnd(before);
    const int32_t typesEnd = TypeEntry(types);
    const int32_t names = oldLength - refsEnd;
    const int32_t growth = kTypeEntrySize + kRefEntrySize + n;
    if (MgErr err = Grow(h, int64_t(oldLength) + growth))
        return err;
    uint8_t* map = *h;
    MoveBlock(map + refsEnd, map + refsEnd + kTypeEntrySize + kRefEntrySize, uint32_t(names));
    MoveBlock(map + typesEnd, map + typesEnd + kTypeEntrySize, uint32_t(refsEnd - typesEnd));
    for (int32_t j = 0; j < types; ++j)
        AddToField(map + TypeEntry(j) + 8, kTypeEntrySize);
    *entry = refsEnd + kTypeEntrySize;
    PutEntry(map + *entry, id, n ? names : -1, slot);
    uint8_t* t = map + typesEnd;
    Put32(t, type);
    Put32(t + 4, 0);
    Put32(t + 8, 4 + kTypeEntrySize * (types + 1) + kRefEntrySize * refs);
    Put32(map + kMTypeList, types);
    PlaceName(map, oldLength + growth, name, n, kTypeEntrySize + kRefEntrySize);
    return mgNoErr;
}

void MakeEmpty(UHandle h) {
    uint8_t* map = *h;
    Put32(map + kHMapOffset, kDataStart);
    Put32(map + kHMapSize, 0);
    Put32(map + kHDataOffset, kDataStart);
    Put32(map + kHDataSize, 0);
    Put32(map + kMNameListOffset, 0);
    // Shrinking only gives bytes back; a declined shrink leaves bytes that do not count.
    DSSetHandleSize(h, kEmptyMapSize);
}

}  // namespace

int32_t TypeOfEntry(uint8_t const* map, int32_t entry) {
    const int32_t types = TypeCount(map);
    for (int32_t i = 0; i < types; ++i) {
        const int32_t list = RefList(map, i);
        if (entry >= list && entry < list + kRefEntrySize * RefCount(map, i))
            return i;
    }
    return -1;
}

MgErr AddEntry(UHandle h, uint32_t type, int32_t id, ConstPStr name, uint32_t slot, int32_t* entry) {
    const int32_t n = name && name[0] > 0 ? 1 + name[0] : 0;
    uint8_t const* map = *h;
    if (!HoldsResources(map))
        return AddFirst(h, type, id, name, n, slot, entry);
    const int32_t t = FindType(map, type);
    if (t < 0)
        return AddType(h, type, id, name, n, slot, entry);
    int32_t insertAt = 0;
    if (FindId(map, t, id, &insertAt) >= 0)
        return rBadResource;
    *entry = insertAt;
    return AddToType(h, t, insertAt, id, name, n, slot);
}

void RemoveEntry(UHandle h, int32_t entry) {
    uint8_t* map = *h;
    const int32_t t = TypeOfEntry(map, entry);
    const int32_t types = TypeCount(map);
    const bool typeGoes = RefCount(map, t) == 1;
    if (typeGoes && types == 1) {
        MakeEmpty(h);
        return;
    }
    const int32_t length = MapLength(map);
    const int32_t typeBytes = typeGoes ? kTypeEntrySize : 0;
    const int32_t list = S32(map + TypeEntry(t) + 8);
    for (int32_t j = 0; j < types; ++j) {
        uint8_t* offset = map + TypeEntry(j) + 8;
        AddToField(offset, -typeBytes - (S32(offset) > list ? kRefEntrySize : 0));
    }
    if (typeGoes)
        AddToField(map + kMTypeList, -1);
    else
        AddToField(map + TypeEntry(t) + 4, -1);

    const int32_t nameList = NameListOffset(map);
    const int32_t name = S32(map + entry + kRefName);
    const int32_t n = name >= 0 ? 1 + map[nameList + name] : 0;
    if (n) {
        // The counts above no longer describe the lists; walk them by their old extent.
        for (int32_t e = TypeEntry(types); e < nameList; e += kRefEntrySize) {
            if (S32(map + e + kRefName) > name)
                AddToField(map + e + kRefName, -n);
        }
    }
    if (nameList != 0)
        Put32(map + kMNameListOffset, nameList - typeBytes - kRefEntrySize);

    int32_t newLength = length;
    if (n) {
        Erase(map, nameList + name, n, newLength);
        newLength -= n;
    }
    Erase(map, entry, kRefEntrySize, newLength);
    newLength -= kRefEntrySize;
    if (typeGoes) {
        Erase(map, TypeEntry(t), kTypeEntrySize, newLength);
        newLength -= kTypeEntrySize;
    }
    Put32(map + kHMapSize, newLength);
    DSSetHandleSize(h, uint32_t(newLength));
}

}  // namespace rsrc
