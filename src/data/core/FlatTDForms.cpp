/*
 * Builds type descriptors from map entries and from flat bytes inside a handle's block, and keeps
 * the table that turns an owner id into an object. TDRFromOwnedFlatHandle joins the two: it reads
 * the id from the block, looks up the owner, asks the installed procedure for its context and
 * builds the descriptor. One mutex guards the table's ids and entries.
 */
#include "data/core/FlatTDForms.h"

#include <mutex>
#include <new>
#include <unordered_map>

#include "manager/report/HookCensus.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/flat/FlatTD.h"

namespace {

constexpr int32_t kOwnerWordOffset = 8;

HookSlot<ZBContext* (*)(void*)> gOwnerContext{"data.SetFlatTDOwnerContextProc"};

// The owner table outlives every start of the managers: its ids are plain
// numbers, never 0, not reused while they name an owner.
struct OwnerTable {
    std::mutex lock;
    // The pointers are not owned: erasing an entry leaves the object alone.
    std::unordered_map<uint32_t, void*> owners;
    uint32_t last = 0;
};

OwnerTable& Owners() {
    static OwnerTable table;
    return table;
}

}  // namespace

TDR DSTMEntryTD(DSTM const* map, int32_t index) {
    if (!map || index < 0)
        return TDR();
    return map->GetEntry(static_cast<uint32_t>(index)).GetTD();
}

TDR TDRFromFlatHandle(DSHandle flat, int32_t off) {
    if (!flat || !*flat || off < 0)
        return TDR();
    int32_t const size = DSGetHandleSize(flat);
    if (off >= size)
        return TDR();
    // The reader gets only the bytes from off to the block's end: 28 for offset 12 in a block of
    // 40.
    return TDRFromFlatTD(TDIter(*flat + off, static_cast<uint32_t>(size - off)), 0, kFlatTDCurrentVersion);
}

uint32_t RegisterFlatTDOwner(void* owner) {
    OwnerTable& table = Owners();
    std::lock_guard<std::mutex> const hold(table.lock);
    // After the counter wraps, this passes over 0 and ids still registered.
    do
        ++table.last;
    while (table.last == 0 || table.owners.count(table.last));
    try {
        table.owners.emplace(table.last, owner);
    } catch (std::bad_alloc const&) {
        return 0;
    }
    return table.last;
}

void UnregisterFlatTDOwner(uint32_t id) {
    OwnerTable& table = Owners();
    std::lock_guard<std::mutex> const hold(table.lock);
    table.owners.erase(id);
}

void* FlatTDOwner(uint32_t id) {
    OwnerTable& table = Owners();
    std::lock_guard<std::mutex> const hold(table.lock);
    auto const found = table.owners.find(id);
    return found == table.owners.end() ? nullptr : found->second;
}

void SetFlatTDOwnerContextProc(ZBContext* (*proc)(void* owner)) {
    gOwnerContext.store(proc);
}

MgErr TDRFromOwnedFlatHandle(DSHandle flat, int32_t off, TDR* td, ZBContext** context) {
    // The id takes bytes 8 to 11, so the block needs at least 12.
    if (!td || !context || !flat || !*flat || DSGetHandleSize(flat) < kOwnerWordOffset + 4)
        return mgArgErr;
    void* const owner = FlatTDOwner(zb::LoadNative<uint32_t>(*flat + kOwnerWordOffset));
    if (!owner)
        return mgArgErr;
    auto const contextOf = gOwnerContext.load();
    *context = contextOf ? contextOf(owner) : nullptr;
    *td = TDRFromFlatHandle(flat, off);
    // Both outputs are already written when this reports a failed descriptor; the earlier errors
    // leave them untouched.
    return td->IsEmpty() ? bogusError : mgNoErr;
}
