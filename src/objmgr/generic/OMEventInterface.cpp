// The flat operations of the registered (user-defined) kinds: firing and
// flushing their events, and the names, attribute words and palette names
// of their records.
#include <algorithm>
#include <cstring>
#include <string>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/core/OMClassMgr.h"
#include "objmgr/core/OMInterface.h"
#include "objmgr/core/ObjMgrServices.h"
#include "objmgr/generic/OMRCGenClassMgr.h"
#include "objmgr/generic/OMRCGenEvent.h"
#include "objmgr/generic/RCGenLibraries.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

static const char _rcsid_[] = "";

namespace {

constexpr int16_t kEventFiredKind = 21;
constexpr int32_t kLongestName = 255;
// The source the event unregistration reports under.
constexpr char kSessionsFile[] = "objmgr/GenericSessions";

// The text of a long string of at most 255 bytes; false when it is missing
// or longer.
bool NameOf(LStrHandle h, std::string* out) {
    if (!h || !*h || (*h)->cnt < 0 || (*h)->cnt > kLongestName)
        return false;
    out->assign(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt));
    return true;
}

// The user-defined id of the event arguments; null for bad ones.
TDROMId EventClassId(uint32_t session, int16_t kind, LStrHandle kindName, LStrHandle className) {
    std::string k;
    std::string c;
    if (session == 0 || !TDUserDefinedRIDoImp::IsUserDefinedKind(static_cast<uint16_t>(kind)) ||
        !NameOf(kindName, &k) || !NameOf(className, &c))
        return TDROMId();
    return TDRUserDefinedRIDo(static_cast<uint16_t>(kind), k.c_str(), c.c_str());
}

bool IsDataAcquisitionId(TDROMId const& id) {
    char const* const kind = TDRUserDefinedRIDo(id.GetTDOMIdImpPtr()).GetUserDefinedKind();
    return kind && std::strcmp(kind, "DIDOZ") == 0;
}

bool IsUserDefinedId(TDROMId const& id) {
    return id.HasRIDo() && TDUserDefinedRIDoImp::IsUserDefinedKind(static_cast<uint16_t>(id.GetRIDoKind()));
}

OMRCGenClass* GenClassOf(TDROMId const& id) {
    return IsUserDefinedId(id) ? dynamic_cast<OMRCGenClass*>(OMGetClass(id, nullptr, nullptr)) : nullptr;
}

OMRCGenClassMgr* GenMgrOf(TDROMId const& id) {
    return IsUserDefinedId(id) ? dynamic_cast<OMRCGenClassMgr*>(OMGetMgr(id)) : nullptr;
}

struct KindWords {
    int32_t a = 1;
    int32_t b = 1;
    int32_t c = 4;
};

KindWords WordsOf(TDROMId const& id) {
    KindWords w;
    if (!IsUserDefinedId(id))
        return w;
    if (RCGenSessionInfo const* r = RCGenKindRecordOf(id))
        return {r->Word(RCGenWord::kKindWordA), r->Word(RCGenWord::kKindWordB), r->Word(RCGenWord::kKindWordC)};
    if (!OMGetClass(id, nullptr, nullptr) && !OMGetMgr(id) && IsDataAcquisitionId(id))
        w.a = 0;
    return w;
}

}  // namespace

RCGenSessionInfo* RCGenKindRecordOf(TDROMId const& id) {
    if (OMRCGenClass* cls = GenClassOf(id))
        return &cls->GetSessionInfo();
    OMRCGenClassMgr* const mgr = GenMgrOf(id);
    return mgr ? &mgr->GetSessionInfo() : nullptr;
}

MgErr GMUnregisterEvents(uint32_t* session, TDROMId const& id, int32_t code, int32_t word) {
    if (!id.HasRIDo())
        return mgNoErr;
    if (!TDUserDefinedRIDoImp::IsUserDefinedKind(static_cast<uint16_t>(id.GetRIDoKind()))) {
        DebugStream(kSessionsFile, __LINE__, _rcsid_, kDWarn) << "Events are not valid for this refnum type";
        return mgNoErr;
    }
    RCGenSessionInfo* const record = RCGenKindRecordOf(id);
    if (!record) {
        DebugStream(kSessionsFile, __LINE__, _rcsid_, kDWarn)
            << "There is not enough information to complete event unregistration.";
        return mgNoErr;
    }
    void* entry = nullptr;
    if (MgErr err = record->GetProc(kRCGenEventUnregProc, &entry))
        return err;
    if (!entry)
        return mgNoErr;
    uint32_t const word0 = session ? *session : 0;
    RCGenExtCodeCall const call;
    if (record->Word(RCGenWord::kEventCallConv))
        return reinterpret_cast<MgErr (*)(uint32_t, int32_t, int32_t)>(entry)(word0, code, word);
    return reinterpret_cast<MgErr (*)(uint32_t, int32_t)>(entry)(word0, code);
}

