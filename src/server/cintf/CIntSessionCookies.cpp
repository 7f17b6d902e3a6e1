// Session names, session numbers and refnum cookies of instrument and
// user-defined refnums. The first generation reads its refnum descriptors
// in the flat form of the older version.
#include <cstring>

#include "execsupp/values/RefObjList.h"
#include "manager/memory/MemoryManager.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "server/cintf/CIntDescriptors.h"
#include "server/cintf/ZBCInterface.h"

namespace {

// The version handed to CIntFlatTD for descriptors that come through the entry points without
// TypeDesc in their name, TSCleanCookieTDP included.
constexpr uint32_t kOldRefnumVersion = 0x07008000;

enum class SessionKind { kInstrument, kUserDefined, kOther };

// Decides which registry owns a refnum. The functions that work with session numbers or clean up
// refuse kOther with mgArgErr; the lookup by name does not ask.
SessionKind KindOf(TDR const& type) {
    if (type.IsVisaRef() || type.IsIVIRef())
        return SessionKind::kInstrument;
    if (type.IsAnyUserDefinedRefKind())
        return SessionKind::kUserDefined;
    return SessionKind::kOther;
}

TDR OldFlatRefnum(void const* td) {
    return CIntFlatTD(td, kOldRefnumVersion);
}

MgErr NameToCookie(LStr** name, TDR const& type, uint32_t* out) {
    if (!out)
        return mgArgErr;
    // No name is not an error: it gives cookie 0 with success, without a search.
    if (!name) {
        *out = 0;
        return mgNoErr;
    }
    return RefObjFindByName(name, out, type, nullptr);
}

MgErr SesnToCookie(unsigned int sesn, TDR const& type, uint32_t* out) {
    if (!out || KindOf(type) == SessionKind::kOther)
        return mgArgErr;
    // The session number is looked up together with the refnum's type id, so the descriptor
    // matters beyond the kind test.
    return SesnToCookieCore(sesn, GMRefnumTypeId(type), out);
}

MgErr CookieToSesn(uint32_t* cookie, unsigned int* sesn, TDR const& type) {
    if (!cookie || !sesn || KindOf(type) == SessionKind::kOther)
        return mgArgErr;
    // Starts at 0 and is written to the caller even on error, so *sesn never keeps its old value
    // once the arguments have passed.
    uint32_t session = 0;
    int32_t found = 0;
    MgErr const err = GMCookieToSesn(*cookie, &session, &found);
    *sesn = session;
    return err;
}

MgErr CleanCookie(uint32_t* cookie, TDR const& type) {
    // Nothing to clean counts as success, whatever the type.
    if (!cookie)
        return mgNoErr;
    // The two kinds are released through different managers, so the descriptor must be of the same
    // kind as the cookie.
    switch (KindOf(type)) {
        case SessionKind::kInstrument:
            return RefObjRemove(*cookie);
        case SessionKind::kUserDefined:
            return GMReleaseSesn(*cookie);
        default:
            return mgArgErr;
    }
}

}  // namespace

extern "C" {

MgErr TSCookieToName(LStr** name, uint32_t cookie) {
    if (!name)
        return mgArgErr;
    LStrHandle copy = nullptr;
    if (MgErr err = CopyRsrcObjNameToStr(&cookie, &copy, -1))
        return err;
    int32_t const length = copy ? (*copy)->cnt : 0;
    // The handle holds a 4-byte count and then the text, so 5 characters need 9 bytes. The count
    // and text are written only after the resize succeeds; otherwise they would run past the old
    // block.
    MgErr const err = DSSetHandleSize(reinterpret_cast<UHandle>(name), static_cast<uint32_t>(sizeof(int32_t) + length));
    if (!err) {
        (*name)->cnt = length;
        if (length)
            std::memcpy((*name)->str, (*copy)->str, static_cast<size_t>(length));
    }
    // The temporary copy is freed whether or not the resize succeeded; the caller's handle has its
    // own bytes.
    DSDisposeHandle(reinterpret_cast<UHandle>(copy));
    return err;
}

// This function reads td as a flat descriptor of the old version, its TypeDesc partner as a live
// one. Passing the wrong form would misread the memory.
MgErr TSNameToCookie(LStr** name, void* td, uint32_t* out) {
    return NameToCookie(name, OldFlatRefnum(td), out);
}

MgErr TSNameToCookieTypeDesc(LStr** name, void* td, uint32_t* out) {
    return NameToCookie(name, CIntLiveTD(td), out);
}

MgErr TSSesnToCookie(unsigned int sesn, void* td, uint32_t* out) {
    return SesnToCookie(sesn, OldFlatRefnum(td), out);
}

MgErr TSSesnToCookieTypeDesc(unsigned int sesn, void* td, uint32_t* out) {
    return SesnToCookie(sesn, CIntLiveTD(td), out);
}

MgErr TSCookieToSesn(uint32_t* cookie, unsigned int* sesn, void* td) {
    return CookieToSesn(cookie, sesn, OldFlatRefnum(td));
}

MgErr TSCookieToSesnTypeDesc(uint32_t* cookie, unsigned int* sesn, void* td) {
    return CookieToSesn(cookie, sesn, CIntLiveTD(td));
}

MgErr TSCleanCookieTDP(uint32_t* cookie, void* td) {
    return CleanCookie(cookie, OldFlatRefnum(td));
}

MgErr TSCleanCookieTypeDesc(uint32_t* cookie, void* td) {
    return CleanCookie(cookie, CIntLiveTD(td));
}

}  // extern "C"
