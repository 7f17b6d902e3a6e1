// The classes of the generic refnum kinds as sessions register them, and the
// events their libraries declare.
#include <cstring>
#include <new>
#include <string>

#include "manager/report/DebugStream.h"
#include "objmgr/core/OMInterface.h"
#include "objmgr/generic/GenericSessionCalls.h"
#include "objmgr/generic/OMRCGenClassMgr.h"
#include "objmgr/generic/OMRCGenEvent.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDIORIDo.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"
#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"
#include "typedesc/scalar/TDScalarHandles.h"

namespace {

constexpr int32_t kUDClassMgrKind = 21;
// Flag bits in a parameter's type word. A set flag picks the fixed entry 540 or 541 and the rest
// of the word is ignored; a word without either flag is itself the entry number.
constexpr int32_t kCStrParam = 0x40000000;
constexpr int32_t kPStrParam = 0x20000000;
constexpr int32_t kCStrEntry = 540;
constexpr int32_t kPStrEntry = 541;
// Keeps the low 29 bits of an event code, so 0x60000003 and 3 name the same event.
constexpr int32_t kEventCodeMask = 0x1FFFFFFF;

// A null pointer when memory runs out, which GMMakeUDRefnumType turns into an empty type.
template <class Imp>
TDImpPtr NewRefnumOf(TDOMIdImpPtr const& id) {
    return TDImpPtr(new (std::nothrow) Imp(id, gNullNameImpPtr, gNullTypedefImpPtr));
}

// Tells a name left out from one given as an empty string: null for a null handle, else the text
// of s. The pointer lies inside s, so s must outlive its use.
char const* OrNull(std::string const& s, LStrHandle given) {
    return given ? s.c_str() : nullptr;
}

// The words are handed over by address, so both elements must stay alive while the result is used.
// words[0] is the cleanup mode; it is filed under kOpenOption, where RegisterCleanup reads it back
// for a session registered with mode 0.
RCGenValues ValuesOf(GenClassNames const& n, char const* fileName, int32_t const* words) {
    RCGenValues v;
    v.Text(RCGenText::kOpenProc) = n.open;
    v.Text(RCGenText::kCloseProc) = n.close;
    v.Text(RCGenText::kLibraryName) = fileName;
    v.Text(RCGenText::kSaveProc) = n.save;
    v.Text(RCGenText::kFreeSavedProc) = n.freeSaved;
    v.Text(RCGenText::kRestoreProc) = n.restore;
    v.Text(RCGenText::kCopyProc) = n.copy;
    v.Text(RCGenText::kInfoProc) = n.info;
    v.Text(RCGenText::kEventUnregProc) = n.unregEvent;
    v.Text(RCGenText::kContextOpenProc) = n.contextOpen;
    v.Word(RCGenWord::kOpenOption) = &words[0];
    v.Word(RCGenWord::kCallOption) = &words[1];
    return v;
}

char const* IOClassOf(TDROMId const& id) {
    auto const* io = dynamic_cast<TDIOBaseRIDoImp const*>(id.GetTDOMIdImpPtr().get());
    return io ? io->GetIOClass() : nullptr;
}

char const* KindNameOf(TDROMId const& id) {
    auto const* ud = dynamic_cast<TDUserDefinedRIDoImp const*>(id.GetTDOMIdImpPtr().get());
    return ud ? ud->GetUserDefinedKind() : nullptr;
}

// Null both for an id without a class and for a class of another type.
OMRCGenClass* GenClassOf(TDROMId const& id) {
    return dynamic_cast<OMRCGenClass*>(OMGetClass(id, nullptr, nullptr));
}

}  // namespace

// Only the low 16 bits of the kind enter the id: 0x10015 gives the same id as 21.
TDROMId GMMakeUDOMId(int32_t kind, char const* kindName, char const* className) {
    return TDROMId(TDUserDefinedRIDoKind::New(static_cast<uint32_t>(kind) & 0xFFFF, kindName, className));
}

TDR GMMakeUDRefnumType(int32_t kind, char const* kindName, char const* className) {
    TDROMId const id = GMMakeUDOMId(kind, kindName, className);
    if (id.IsNull())
        return TDR();
    TDOMIdImpPtr const& imp = id.GetTDOMIdImpPtr();
    TDImpPtr td;
    // The same 16 bits that entered the id choose the descriptor, so the two cannot disagree.
    switch (kind & 0xFFFF) {
    case 21:
        td = NewRefnumOf<TDUserDefinedTagRefnumImp>(imp);
        break;
    case 29:
        td = NewRefnumOf<TDUserDefinedTagFlattenRefnumImp>(imp);
        break;
    default:
        td = NewRefnumOf<TDUserDefinedRefnumImp>(imp);
        break;
    }
    return td ? TDR(CheckInTD(td.get()), 1) : TDR();
}

