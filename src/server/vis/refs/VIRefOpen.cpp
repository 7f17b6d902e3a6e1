/*
 * Opens VI references by name, by path, for a VI at hand and for a VI's own this-VI reference.
 * VIRefOpenByName and VIRefOpenByPath resolve the application and pass the request to its owner
 * object; the hooks set by InstallVIRefOpen supply ThisAppGetRefByName and ThisAppGetRefByPath for
 * the local application. These find or load the VI and check access, then GetVIRefCommon makes the
 * record, checks the given type and sets the reservation. A record that fails its type check or
 * reservation is destroyed before the error goes back.
 */
#include "server/vis/refs/VIRefOpen.h"

#include <cstring>

#include "context/app/ThisApp.h"
#include "context/app/ZBContext.h"
#include "editor/appres/AppResFiles.h"
#include "editor/documents/OpenDocument.h"
#include "linker/base/LoadState.h"
#include "linker/locate/VIByPath.h"
#include "linker/vihooks/VITestSet.h"
#include "linker/vilife/VIPostedOps.h"
#include "manager/files/FileManager.h"
#include "manager/files/SpecialFolders.h"
#include "manager/format/PrintfEntry.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/StringCPStr.h"
#include "manager/threads/ThreadManager.h"
#include "panel/load/VIFileLocate.h"
#include "server/base/VIAccessList.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefReservation.h"
#include "server/vis/refs/VIServerHooks.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/refnum/TDRIDoClassQueries.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "vi/VILinkHooks.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/appserver";
constexpr MgErr kNotFoundErr = 7;
constexpr MgErr kThisVIRefGoneErr = 42;
constexpr MgErr kVIStateErr = 1000;
constexpr MgErr kNoSuchVIErr = 1004;
constexpr MgErr kTypeMismatchErr = 1031;
constexpr MgErr kAccessRefusedErr = 1032;
constexpr MgErr kNotReferenceableErr = 1035;
constexpr MgErr kNotAVIFileErr = 1059;
constexpr MgErr kNotReentrantErr = 1096;
constexpr MgErr kTemplateErr = 1127;
constexpr MgErr kLibraryRefusedErr = 1390;
constexpr MgErr kInMemoryErr = 1445;
constexpr MgErr kBadAppRefErr = 1025;
constexpr uint32_t kViFlags3Referenceable = 0x40000;
constexpr uint32_t kViFlags3Hidden = 0x80;
// kViroNoLibraryAccess together with kViroInJar; the allowed form below is kViroInJar alone.
constexpr uint32_t kRefDenied = 0x80040000;
constexpr uint32_t kRefAllowed = 0x40000;
// kViroIsThis (0x100000) with kViroWeak (0x1000). Being weak, a this-VI reference is left out by
// VIHasReferencesCore: a VI with no other reference has a count of 1 - 1 = 0.
constexpr uint32_t kRefThis = 0x101000;
constexpr int32_t kConPaneCmpOptions = 40;
constexpr int32_t kTemplateMode = 3;
constexpr uint32_t kTemplateVIExt = 0x7356494E;       // 'sVIN'
constexpr uint32_t kTemplateControlExt = 0x73564343;  // 'sVCC'
// Items of the error list: by path for error 7, by path otherwise, by name.
constexpr int32_t kPathNotFoundText = 6;
constexpr int32_t kPathErrorText = 3;
constexpr int32_t kNameErrorText = 7;

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kSource, line, _rcsid_, level);
}

bool Referenceable(int16_t type) {
    switch (type) {
    case 2: case 4: case 6: case 7: case 10: case 11: case 12: case 13:
        return true;
    default:
        return false;
    }
}

// The caller may not use the VI: its library keeps it out of the caller's
// scope.
bool LibraryDenies(VirtualInstrument const* vi, VirtualInstrument const* caller) {
    ZBLibrary* const library = vi->GetOwningLibrary();
    auto const inScope = gVILinkHooks.libraryItemInScope.load();
    // Without an owning library, a caller or an installed hook there is nothing to check against,
    // and the VI is not denied.
    if (!library || !caller || !inScope)
        return false;
    return inScope(library, vi->Identity(), caller->Identity()) == 0;
}