MgErr OMUnregisterUDEvents(GenericRefObject const* entry, int32_t a, int32_t b) {
    if (!entry || !IsUserDefinedId(entry->objectId))
        return mgArgErr;
    OMRCGenClassMgr* const mgr = GenMgrOf(entry->objectId);
    return mgr ? mgr->UnregisterEvents(entry->session, entry->objectId, a, b) : kOMNoManager;
}

int32_t OMGetUDKindWordA(TDROMId const& id) {
    return WordsOf(id).a;
}

int32_t OMGetUDKindWordB(TDROMId const& id) {
    return WordsOf(id).b;
}

int32_t OMGetUDKindWordC(TDROMId const& id) {
    return WordsOf(id).c;
}

MgErr OMGetPaletteName(TDR const& type, unsigned char* buffer) {
    if (!buffer) {
        DebugStream("objmgr/objmgr", 1444, _rcsid_, kDWarn) << "The paletteName parameter needs to be preallocated.";
        return mgArgErr;
    }
    buffer[0] = 0;
    TDROMId const id = OMIdOfType(type);
    if (!id.HasRIDo())
        return mgNoErr;
    if (!TDUserDefinedRIDoImp::IsUserDefinedKind(static_cast<uint16_t>(id.GetRIDoKind()))) {
        DebugStream("objmgr/objmgr", 1454, _rcsid_, kDWarn) << "This is only valid for user defined refnums/tags.";
        return mgArgErr;
    }
    RCGenSessionInfo const* record = RCGenKindRecordOf(id);
    if (!record)
        return OMGetClass(id, nullptr, nullptr) || OMGetMgr(id) ? mgNoErr : mgArgErr;
    if (char const* name = record->Text(RCGenText::kPaletteName); name && *name) {
        std::size_t const n = std::min<std::size_t>(std::strlen(name), kLongestName);
        buffer[0] = static_cast<unsigned char>(n);
        std::memcpy(buffer + 1, name, n);
    }
    return mgNoErr;
}

char const* OMGetKindName(TDROMId const& id) {
    OMRCGenClassMgr* const mgr = GenMgrOf(id);
    return mgr ? mgr->GetKindDisplayName() : nullptr;
}

MgErr OMGetKindText(TDROMId const& id, char** text) {
    if (!text)
        return mgArgErr;
    DSDisposePtr(reinterpret_cast<UPtr>(*text));
    *text = nullptr;
    OMRCGenClassMgr* const mgr = GenMgrOf(id);
    char const* kindText = mgr ? mgr->GetKindText() : nullptr;
    if (!kindText)
        return mgNoErr;
    std::size_t const size = std::strlen(kindText) + 1;
    *text = reinterpret_cast<char*>(DSNewPtr(static_cast<uint32_t>(size)));
    if (!*text)
        return mFullErr;
    std::memcpy(*text, kindText, size);
    return mgNoErr;
}

char const* OMGetGenClassDisplayText(TDROMId const& id) {
    OMRCGenClass* const cls = GenClassOf(id);
    return cls ? cls->GetDisplayName() : nullptr;
}

bool OMUDClassHasFlagBit3(TDROMId const& id) {
    OMRCGenClass* const cls = GenClassOf(id);
    return cls && cls->GetFlagBit3() != 0;
}

extern "C" MgErr OMEventFired2(uint32_t session, int16_t kind, LStrHandle kindName, LStrHandle className,
                               int32_t code, void* data) {
    TDROMId const id = EventClassId(session, kind, kindName, className);
    if (!id.HasRIDo())
        return mgArgErr;
    OMClassMgr* const mgr = OMGetMgr(id);
    OMClass* const cls = mgr ? mgr->GetClass(id, nullptr, nullptr) : nullptr;
    if (!cls)
        return kOMNoManagerOrClass;
    // The event stays alive while it is fired, the class lock not held.
    OMRefHolder<OMEvent> const event = mgr->WithClassesShared([&] {
        return OMRefHolder<OMEvent>::Shared(cls->FindEvent(code));
    });
    if (!event)
        return bogusError;
    if (auto* generic = dynamic_cast<OMRCGenEvent*>(event.get()))
        return generic->Fire(session, id, data);
    auto const fire = GetObjMgrServices().fireEvent;
    return fire ? fire(event.get(), session, id, data) : mgNoErr;
}

extern "C" MgErr OMEventFired(uint32_t session, LStrHandle kindName, LStrHandle className, int32_t code,
                              void* data) {
    return OMEventFired2(session, kEventFiredKind, kindName, className, code, data);
}

extern "C" MgErr OMFlushPendingEvents(uint32_t session, int16_t kind, LStrHandle kindName, LStrHandle className) {
    TDROMId const id = EventClassId(session, kind, kindName, className);
    if (!id.HasRIDo())
        return mgArgErr;
    auto const flush = GetObjMgrServices().flushPendingEvents;
    return flush ? flush(session, id) : mgNoErr;
}