// Makes the manager if the id has none, then either updates the class it finds or adds and
// configures a new one. Both registration functions below hold the registry's lock around this
// call.
MgErr GMRegisterGenClass(TDROMId const& id, GenClassNames const& names, RCGenLibraryOrigin origin) {
    std::string const path = names.libraryPath ? names.libraryPath : "";
    // "/usr/lib/foo.so" splits at index 8 into the directory "/usr/lib" and the file "foo.so".
    // "foo.so" has no directory, and "/foo.so", split at index 0, counts as having none.
    std::size_t const sep = path.find_last_of("/\\");
    std::string const fileName = sep == std::string::npos ? path : path.substr(sep + 1);
    bool const hasDir = sep != std::string::npos && sep > 0;
    std::string const dir = hasDir ? path.substr(0, sep) : std::string();
    int32_t const words[2] = {names.cleanupMode, names.callOption};
    RCGenValues const values = ValuesOf(names, fileName.c_str(), words);
    bool const made = !OMGetMgr(id);
    if (made) {
        char const* const kindName = KindNameOf(id);
        auto* mgr = new (std::nothrow) OMRCGenClassMgr(id, kindName, names.kind, values, origin);
        if (!mgr)
            return mFullErr;
        OMAddManager(mgr);
    }
    auto* const mgr = dynamic_cast<OMRCGenClassMgr*>(OMGetMgr(id));
    // A directory named by outside data never changes a manager that code
    // registered.
    bool const outside = origin == RCGenLibraryOrigin::kOutsideData;
    // A path without a directory leaves the manager's directory as it was.
    if (mgr && hasDir && (!outside || mgr->GetSessionInfo().Origin() == RCGenLibraryOrigin::kOutsideData))
        mgr->SetLibraryDir(dir.c_str());
    if (OMRCGenClass* cls = GenClassOf(id)) {
        // The data entry points are replaced only as a set: if save, restore or copy is absent,
        // the class keeps those it had. The open and close names below are replaced either way.
        if (names.save && names.restore && names.copy)
            cls->UpdateDataProcs(names.save, names.freeSaved, names.restore, names.callOption, names.cleanupMode,
                                 fileName.c_str(), names.copy, names.info);
        cls->UpdateSessionProcs(names.open, names.close, names.callOption, names.cleanupMode, fileName.c_str(),
                                names.contextOpen);
        return mgNoErr;
    }
    char const* const io = IOClassOf(id);
    // A Pascal string, length byte first: the IO class "abc" gives the bytes 3, a, b, c, and an id
    // without an IO class gives a single zero byte.
    std::string p(1, static_cast<char>(io ? std::strlen(io) : 0));
    p += io ? io : "";
    auto const* pstr = reinterpret_cast<unsigned char const*>(p.c_str());
    MgErr err = OMAddClass(id, pstr, pstr, pstr);
    if (!err) {
        // OMAddClass hands back only an error, so the class is fetched again to be configured.
        OMRCGenClass* const cls = GenClassOf(id);
        err = cls ? cls->Configure(id, values, &names.kind, origin) : kOMNoManagerOrClass;
    }
    return err;
}

// The first registration of an id wins: once its class exists, later names and options are ignored
// and the result is 0. The pointers put into n refer to texts, which must live until
// GMRegisterGenClass returns.
MgErr GMRegisterSesnClassInfo(TDROMId const& id, UDSessionRegistration const& r) {
    std::string const texts[] = {LStrText(r.libraryName), LStrText(r.openName),     LStrText(r.closeName),
                                 LStrText(r.saveName),    LStrText(r.restoreName),  LStrText(r.regEventName),
                                 LStrText(r.unregEventName), LStrText(r.freeSavedName)};
    // Held from the check to the registration, so that two threads cannot both find the class
    // missing and add it.
    RefObjLock const lock;
    if (GenClassOf(id))
        return mgNoErr;
    GenClassNames n;
    n.libraryPath = texts[0].c_str();
    n.open = texts[1].c_str();
    n.close = texts[2].c_str();
    n.cleanupMode = r.cleanupMode;
    n.save = OrNull(texts[3], r.saveName);
    n.restore = OrNull(texts[4], r.restoreName);
    // The manager's kind is 21 whatever r.kind says; r.kind counts only in the id, which the
    // caller has already made.
    n.kind = kUDClassMgrKind;
    n.callOption = r.callOption;
    n.regEvent = OrNull(texts[5], r.regEventName);
    n.unregEvent = OrNull(texts[6], r.unregEventName);
    n.freeSaved = OrNull(texts[7], r.freeSavedName);
    GMRegisterGenClass(id, n);
    return mgNoErr;
}