// Neither in its context's test set nor the context's top-level VI: a VI
// on its way in or out.
bool Unattached(VirtualInstrument const* vi) {
    // A VI alone in its test set has no neighbours either, so the comparison with the head is what
    // tells it from one outside the set. Probe VIs are exempt.
    return vi->GetVIType() != VirtualInstrument::kProbeVI && !vi->NextInTestSet() && !vi->PrevInTestSet() &&
           TestSetHead(vi->GetContext()) != vi;
}

void DestroyRecord(VIRef* ref) {
    if (ref->owner)
        ref->owner->Release(ref);
    else
        ViroRelease(nullptr, ref);
}

// The function type a given type asks for: itself, or the strict type of a
// refnum of the VI's class (or of one descending from it); 1031 for any
// other type, a strict type that is no function among them.
MgErr AskedPane(VirtualInstrument* vi, TDR const& type, TDR* pane) {
    if (type.IsFunction()) {
        *pane = type;
        return mgNoErr;
    }
    TDRZBObjRefnum const ref(type.GetTDImpPtr(), 1);
    // The class asked for is 2, or 101 for a VI of type 11; a refnum of an unrelated class is a
    // mismatch.
    if (ref.IsEmpty() || !TDZBObjClassIsA(ref.GetClassId(), static_cast<uint16_t>(VIRefClassOfVI(vi))))
        return kTypeMismatchErr;
    *pane = ref.GetRIDo().GetContainedTD();
    // A refnum with no strict type inside passes with an empty pane, which CheckType accepts
    // without setting *strict.
    return pane->IsEmpty() || pane->IsFunction() ? mgNoErr : kTypeMismatchErr;
}

// The given type checked against the VI; *strict when it names the VI's
// connector pane.
MgErr CheckType(VirtualInstrument* vi, TDR const& type, bool* strict) {
    // No type given means nothing to check, and the reference is not strict.
    if (type.IsEmpty())
        return mgNoErr;
    TDR const mine = type;
    mine.SetContextRecursive(vi->GetContext());
    TDR pane;
    if (MgErr const err = AskedPane(vi, mine, &pane))
        return err;
    if (pane.IsEmpty())
        return mgNoErr;
    // Zero from CmpTDs means the panes match under these options; any other result refuses the
    // open with 1031.
    if (CmpTDs(pane.GetTDImpPtr().get(), vi->GetConPaneTD().GetTDImpPtr().get(), kConPaneCmpOptions) != 0)
        return kTypeMismatchErr;
    *strict = true;
    return mgNoErr;
}

// Saves the loader's globals and puts them back whatever the load did.
class LoaderModes {
public:
    explicit LoaderModes(uint32_t options) : m_options(options), m_unattended(gUnattended) {}
    ~LoaderModes() {
        // Runs on each way out of LoadForRef, so an unattended load cannot leave the mode on for
        // later loads.
        gUnattended = m_unattended;
        if (m_options & kOpenTemplatesAllowed)
            gTemplate = 0;
    }
    LoaderModes(LoaderModes const&) = delete;
    LoaderModes& operator=(LoaderModes const&) = delete;

private:
    uint32_t m_options;
    int32_t m_unattended;
};

MgErr LoadForRef(LinkIdentity const& id, Path_t** path, uint32_t options, VirtualInstrument** vi) {
    // Must be constructed before gUnattended is changed below, because the constructor takes the
    // value to restore.
    LoaderModes const modes(options);
    if (!(options & kOpenTemplatesAllowed)) {
        uint32_t const ext = HasRezExt(path);
        if (ext == kTemplateVIExt || ext == kTemplateControlExt)
            gTemplate = kTemplateMode;
    }
    if (!(options & kOpenAttended))
        gUnattended = 1;
    int32_t const flags = (options & kOpenNoRecompileLoad) ? kOpenLoadFlagsNoRecompile : kOpenLoadFlags;
    MgErr err = mgNoErr;
    int32_t found = 0;
    // A load that reports success but yields no VI counts as failed too. If the loader gave no
    // error, 7 stands in, so a failure never comes back as mgNoErr.
    if (!LoadVIByPath(id, vi, flags, &found, &err, nullptr, 0) || !*vi) {
        *vi = nullptr;
        return err ? err : kNotFoundErr;
    }
    return mgNoErr;
}

}  // namespace

