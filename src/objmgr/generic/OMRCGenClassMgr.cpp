#include "objmgr/generic/OMRCGenClassMgr.h"

#include <cstring>
#include <new>

#include "manager/path/AutoPath.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "objmgr/core/ObjManagers.h"
#include "objmgr/generic/RCGenPaths.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

static const char _rcsid_[] = "";

namespace {

// The strict comparison of user-defined ids.
constexpr int32_t kStrictCmp = 4;

bool SameStrict(TDROMId const& a, TDROMId const& b) {
    return !a.IsNull() && !b.IsNull() && a.RIDoCmp(b, kStrictCmp) == 0;
}

bool HasStrictAncestor(OMClass const* cls, TDROMId const& parent) {
    OMRefList<OMParent*> const& links = cls->ParentList();
    for (int32_t i = 0; i < links.Count(); ++i) {
        OMClass const* p = links.Get(i) ? links.Get(i)->Parent() : nullptr;
        if (p && (SameStrict(p->GetId(), parent) || HasStrictAncestor(p, parent)))
            return true;
    }
    return false;
}

std::string CText(ConstPStr p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

}  // namespace

bool OMRCGenClass::Equals(TDROMId const& id) const {
    return SameStrict(id, GetId());
}

MgErr OMRCGenClass::Configure(TDROMId const& id, RCGenValues const& values, int32_t const* kind,
                              RCGenLibraryOrigin origin) {
    if (m_configured)
        return mgNoErr;
    auto* mgr = g_ObjectMgrs ? dynamic_cast<OMRCGenClassMgr*>(g_ObjectMgrs->FindManager(id)) : nullptr;
    if (!mgr) {
        DebugStream("objmgr/OMRCGenClassMgr", __LINE__, _rcsid_, kDPrintf)
            << "OMRCGenClass: class does not belong to any generic class manager.";
        return bogusError;
    }
    RCGenSessionInfo& inherited = mgr->GetSessionInfo();
    auto record = std::make_unique<RCGenSessionInfo>(
        origin == RCGenLibraryOrigin::kOutsideData ? origin : inherited.Origin());
    m_kind = kind ? *kind : mgr->GetKind();
    RCGenValues merged = values;
    for (std::size_t i = 0; i < kRCGenTextCount; ++i)
        if (!merged.texts[i])
            merged.texts[i] = inherited.Text(static_cast<RCGenText>(i));
    std::array<int32_t, kRCGenWordCount> words{};
    for (std::size_t i = 0; i < kRCGenWordCount; ++i) {
        words[i] = inherited.Word(static_cast<RCGenWord>(i));
        if (!merged.words[i])
            merged.words[i] = &words[i];
    }
    if (!merged.filter)
        merged.filter = inherited.Filter();
    if (MgErr err = record->Set(merged, mgr->GetLibraryDir()))
        return err;
    m_sessionInfo = std::move(record);
    m_configured = true;
    return mgNoErr;
}

MgErr OMRCGenClass::UpdateSessionProcs(char const* open, char const* close, int32_t callOption, int32_t openOption,
                                       char const* libraryName, char const* contextOpen) {
    RCGenSessionInfo& r = *m_sessionInfo;
    r.SetWord(RCGenWord::kCallOption, callOption);
    r.SetWord(RCGenWord::kOpenOption, openOption);
    MgErr err = r.SetText(RCGenText::kOpenProc, open);
    for (auto [field, text] : {std::pair{RCGenText::kCloseProc, close}, {RCGenText::kLibraryName, libraryName},
                               {RCGenText::kContextOpenProc, contextOpen}})
        if (MgErr e = r.SetText(field, text); !err)
            err = e;
    return err;
}

MgErr OMRCGenClass::UpdateDataProcs(char const* save, char const* freeSaved, char const* restore, int32_t callOption,
                                    int32_t openOption, char const* libraryName, char const* copy, char const* info) {
    RCGenSessionInfo& r = *m_sessionInfo;
    r.SetWord(RCGenWord::kCallOption, callOption);
    r.SetWord(RCGenWord::kOpenOption, openOption);
    MgErr err = mgNoErr;
    for (auto [field, text] : {std::pair{RCGenText::kSaveProc, save}, {RCGenText::kFreeSavedProc, freeSaved},
                               {RCGenText::kRestoreProc, restore}, {RCGenText::kLibraryName, libraryName},
                               {RCGenText::kCopyProc, copy}, {RCGenText::kInfoProc, info}})
        if (MgErr e = r.SetText(field, text); !err)
            err = e;
    return err;
}

MgErr OMRCGenClass::SetDisplayName(char const* text) {
    if (MgErr err = InitValue(&m_displayText, text))
        return err;
    std::string const third = CText(GetName());
    return SetInfo(GetId(), GetDisplayName(), GetDisplayName(), third.c_str());
}

void OMRCGenClass::SetFlags(int32_t flags) {
    OMClass::SetFlags(flags);
    m_flagBit3 = (flags >> 3) & 1;
}

OMRCGenClassMgr::OMRCGenClassMgr() : m_sessionInfo(std::make_unique<RCGenSessionInfo>()) {}

OMRCGenClassMgr::OMRCGenClassMgr(TDROMId const& id, char const* kindName, int32_t kind, RCGenValues const& values,
                                 RCGenLibraryOrigin origin, char const* kindText)
    : m_kind(kind), m_id(id), m_sessionInfo(std::make_unique<RCGenSessionInfo>(origin)) {
    InitValue(&m_kindName, kindName);
    InitValue(&m_kindDisplayName, kindName);
    InitValue(&m_kindText, kindText);
    m_sessionInfo->Set(values, nullptr);
}

bool OMRCGenClassMgr::EqualsKind(short kind) {
    return TDUserDefinedRIDoImp::IsUserDefinedKind(static_cast<uint16_t>(kind));
}

bool OMRCGenClassMgr::EqualsKind(TDROMId const& id) {
    if (!id.IsUserDefinedRIDo() || id.GetRIDoKind() != m_id.GetRIDoKind())
        return false;
    char const* name = TDRUserDefinedRIDo(id.GetTDOMIdImpPtr()).GetUserDefinedKind();
    char const* mine = GetKindName();
    return name && mine ? std::strcmp(name, mine) == 0 : name == mine;
}

bool OMRCGenClassMgr::ProviderExists(TDROMId const&) {
    m_providerReady = true;
    return true;
}

MgErr OMRCGenClassMgr::AddClass(TDROMId const& id, unsigned char const* a, unsigned char const* b,
                                unsigned char const* c) {
    if (RIDoExists(id, nullptr))
        return mgNoErr;
    OMRefHolder<OMRCGenClass> const cls(new (std::nothrow) OMRCGenClass);
    if (!cls)
        return mFullErr;
    auto text = [](unsigned char const* s) { return reinterpret_cast<char const*>(s); };
    MgErr err = cls->SetInfo(id, text(a), text(b), text(c));
    return err ? err : AddClassObject(cls.get());
}

bool OMRCGenClassMgr::IsParent(TDROMId const& a, TDROMId const& b) {
    if (a.IsNull() || b.IsNull())
        return false;
    OMClass const* child = RIDoExists(b, nullptr);
    return child && WithClassesShared([&] { return HasStrictAncestor(child, a); });
}

MgErr OMRCGenClassMgr::NormalisedDir(char const* text, RCGenOwnedText* field) {
    AutoPath path;
    if (MgErr err = BuildPathFromText(path.Var(), nullptr, text, nullptr))
        return err;
    char* normal = nullptr;
    if (MgErr err = PathToTextNoLeadingSlash(path.Get(), &normal))
        return err;
    MgErr err = InitValue(field, normal);
    DSDisposePtr(reinterpret_cast<UPtr>(normal));
    if (!err && field == &m_libraryDir && m_sessionInfo->Origin() == RCGenLibraryOrigin::kCode)
        err = RCGenAllowLibraryDir(path.Get());
    return err;
}

MgErr OMRCGenClassMgr::SetLibraryDir(char const* text) {
    return NormalisedDir(text, &m_libraryDir);
}

MgErr OMRCGenClassMgr::SetDriverDir(char const* text) {
    return NormalisedDir(text, &m_driverDir);
}

MgErr OMRCGenClassMgr::UnregisterEvents(uint32_t* session, TDROMId const& id, int32_t code, int32_t word) {
    return GMUnregisterEvents(session, id, code, word);
}