// Unlike GMRegisterSesnClassInfo, passes the caller's kind on to the manager and can name a
// context open entry point. A class that exists is again left as it is.
MgErr GMRegisterRCGenSessionInfo(ConstPStr kindName, ConstPStr className, char const* libraryPath, char const* open,
                                 char const* close, int32_t cleanupMode, int32_t kind, int32_t callOption,
                                 char const* regEvent, char const* unregEvent, char const* contextOpen) {
    TDROMId const id = GMMakeUDOMId(kind, PStrText(kindName).c_str(), PStrText(className).c_str());
    if (id.IsNull())
        return mFullErr;
    RefObjLock const lock;
    if (GenClassOf(id))
        return mgNoErr;
    GenClassNames n;
    n.libraryPath = libraryPath;
    n.open = open;
    n.close = close;
    n.cleanupMode = cleanupMode;
    n.kind = kind;
    n.callOption = callOption;
    n.regEvent = regEvent;
    n.unregEvent = unregEvent;
    n.contextOpen = contextOpen;
    return GMRegisterGenClass(id, n);
}

// Each table row becomes one cluster element, in table order. *out is written only after every row
// has succeeded.
MgErr GMBuildEventParamCluster(GMEventParam const* table, int32_t count, TDR* out) {
    if (!table || !out)
        return mgArgErr;
    auto const builtIn = GetTDServices().builtInTD;
    if (!builtIn)
        return mgArgErr;
    TDWCluster cluster;
    // Empty here means that the cluster could not be made, not that it has no elements yet.
    if (cluster.IsEmpty())
        return mFullErr;
    for (int32_t i = 0; i < count; ++i) {
        GMEventParam const& p = table[i];
        // 0x40000005 gives 540 and 0x20000005 gives 541; with both flags set the first test wins
        // and gives 540.
        int32_t const entry = (p.type & kCStrParam) ? kCStrEntry : (p.type & kPStrParam) ? kPStrEntry : p.type;
        TDR elt = builtIn(entry);
        if (elt.IsEmpty())
            return mgArgErr;
        // Wrapped before it is named, so that the name sits on the element itself and not on the
        // type it points to.
        if (p.byRef) {
            TDWPtrTo const ptr(elt, nullptr);
            if (ptr.IsEmpty())
                return mFullErr;
            elt = TDR(ptr);
        }
        if (p.name) {
            TDW named(elt);
            if (named.IsEmpty() || named.SetName(p.name) != mgNoErr)
                return mFullErr;
            elt = TDR(named);
        }
        if (MgErr err = cluster.AppendEltTD(elt))
            return err;
    }
    *out = TDR(TDRCluster(cluster));
    return out->IsEmpty() ? mFullErr : mgNoErr;
}

// The class must be registered first, else kOMNoManagerOrClass. Declaring an event the id already
// has returns 0 and keeps the parameters of the first declaration.
MgErr GMAddRCGenEventInfo(int32_t kind, ConstPStr kindName, ConstPStr className, int32_t count,
                          GMEventParam const* table, int32_t code) {
    int32_t const masked = code & kEventCodeMask;
    TDROMId const id = GMMakeUDOMId(kind, PStrText(kindName).c_str(), PStrText(className).c_str());
    if (id.IsNull())
        return mFullErr;
    OMClass* const cls = OMGetClass(id, nullptr, nullptr);
    if (!cls)
        return kOMNoManagerOrClass;
    if (OMGetEventForId(id, masked))
        return mgNoErr;
    auto* event = new (std::nothrow) OMRCGenEvent(nullptr, nullptr, masked, nullptr);
    if (!event)
        return mFullErr;
    TDR params;
    MgErr err = GMBuildEventParamCluster(table, count, &params);
    if (!err)
        err = event->SetParamType(params);
    if (!err)
        err = cls->AddEvent(event);
    // Drops this function's own reference on success and failure alike, so an event that could not
    // be added does not leak.
    event->Release();
    return err;
}

// Finds the refnum from the session word and the type's id, so the kind and both names must be
// those of the registration. The record goes even if it is named, and the library's close entry
// point is not called.
MgErr UDRemoveSesnKindCore(uint32_t session, LStrHandle kindName, LStrHandle className, int32_t kind,
                           bool unregisterCleanup) {
    TDR const type = GMMakeUDRefnumType(kind, LStrText(kindName).c_str(), LStrText(className).c_str());
    if (type.IsEmpty())
        return kGMBadRefnumType;
    uint32_t refnum = 0;
    if (MgErr err = SesnToCookieCore(session, GMRefnumTypeId(type), &refnum))
        return err;
    return GMDisposeSesnCore(refnum, unregisterCleanup, true);
}