bool VIServerAdmitsVI(ZBContext* context, unsigned char const* name, Path_t** path) {
    if (!context)
        return false;
    ContextConfig const& config = context->Config();
    // One of the two services, calls or properties, is enough to go on to the access list; with
    // both off no VI is admitted.
    if (!config.viCallsEnabled && !config.viPropertiesEnabled)
        return false;
    return ZBSVIAccessAllowed(reinterpret_cast<VIAccessList>(config.viAccessList), const_cast<unsigned char*>(name),
                              path);
}

MgErr GetVIRefCommon(VirtualInstrument* vi, TDR const& type, uint32_t options, LStr**, VirtualInstrument* caller,
                     VIRef** out, unsigned char*) {
    if (out)
        *out = nullptr;
    if (!vi || !out)
        return mgArgErr;
    // Being denied is not an error by itself. It refuses the open with 1390 when a type is given
    // or reentrant calls are asked for; otherwise the reference is made and carries
    // kViroNoLibraryAccess.
    bool const denied = !(options & kOpenSkipLibraryAccess) && LibraryDenies(vi, caller);
    MgErr err = mgNoErr;
    // The first failing test decides the error: a VI that is both of the wrong type and unattached
    // gives 1035, not 1000.
    if (!(options & kOpenSkipVITypeCheck) && !Referenceable(vi->GetVIType()) &&
        !(vi->GetVIFlags3() & kViFlags3Referenceable))
        err = kNotReferenceableErr;
    else if (Unattached(vi))
        err = kVIStateErr;
    else if (denied && (!type.IsEmpty() || (options & kOpenForReentrantCalls)))
        err = kLibraryRefusedErr;
    else if ((options & kOpenForReentrantCalls) && !IsReentrantVI(vi))
        err = kNotReentrantErr;
    if (err) {
        // No record exists yet whose release would let the VI go, so the message ViroRelease uses
        // for a quiet close is posted here.
        PostVIMessage23(vi, 1);
        return err;
    }
    // A VI has one this-VI reference; a second request gets the existing record, or 42 when its
    // cookie no longer resolves.
    if ((options & kOpenThisVI) && vi->GetThisVIRef()) {
        Report(__LINE__, kDPrintf) << "GetVIRefCommon: request for vi->thisVIRef??";
        auto const cookie = static_cast<VIReference_t>(reinterpret_cast<uintptr_t>(vi->GetThisVIRef()));
        *out = ResolveVIRef(cookie);
        return *out ? MgErr{mgNoErr} : kThisVIRefGoneErr;
    }
    ZBContext* const context = vi->GetContext();
    if (!context)
        return mgArgErr;
    VIRef* ref = nullptr;
    // Class id 0 lets NewVIRef choose the class from the VI's type.
    if (MgErr const e = NewVIRef(vi, context->App().SelfRef(), &ref, 0))
        return e;
    {
        ThMutexLock lock(gVIRefMutex);
        // The low 16 bits of the options live on in the record, where VIRefCallDS and ViroRelease
        // read them later.
        ref->flags |= (options & kViroOpenOptionsMask) | (denied ? kRefDenied : kRefAllowed);
        if (options & kOpenThisVI)
            ref->flags |= kRefThis;
        if (options & kOpenStatic)
            ref->flags |= kViroStatic;
    }
    // Set before the type check and the reservation, so the failure path below has to clear it
    // again.
    if (options & kOpenThisVI)
        vi->SetThisVIRef(reinterpret_cast<void*>(static_cast<uintptr_t>(ref->cookie)));
    bool reserve = (options & (kOpenForReentrantCalls | kOpenReserve)) != 0;
    bool strict = false;
    err = CheckType(vi, type, &strict);
    // A type that names the connector pane makes the reference strict, and a strict reference is
    // reserved for calls even when the options did not ask for it.
    if (!err && strict) {
        reserve = true;
        ThMutexLock lock(gVIRefMutex);
        ref->flags |= kViroStrictType;
    }
    // The reservation is 2, for calls, or 0. It comes last because the type check can still change
    // which one is wanted.
    if (!err)
        err = ViroSetRefReservation(ref, reserve ? 2 : 0);
    if (err) {
        // The VI must forget the cookie first, as the record behind it is about to go.
        if (options & kOpenThisVI)
            vi->SetThisVIRef(nullptr);
        {
            // The release of a this-VI reference is refused; this one goes.
            ThMutexLock lock(gVIRefMutex);
            // With the this-VI bit still set, ViroReleaseCore would search the clones for the
            // cookie just cleared, and ViroRelease would stop short of letting the VI go.
            ref->flags &= ~(kViroIsThis | kViroStatic);
        }
        DestroyRecord(ref);
        return err;
    }
    *out = ref;
    return mgNoErr;
}

