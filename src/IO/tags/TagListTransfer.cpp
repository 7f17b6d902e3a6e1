/*
 * Turns requests and tag lists into big-endian messages for remote clients, reads requests back,
 * and keeps the clients' lists under "localhost". String indices mean something only in the local
 * string table, so a message carries the texts in fixed slots and its fields hold slot positions.
 * The reader interns each text to get an index of its own. A request puts its header before the
 * slots, while a list puts the slots first, then its header and records. Both writers trust the
 * caller's buffer to have the size that the null-buffer call reports.
 */
#include "IO/tags/TagListTransfer.h"

#include <algorithm>
#include <cstring>

#include "IO/tags/TagListDepot.h"
#include "IO/tags/TagRights.h"
#include "IO/tags/TagStrings.h"
#include "manager/text/StringLStr.h"

namespace {

// The octal 011 is the Pascal length byte, 9 for the nine letters.
constexpr unsigned char kLocalhost[] = "\011localhost";
// Seven 32-bit words take 28 bytes, which leaves 16 for the guid; the name's text is counted
// separately.
constexpr int32_t kFlatRecFixed = 44;

void PutBE32(uint8_t*& p, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        *p++ = static_cast<uint8_t>(v >> shift);
}

uint32_t GetBE32(uint8_t const* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Keeps first-seen order without duplicates, since an index's place in the set becomes its slot
// position. Negative indices have no slot.
void AddIndex(std::vector<int32_t>* set, int32_t index) {
    if (index >= 0 && std::find(set->begin(), set->end(), index) == set->end())
        set->push_back(index);
}

// The position of the index among the slots; a negative index as it is.
int32_t PositionOf(std::vector<int32_t> const& set, int32_t index) {
    if (index < 0)
        return index;
    auto const it = std::find(set.begin(), set.end(), index);
    return it == set.end() ? -1 : static_cast<int32_t>(it - set.begin());
}

void PutSlots(uint8_t*& p, std::vector<int32_t> const& set) {
    for (int32_t index : set) {
        // Zeroed first, so the bytes after a short string go out as zeros and not as leftover
        // stack data.
        char slot[kTagStringSlot] = {};
        CopyTagString(index, slot);
        slot[kTagStringSlot - 1] = 0;
        std::memcpy(p, slot, kTagStringSlot);
        p += kTagStringSlot;
    }
}

// The index of the slot at the position, interned; -1 for a position past
// the slots.
int32_t ReadIndex(uint8_t const* slots, int32_t n, int32_t position) {
    if (position < 0)
        return position;
    if (position >= n)
        return -1;
    // The copy lets the text be terminated without writing to the caller's buffer.
    char slot[kTagStringSlot];
    std::memcpy(slot, slots + static_cast<size_t>(position) * kTagStringSlot, kTagStringSlot);
    slot[kTagStringSlot - 1] = 0;
    return InternTagString(slot);
}

void ListIndices(TagList const& list, std::vector<int32_t>* set) {
    CompatibilityTagInfo const info = list.GetInfo();
    for (int32_t i : {info.typeClass, info.subTypeClass, info.device})
        AddIndex(set, i);
    for (TagRec const& r : list.Master())
        for (int32_t i : {r.typeClass, r.subTypeClass, r.device})
            AddIndex(set, i);
}

}  // namespace

TagList* GetTagListForRemote(CompatibilityTagInfo const& request, unsigned char const* address, int32_t id,
                             int32_t* send) {
    TagListDepot* const depot = TagListDepot::GetInstance();
    if (!depot)
        return nullptr;
    // The lookup uses the fixed name and not the client's address, so clients asking for the same
    // kind share one list (for kind 7, the same type class too).
    TagList* const list = depot->FindTagList(request, 1, kLocalhost, nullptr);
    if (!list)
        return nullptr;
    int32_t const needed = list->UpdateForRemote(request, address, id);
    if (send)
        *send = needed;
    return list;
}

void MarkIPForUpdateAllLists(unsigned char const* address, int32_t id) {
    if (TagListDepot* depot = TagListDepot::Existing())
        depot->MarkIPForUpdate(address, id);
}

uint8_t* FlattenCompatibilityTagInfo(CompatibilityTagInfo const& request, uint8_t* buffer, int32_t* size,
                                     std::vector<int32_t>* indices) {
    if (!indices)
        return nullptr;
    if (!buffer) {
        // With an empty set, typeClass 5, subTypeClass -1 and device 5 give one slot and a size of
        // 28 + 256 = 284.
        for (int32_t i : {request.typeClass, request.subTypeClass, request.device})
            AddIndex(indices, i);
        if (size)
            *size = kFlatTagInfoHeader + kTagStringSlot * static_cast<int32_t>(indices->size());
        return nullptr;
    }
    std::vector<int32_t> const& set = *indices;
    uint8_t* p = buffer;
    // UnflattenCompatibilityTagInfo reads these seven words by number, 0 for flag to 6 for the
    // slot count, so the order must change in both places.
    PutBE32(p, static_cast<uint32_t>(request.flag));
    PutBE32(p, static_cast<uint32_t>(PositionOf(set, request.device)));
    PutBE32(p, request.displayFilter);
    PutBE32(p, static_cast<uint32_t>(PositionOf(set, request.subTypeClass)));
    PutBE32(p, static_cast<uint32_t>(request.kind));
    PutBE32(p, static_cast<uint32_t>(PositionOf(set, request.typeClass)));
    PutBE32(p, static_cast<uint32_t>(set.size()));
    PutSlots(p, set);
    return p;
}

int32_t FlattenTagList(TagList const* list, uint8_t* buffer) {
    if (!list)
        return 0;
    // Held from counting to writing, so that the set, the size and the records agree within one
    // call.
    TagRightsLock const lock;
    std::vector<int32_t> set;
    ListIndices(*list, &set);
    // The leading 4 bytes are the slot count. Two strings and one record named "Dev1" make 4 + 512
    // + 28 + 44 + 4 = 592 bytes.
    int32_t size = 4 + kTagStringSlot * static_cast<int32_t>(set.size()) + kFlatTagInfoHeader;
    for (TagRec const& r : list->Master())
        size += kFlatRecFixed + LHStrLen(r.name);
    if (!buffer)
        return size;
    uint8_t* p = buffer;
    PutBE32(p, static_cast<uint32_t>(set.size()));
    PutSlots(p, set);
    CompatibilityTagInfo const info = list->GetInfo();
    // These words are ordered differently from a flattened request: kind comes second, and the
    // last word counts records, not slots.
    PutBE32(p, static_cast<uint32_t>(info.flag));
    PutBE32(p, static_cast<uint32_t>(info.kind));
    PutBE32(p, static_cast<uint32_t>(PositionOf(set, info.typeClass)));
    PutBE32(p, info.displayFilter);
    PutBE32(p, static_cast<uint32_t>(PositionOf(set, info.subTypeClass)));
    PutBE32(p, static_cast<uint32_t>(PositionOf(set, info.device)));
    PutBE32(p, static_cast<uint32_t>(list->Master().size()));
    for (TagRec const& r : list->Master()) {
        int32_t const n = LHStrLen(r.name);
        PutBE32(p, static_cast<uint32_t>(n));
        // The name length goes out twice, and both words are part of kFlatRecFixed.
        PutBE32(p, static_cast<uint32_t>(n));
        if (n > 0)
            std::memcpy(p, LStrBuf(*r.name), static_cast<size_t>(n));
        p += n;
        PutBE32(p, static_cast<uint32_t>(PositionOf(set, r.typeClass)));
        PutBE32(p, static_cast<uint32_t>(PositionOf(set, r.subTypeClass)));
        PutBE32(p, static_cast<uint32_t>(PositionOf(set, r.device)));
        PutBE32(p, r.flags);
        PutBE32(p, static_cast<uint32_t>(r.extra));
        // The guid's place is filled with zeros; the record's own value is not sent.
        std::memset(p, 0, sizeof r.guid);
        p += sizeof r.guid;
    }
    return static_cast<int32_t>(p - buffer);
}

MgErr UnflattenCompatibilityTagInfo(uint8_t const* buffer, int32_t size, CompatibilityTagInfo* out,
                                    int32_t* consumed) {
    if (!buffer || !out || size < kFlatTagInfoHeader)
        return mgArgErr;
    auto const field = [buffer](int i) { return static_cast<int32_t>(GetBE32(buffer + 4 * i)); };
    int32_t const n = field(6);
    // Dividing the room left avoids overflow from multiplying an untrusted count. A size of 540
    // leaves 512 bytes, so 2 slots pass and 3 are refused.
    if (n < 0 || static_cast<int64_t>(n) > (static_cast<int64_t>(size) - kFlatTagInfoHeader) / kTagStringSlot)
        return mgArgErr;
    uint8_t const* const slots = buffer + kFlatTagInfoHeader;
    CompatibilityTagInfo info;
    info.flag = field(0);
    info.displayFilter = GetBE32(buffer + 8);
    info.kind = field(4);
    info.device = ReadIndex(slots, n, field(1));
    info.typeClass = ReadIndex(slots, n, field(5));
    info.subTypeClass = ReadIndex(slots, n, field(3));
    *out = info;
    // This may be less than size; bytes after the last slot are ignored.
    if (consumed)
        *consumed = kFlatTagInfoHeader + kTagStringSlot * n;
    return mgNoErr;
}
