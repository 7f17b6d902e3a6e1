#include "IO/instruments/PictraSessions.h"

#include <cstring>
#include <mutex>

#include "manager/app/ExternalCode.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/threads/CookieJar.h"

namespace {

struct PICTRASESN {
    PStr driverName;
    uint32_t cookie;
    uint32_t session;
    PictraGetFn getter;
    PictraSetFn setter;
};

CookieJar<PICTRASESN*> gPictraCookieJar;
std::mutex s_initRights;
// gPictraRights: a record is used by an attribute call or freed by its
// unregistration, never both at once. Recursive, since a driver function
// may call back into the registry.
std::recursive_mutex gPictraRights;

MgErr Usable() {
    return gPictraCookieJar.IsValid() ? mgNoErr : PictraInit();
}

// The n-th of the consecutive C strings (0 the first).
char const* DriverItem(char const* driver, int n) {
    for (; n > 0; --n)
        driver += std::strlen(driver) + 1;
    return driver;
}

MgErr Bind(PICTRASESN* rec, char const* driver) {
    if (!driver)
        return mgArgErr;
    MODULE_ID library = nullptr;
    if (MgErr const err = LoadExternalLibrary(DriverItem(driver, 1), &library, nullptr, 0))
        return err;
    void* setter = nullptr;
    if (MgErr const err = FindExternalSymbol(DriverItem(driver, 3), &library, &setter))
        return err;
    void* getter = nullptr;
    if (MgErr const err = FindExternalSymbol(DriverItem(driver, 2), &library, &getter))
        return err;
    rec->setter = reinterpret_cast<PictraSetFn>(setter);
    rec->getter = reinterpret_cast<PictraGetFn>(getter);
    return mgNoErr;
}

// The record of the cookie with the function the call needs bound.
MgErr Record(uint32_t cookie, char const* driver, bool setter, PICTRASESN** out) {
    if (MgErr const err = Usable())
        return err;
    if (MgErr const err = gPictraCookieJar.GetCookieInfo(cookie, out))
        return err;
    bool const bound = setter ? (*out)->setter != nullptr : (*out)->getter != nullptr;
    return bound ? mgNoErr : Bind(*out, driver);
}

bool IsEmptyText(LStrHandle text) { return !text || !*text || (*text)->cnt <= 0; }

void FreeRecord(PICTRASESN* rec) {
    DSDisposePtr(rec->driverName);
    DSDisposePtr(reinterpret_cast<UPtr>(rec));
}

}  // namespace

MgErr PictraInit() {
    std::lock_guard<std::mutex> const lock(s_initRights);
    return gPictraCookieJar.IsValid() ? mgNoErr : gPictraCookieJar.Create();
}

extern "C" {

MgErr PictraRegisterNewSesn(ConstPStr driverName, int32_t, uint32_t session, uint32_t* cookie) {
    if (!cookie || !session)
        return mgArgErr;
    *cookie = 0;
    if (MgErr const err = Usable())
        return err;
    auto* const rec = reinterpret_cast<PICTRASESN*>(DSNewPClr(sizeof(PICTRASESN)));
    if (!rec)
        return mFullErr;
    int32_t const length = driverName ? PStrLen(driverName) : 0;
    rec->driverName = DSNewPClr(static_cast<uint32_t>(length) + 1);
    if (!rec->driverName) {
        FreeRecord(rec);
        return mFullErr;
    }
    if (driverName)
        PStrCpy(rec->driverName, driverName);
    rec->session = session;
    rec->cookie = gPictraCookieJar.NewCookie(rec);
    if (!rec->cookie) {
        FreeRecord(rec);
        return mFullErr;
    }
    *cookie = rec->cookie;
    return mgNoErr;
}

MgErr PictraUnRegisterSesn(uint32_t const* cookie, uint32_t* session) {
    if (!cookie || Usable() != mgNoErr)
        return mgArgErr;
    std::lock_guard<std::recursive_mutex> const lock(gPictraRights);
    PICTRASESN* rec = nullptr;
    if (gPictraCookieJar.DisposeCookie(*cookie, &rec) != mgNoErr || !rec)
        return mgArgErr;
    if (session && rec->session)
        *session = rec->session;
    FreeRecord(rec);
    return mgNoErr;
}

MgErr PictraReturnIDs(uint32_t const* cookie, uint32_t* session) {
    if (!cookie || !*cookie)
        return mgNoErr;
    if (MgErr const err = Usable())
        return err;
    PICTRASESN* rec = nullptr;
    if (MgErr const err = gPictraCookieJar.GetCookieInfo(*cookie, &rec))
        return err;
    if (session)
        *session = rec->session;
    return mgNoErr;
}

MgErr PictraGetAttribute(uint32_t cookie, int32_t, char const* driver, uint32_t attribute, void* value,
                         int32_t type) {
    std::lock_guard<std::recursive_mutex> const lock(gPictraRights);
    PICTRASESN* rec = nullptr;
    if (MgErr const err = Record(cookie, driver, false, &rec))
        return err;
    if (!value)
        return mgArgErr;
    if (type != kPictraBoolean)
        return rec->getter(rec->session, attribute, value);
    uint32_t word = 0;
    MgErr const err = rec->getter(rec->session, attribute, &word);
    *static_cast<uint8_t*>(value) = word == 1 ? 1 : 0;
    return err;
}

MgErr PictraSetAttribute(uint32_t cookie, int32_t, char const* driver, uint32_t attribute, void const* value,
                         int32_t type) {
    std::lock_guard<std::recursive_mutex> const lock(gPictraRights);
    PICTRASESN* rec = nullptr;
    if (MgErr const err = Record(cookie, driver, true, &rec))
        return err;
    if (!value)
        return mgArgErr;
    uintptr_t argument = 0;
    switch (type) {
    case kPictraFloat64:
        argument = reinterpret_cast<uintptr_t>(value);
        break;
    case kPictraString:
        if (IsEmptyText(*static_cast<LStrHandle const*>(value)))
            return mgNoErr;
        argument = reinterpret_cast<uintptr_t>(value);
        break;
    case kPictraBoolean:
        argument = *static_cast<uint8_t const*>(value) == 1 ? 1 : 0;
        break;
    default: {
        uint32_t word = 0;
        std::memcpy(&word, value, sizeof word);
        argument = word;
    }
    }
    return rec->setter(rec->session, attribute, argument);
}

}  // extern "C"