MgErr ThisAppGetRefByName(ThisApp* app, CPStrList const& name, TDR const& type, uint32_t options, LStr** pw,
                          VirtualInstrument* caller, VIRef** out, unsigned char* errText) {
    if (out)
        *out = nullptr;
    ZBContext* const context = app ? app->GetContext() : nullptr;
    LinkIdentity const id(name, context, nullptr, LinkIdentity::kArchiveUnknown);
    // Opening by name finds VIs already in memory and loads nothing.
    VirtualInstrument* const vi = FindVIByIdentity(id);
    // A hidden VI gets the same 1004 as a missing one, so the caller cannot tell the two apart.
    if (!vi || (vi->GetVIFlags3() & kViFlags3Hidden))
        return kNoSuchVIErr;
    // kOpenTrustedLocal skips the access list; otherwise the VI's qualified name and path must
    // both be put to it.
    if (!(options & kOpenTrustedLocal) &&
        !VIServerAdmitsVI(context, vi->Identity().GetQualifiedPName(), vi->Identity().GetPath()))
        return kAccessRefusedErr;
    if (!(options & kOpenTemplatesAllowed) && vi->IsTemplate())
        return kTemplateErr;
    return GetVIRefCommon(vi, type, options, pw, caller, out, errText);
}

MgErr ThisAppGetRefByPath(ThisApp* app, Path_t** path, TDR const& type, uint32_t options, LStr** pw,
                          VirtualInstrument* caller, VIRef** out, unsigned char* errText, GetVIAsyncRef** async) {
    if (out)
        *out = nullptr;
    unsigned char name[256] = {};
    if (MgErr const err = FNamePtr(path, name))
        return err;
    ZBContext* const context = app ? app->GetContext() : nullptr;
    LinkIdentity id(name, context, path, LinkIdentity::kArchiveUnknown);
    VirtualInstrument* vi = FindVIByIdentity(id);
    // The lookup may give a clone; the reference is opened on its source.
    if (vi)
        vi = vi->SourceOrSelf();
    bool const check = !(options & kOpenTrustedLocal);
    if (vi) {
        if (check && !VIServerAdmitsVI(context, vi->Identity().GetQualifiedPName(), vi->Identity().GetPath()))
            return kAccessRefusedErr;
        if (!(options & kOpenTemplatesAllowed) && vi->IsTemplate())
            return kTemplateErr;
    } else {
        uint32_t fileType = 0;
        if (MgErr const err = LocateVIFile(&id, kVIFileType, &fileType)) {
            // The lookup error is made more precise. Something present at the path gives 1059; if
            // nothing is there but a VI of this identity is in memory, the result is 1445;
            // otherwise the lookup's own error goes back.
            if (FExists(path) != kFNothing)
                return kNotAVIFileErr;
            return FindVIByIdentity(id) ? kInMemoryErr : err;
        }
        // Tested before the load, so a refused VI is not loaded. There is no VI to ask yet, so the
        // file name and the located path are used.
        if (check && !VIServerAdmitsVI(context, name, id.GetPath()))
            return kAccessRefusedErr;
        if (MgErr const err = LoadForRef(id, path, options, &vi))
            return err;
    }
    if (MgErr const err = GetVIRefCommon(vi, type, options, pw, caller, out, errText))
        return err;
    // A debugging client of the context is offered the VI; with a caller
    // that waits, the open completes on its answer (55).
    AsyncRef* pending = nullptr;
    // The reference already exists here, so *out is set even if the result is 55; VIRefOpenByPath
    // depends on that to return the cookie.
    return RDNotifyVIOpenedByRef(vi, app, out && *out ? (*out)->cookie : 0, async ? &pending : nullptr);
}

