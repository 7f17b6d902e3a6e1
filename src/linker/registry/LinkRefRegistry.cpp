/*
 * Keeps two tables of registration entries, one sorted by code and one in registration order, and
 * uses them to turn a saved link record into a reference. UnFlattenLinkRef reads a code,
 * translates it through the compatibility map for older files, then bisects the sorted table for
 * the function to run. The tables hold plain pointers, so an entry has to outlive its
 * registration. A null table counts as empty in the lookups.
 */
#include "linker/registry/LinkRefRegistry.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "data/flatten/ZBDataReader.h"
#include "linker/base/LinkGraphThread.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/LinkRefReg";
constexpr MgErr kUnknownRefType = 74;

using RegList = std::vector<LinkRefReg const*>;
using MapList = std::vector<LinkRefCompatMap const*>;

// Made by the first registration, deleted with the last.
std::unique_ptr<RegList>& RegdTypes() {
    // Only the pointer is static. After the last entry leaves it is null again, and a later
    // Register makes a new table.
    static std::unique_ptr<RegList> s_regdTypes;
    return s_regdTypes;
}

std::unique_ptr<MapList>& RegdMaps() {
    static std::unique_ptr<MapList> s_regdMaps;
    return s_regdMaps;
}

// Takes the entry out; the last one takes the table with it.
template <class Entry>
void EraseEntry(std::unique_ptr<std::vector<Entry const*>>& table, Entry const* entry) {
    if (!table)
        return;
    // Entries are matched by address, not by code, so another object with the same code does not
    // take this one out.
    auto const it = std::find(table->begin(), table->end(), entry);
    if (it != table->end())
        table->erase(it);
    if (table->empty())
        table.reset();
}

// The signed order matters for codes with the top bit set: 0x80000000 sorts before 0x00000001.
// Insertion and lookup both depend on this one comparison.
int32_t CompareCodes(uint32_t a, uint32_t b) {
    auto const sa = static_cast<int32_t>(a);
    auto const sb = static_cast<int32_t>(b);
    return sa < sb ? -1 : sa > sb ? 1 : 0;
}

}  // namespace

MgErr UnFlattenKindNotBuilt(ZBDataReader*, LinkObj*, LoadState*) {
    return kUnknownRefType;
}

LinkRefSaveInfo* ReadKindNotBuilt(MgErr* err, uint32_t, ZBDataReader*) {
    if (err)
        *err = kUnknownRefType;
    return nullptr;
}

void LinkRefReg::Register() const {
    AssertLinkGraphThread();
    auto& table = RegdTypes();
    if (!table)
        table = std::make_unique<RegList>();
    // The search also gives the place for a new code. With two codes in the table and a new one
    // between them, FindIndex returns ~1, which is -2, and ~(-2) is index 1 again.
    int32_t const at = FindIndex(m_code);
    if (at >= 0) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort)
            << "Ref type(" << DbgFmtQuadChar(m_code) << ") already registered";
        return;
    }
    table->insert(table->begin() + ~at, this);
}

void LinkRefReg::Unregister() const {
    AssertLinkGraphThread();
    EraseEntry(RegdTypes(), this);
}

int32_t LinkRefReg::FindIndex(uint32_t code) {
    AssertLinkGraphThread();
    RegList const* const table = RegdTypes().get();
    int32_t low = 0;
    // A missing table gives -1, so the loop is skipped and the result is ~0, which is -1: not
    // found, insert at 0.
    int32_t high = table ? static_cast<int32_t>(table->size()) - 1 : -1;
    while (low <= high) {
        int32_t const mid = (low + high) >> 1;
        int32_t const cmp = CompareCodes(code, (*table)[mid]->m_code);
        if (cmp == 0)
            return mid;
        if (cmp < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    // When the loop ends, low is the index of the first larger code, or the size if there is none.
    // The complement is negative even for 0, so it cannot be taken for a found index.
    return ~low;
}

LinkRefReg const* LinkRefReg::Find(uint32_t code) {
    AssertLinkGraphThread();
    int32_t const at = FindIndex(code);
    // A found index implies that the table exists, so the dereference needs no test of its own.
    return at >= 0 ? (*RegdTypes())[at] : nullptr;
}

LinkRefUnFlattenProc LinkRefReg::GetUnFlatten(uint32_t code) {
    LinkRefReg const* const reg = Find(code);
    return reg ? reg->m_unflatten : nullptr;
}

int32_t LinkRefReg::Count() {
    AssertLinkGraphThread();
    RegList const* const table = RegdTypes().get();
    return table ? static_cast<int32_t>(table->size()) : 0;
}

LinkRefReg const* LinkRefReg::At(int32_t index) {
    AssertLinkGraphThread();
    RegList const* const table = RegdTypes().get();
    return table && index >= 0 && index < static_cast<int32_t>(table->size()) ? (*table)[index] : nullptr;
}

void LinkRefCompatMap::Register() const {
    AssertLinkGraphThread();
    auto& table = RegdMaps();
    if (!table)
        table = std::make_unique<MapList>();
    // Nothing is checked for duplicates here; both lookups take the first match, so an earlier
    // entry wins over a later one.
    table->push_back(this);
}

void LinkRefCompatMap::Unregister() const {
    AssertLinkGraphThread();
    EraseEntry(RegdMaps(), this);
}

uint32_t LinkRefCompatMap::CodeForKinds(uint32_t referKind, uint32_t refeeKind) {
    AssertLinkGraphThread();
    if (MapList const* const table = RegdMaps().get())
        for (LinkRefCompatMap const* map : *table)
            if (map->m_referKind == referKind && map->m_refeeKind == refeeKind)
                return map->m_code;
    // A pair without an entry passes its refee kind through unchanged, and that value is then
    // looked up as a code.
    return refeeKind;
}

uint32_t LinkRefCompatMap::RefeeKindForCode(uint32_t code) {
    AssertLinkGraphThread();
    if (MapList const* const table = RegdMaps().get())
        for (LinkRefCompatMap const* map : *table)
            if (map->m_code == code)
                return map->m_refeeKind;
    return code;
}

int32_t LinkRefCompatMap::Count() {
    AssertLinkGraphThread();
    MapList const* const table = RegdMaps().get();
    return table ? static_cast<int32_t>(table->size()) : 0;
}

MgErr UnFlattenLinkRef(ZBDataReader* reader, LinkObj* refer, uint32_t referKind, uint32_t version, LoadState* ls,
                       uint32_t* codeOut) {
    AssertLinkGraphThread();
    // Cleared before anything can fail, so a caller that reports the code after an error does not
    // show one from an earlier record.
    if (codeOut)
        *codeOut = 0;
    if (!reader)
        return mgArgErr;
    auto code = static_cast<uint32_t>(reader->Read4Char());
    if (MgErr err = reader->GetError())
        return err;
    // The limit itself is included: a file of version 0x10001FFF is translated, one of 0x10002000
    // is not. The registry lookup below has to see the translated code.
    if (version <= kLastRefeeKindCodeVersion)
        code = LinkRefCompatMap::CodeForKinds(referKind, code);
    if (codeOut)
        *codeOut = code;
    LinkRefUnFlattenProc const unflatten = LinkRefReg::GetUnFlatten(code);
    return unflatten ? unflatten(reader, refer, ls) : kUnknownRefType;
}
