#include "data/core/FlatTDForms.h"

#include <mutex>

#include "manager/report/HookCensus.h"
#include "manager/report/NativeBytes.h"
#include "manager/threads/CookieJar.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

constexpr int32_t kOwnerWordOffset = 8;

HookSlot<ZBContext* (*)(void*)> gOwnerContext{"data.SetFlatTDOwnerContextProc"};

MagicCookieJar OwnerJar() {
    static MagicCookieJar const jar = MCNewBigJar(static_cast<int32_t>(sizeof(void*)));
    return jar;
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
    return TDRFromFlatTD(TDIter(*flat + off, static_cast<uint32_t>(size - off)), 0, kFlatTDCurrentVersion);
}

uint32_t RegisterFlatTDOwner(void* owner) {
    MagicCookieJar const jar = OwnerJar();
    return jar ? MCNewCookie(jar, &owner) : 0;
}

void UnregisterFlatTDOwner(uint32_t id) {
    if (MagicCookieJar const jar = OwnerJar())
        MCDisposeCookie(jar, id, nullptr);
}

void* FlatTDOwner(uint32_t id) {
    MagicCookieJar const jar = OwnerJar();
    void* owner = nullptr;
    if (!jar || id == 0 || MCGetCookieInfo(jar, id, &owner) != mgNoErr)
        return nullptr;
    return owner;
}

void SetFlatTDOwnerContextProc(ZBContext* (*proc)(void* owner)) {
    gOwnerContext.store(proc);
}

MgErr TDRFromOwnedFlatHandle(DSHandle flat, int32_t off, TDR* td, ZBContext** context) {
    if (!td || !context || !flat || !*flat || DSGetHandleSize(flat) < kOwnerWordOffset + 4)
        return mgArgErr;
    void* const owner = FlatTDOwner(zb::LoadNative<uint32_t>(*flat + kOwnerWordOffset));
    if (!owner)
        return mgArgErr;
    auto const contextOf = gOwnerContext.load();
    *context = contextOf ? contextOf(owner) : nullptr;
    *td = TDRFromFlatHandle(flat, off);
    return td->IsEmpty() ? bogusError : mgNoErr;
}