MgErr VIRefOpenByName(ZBAppReference_t app, CPStrList* name, TDR const& type, uint32_t options, LStr** pw,
                      VirtualInstrument* caller, VIReference_t* out, unsigned char* errText, GetVIAsyncRef** async) {
    unsigned char local[256] = {};
    // The owner always gets a buffer, even if the caller wants no text. It is a Pascal string, so
    // a zero first byte means empty and later shows whether the owner filled it.
    unsigned char* const text = errText ? errText : local;
    text[0] = 0;
    if (out)
        *out = 0;
    if (!name || name->Count() == 0)
        return mgArgErr;
    AppRefCore* const owner = ResolveZBAppRef(app);
    // Returns before any text is made: with 1025 the caller's error text is empty.
    if (!owner)
        return kBadAppRefErr;
    VIRef* ref = nullptr;
    MgErr const err = owner->GetRefByName(&app, *name, type, options, pw, caller, &ref, text, async);
    if (!err && ref && out)
        *out = ref->cookie;
    // Text supplied by the owner is kept; the general one with the VI's name is built just when
    // there is none.
    if (err && !text[0]) {
        LinkIdentity const id(*name, nullptr, nullptr, LinkIdentity::kArchiveUnknown);
        FillVIServerErrorText(text, kNameErrorText, "<b>%p</b>", id.GetQualifiedPName());
    }
    return err;
}

MgErr VIRefOpenByPath(ZBAppReference_t app, Path_t** path, TDR const& type, uint32_t options, LStr** pw,
                      VirtualInstrument* caller, VIReference_t* out, unsigned char* errText, GetVIAsyncRef** async) {
    unsigned char local[256] = {};
    unsigned char* const text = errText ? errText : local;
    text[0] = 0;
    if (out)
        *out = 0;
    AppRefCore* const owner = ResolveZBAppRef(app);
    if (!owner)
        return kBadAppRefErr;
    VIRef* ref = nullptr;
    MgErr const err = owner->GetRefByPath(&app, path, type, options, pw, caller, &ref, text, async);
    // 55: the reference is made and waits for the debugging client.
    if ((!err || err == ncInProgress) && ref && out)
        *out = ref->cookie;
    // Error 7 takes item 6 of the error list and other errors take item 3. Result 55 is no failure
    // and gets no text.
    if (err && err != ncInProgress && !text[0])
        FillVIServerErrorText(text, err == kNotFoundErr ? kPathNotFoundText : kPathErrorText, "<b>%z</b>", path);
    return err;
}

MgErr GetVIRefForVI(VirtualInstrument* vi, VIReference_t* out, uint32_t options, VirtualInstrument* caller) {
    if (!out)
        return kViroBadRefErr;
    *out = 0;
    VIRef* ref = nullptr;
    MgErr const err = GetVIRefCommon(vi, TDR(), options, nullptr, caller, &ref, nullptr);
    // On failure *out keeps the 0 set above, so an old cookie does not survive a failed open.
    if (!err && ref)
        *out = ref->cookie;
    return err;
}

MgErr ZBObjGetThisVIRef(VirtualInstrument* vi, VIReference_t* out) {
    if (!vi || !out)
        return mgArgErr;
    // An existing this-VI reference is shared: the same cookie goes to each caller and nothing is
    // counted. VIRefRelease ignores such a cookie, so one caller cannot end it for the others.
    if (void* const held = vi->GetThisVIRef()) {
        *out = static_cast<VIReference_t>(reinterpret_cast<uintptr_t>(held));
        return mgNoErr;
    }
    // The first request makes the reference. GetVIRefCommon stores its cookie in the VI, so the
    // next request takes the branch above.
    return GetVIRefForVI(vi, out, kOpenThisVI | kOpenTrustedLocal | (vi->IsTemplate() ? kOpenTemplatesAllowed : 0u),
                         nullptr);
}

MgErr ZBObjGetThisAppRef(VirtualInstrument* vi, ZBAppReference_t* out) {
    ZBContext* const context = vi ? vi->GetContext() : nullptr;
    // A null VI, or one without a context, gives reference 0 and still mgNoErr, so callers must
    // test the value.
    if (out)
        *out = context ? context->App().SelfRef() : 0;
    return mgNoErr;
}

void InstallVIRefOpen() {
    // Until these are stored, the local application has no open functions from here, so this
    // belongs before the first open by name or path.
    ThisAppHooks& hooks = GetThisAppHooks();
    hooks.getRefByName.store(ThisAppGetRefByName);
    hooks.getRefByPath.store(ThisAppGetRefByPath);
}
