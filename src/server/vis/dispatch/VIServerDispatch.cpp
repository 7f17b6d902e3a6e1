/*
 * Runs property vectors and method calls on VIs and on the application. The public functions
 * resolve a reference, clear the outputs and call the owner; the functions put into the ThisApp
 * hooks take the serialization guard and either queue the call or run it at once. The internal
 * functions then apply the remote, reservation, VI type and panel rules before they call the
 * replaceable handler table, and undo their temporary changes to the VI. After a failure, gets are
 * reset to default data, so that no caller reads a half-written value.
 */
#include "server/vis/dispatch/VIServerDispatch.h"

#include <algorithm>
#include <cstring>

#include "context/app/TargetRefRequests.h"
#include "context/app/ThisApp.h"
#include "context/app/ZBContext.h"
#include "data/core/CopyData.h"
#include "editor/appres/AppResFiles.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/format/PrintfEntry.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "server/base/AsyncRef.h"
#include "server/base/ZBObjLookups.h"
#include "server/vis/app/AppMethods.h"
#include "server/vis/app/AppRemoteAccess.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/dispatch/SerializeVIServerCall.h"
#include "server/vis/dispatch/SerializedAsyncRefs.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/headless/HeadlessStubs.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "server/vis/refs/VIRefReservation.h"
#include "server/vis/vi/VIMethods.h"
#include "server/vis/vi/VIProperties.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/appserver";
constexpr std::size_t kTextSize = 256;
constexpr MgErr kDispCannotWaitErr = 42;

// Descriptor flags read here beside those of the class table.
constexpr uint32_t kDescNeedsPanel = 0x2;
constexpr uint32_t kDescOnControlVI = 0x40;
constexpr uint32_t kDescOnGlobalVI = 0x80;
constexpr uint32_t kDescOnType11VI = 0x1000;

constexpr uint32_t kVIBusyFlag = 0x2000;        // viFlags
constexpr uint32_t kVIReservedByRef = 0x400;    // viFlags2
constexpr uint32_t kVIServerCallFlag = 0x800;   // viFlags2
constexpr uint32_t kViroOpenForEdit = 0x1;      // open option
constexpr int16_t kType11VI = 11;
constexpr int32_t kRunMethod = 1003;
// Methods that VIDoMethodInternal lets through without an editing reservation, whatever their
// descriptor says.
constexpr int32_t kOpenMethods[] = {1000, 1001};

// Items of list 33002.
constexpr int32_t kPropNameLine = 1;
constexpr int32_t kMethNameLine = 2;
constexpr int32_t kNoPanelLine = 4;

// A copy of the defaults, so replacing an entry through GetVIServerHandlers leaves
// DefaultVIServerHandlers unchanged. The internal functions read it at the moment of the call, so
// a replacement also applies to calls already queued.
VIServerHandlers gHandlers = DefaultVIServerHandlers();

bool IsGet(ZBObjParamRec const& p) {
    return (p.flags & ZBObjParamRec::kGet) != 0;
}

PropList const* ListOf(ZBObjParamRec const& p) {
    return (p.flags & ZBObjParamRec::kSelectorPath) ? p.sel.list : nullptr;
}

// For a path, the last selector names the property itself: the list 5, 9, 12 gives 12. An empty
// list gives -1. Descriptor lookups use the whole list instead.
int32_t SelectorOf(ZBObjParamRec const& p) {
    PropList const* const list = ListOf(p);
    if (!list)
        return p.sel.selector;
    return list->count > 0 ? list->selectors[list->count - 1] : -1;
}

bool PropHas(int32_t classId, ZBObjParamRec const& p, uint32_t mask) {
    return PropTestFlags(classId, ListOf(p) ? 0 : p.sel.selector, ListOf(p), 0, mask);
}

// The datum's type: the record's own, else the class table's.
TDR PropType(int32_t classId, ZBObjParamRec const& p) {
    if (p.type)
        return *static_cast<TDR const*>(p.type);
    return GetPropTD(classId, ListOf(p) ? 0 : p.sel.selector, ListOf(p));
}

// Does nothing for a set, whose data is the caller's input, nor for a record without data or with
// an empty type. That lets the error paths call it on all records without sorting them first.
void ResetGet(ZBObjParamRec const& p, TDR const& type) {
    if (IsGet(p) && p.data && !type.IsEmpty())
        ResetToDefaultDataTDR(type, p.data);
}

bool IsRemote(PropMethOptions const& options) {
    return !options.IsLocalCaller();
}

ContextConfig const* ConfigOf(ThisApp* app) {
    ZBContext* const context = app ? app->GetContext() : nullptr;
    return context ? &context->Config() : nullptr;
}

// A remote caller on a context whose switch is off.
bool RemoteRefused(ThisApp* app, PropMethOptions const& options, int32_t ContextConfig::*swtch) {
    if (!IsRemote(options))
        return false;
    ContextConfig const* const config = ConfigOf(app);
    // Without a context there is no switch to consult, and the remote caller is refused.
    return !config || config->*swtch == 0;
}

void Forbidden(int line, char const* text) {
    DebugStream(kSource, line, _rcsid_, kDPrintf) << text;
}

// Copies a length-prefixed string: a length byte of 3 means 4 bytes are copied. The largest
// length, 255, takes 256 bytes, which is exactly kTextSize, so the target must be a buffer of that
// size.
void CopyPStr(unsigned char* to, unsigned char const* from) {
    if (to && from)
        std::memcpy(to, from, static_cast<std::size_t>(from[0]) + 1);
}

// The vector's error outputs; only the first error is recorded.
struct VectorOutputs {
    int32_t* errCode;
    uint32_t* errIndex;
    unsigned char* errText;
    bool recorded = false;

    // Under the continue policy several entries can fail, but the outputs have room for one, so
    // later errors are dropped. The index is stored from 1, which leaves 0 to mean that no entry
    // failed: an error at i = 2 is reported as 3. The property line is put before the entry's own
    // text.
    void Record(uint32_t i, MgErr err, unsigned char const* paramText) {
        if (recorded)
            return;
        recorded = true;
        *errIndex = i + 1;
        *errCode = err;
        CopyPStr(errText, paramText);
        AddErrNameLine(errText, false, nullptr);
    }
};

// A get of a selector the class has no descriptor for: it has no datum to
// answer with.
bool UnknownGet(int32_t classId, ZBObjParamRec const& p) {
    if (!IsGet(p))
        return false;
    ZBPropInfo const* const info = FindPropInfoByClassId(classId, ListOf(p) ? 0 : p.sel.selector, ListOf(p));
    return !info || info->typeIndex < 0;  // none, or a hole of the table
}

// Runs each parameter with data through run(p, text), with the caller's
// error policy; a get of an unknown selector fails with 1028.
template <class RunOne>
void RunVector(int32_t classId, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
               VectorOutputs& out, RunOne run) {
    // A null params is accepted as an empty vector, whatever n says.
    for (uint32_t i = 0; params && i < n; ++i) {
        ZBObjParamRec const& p = params[i];
        // An entry without data is normally skipped without an error. The exception is a get that
        // is also unknown: it must fail, or the caller would take the missing value for success.
        bool const unknown = !p.data && UnknownGet(classId, p);
        if (!p.data && !unknown)
            continue;
        // A fresh text for each entry, so that words left by an earlier failure do not turn up in
        // this one's error.
        unsigned char text[kTextSize] = {};
        MgErr const err = unknown ? kDispBadPropSelectorErr : run(p, text);
        if (err == mgNoErr)
            continue;
        // With four entries and a failure at i = 1, the continue policy resets entry 1 and goes on
        // with 2 and 3. The other policy resets 1, 2 and 3 and stops, because the later gets will
        // not run. Entry 0 keeps its value either way.
        if (options.ContinueAfterError()) {
            ResetGet(p, PropType(classId, p));
        } else {
            for (uint32_t j = i; j < n; ++j)
                ResetGet(params[j], PropType(classId, params[j]));
        }
        out.Record(i, err, text);
        if (!options.ContinueAfterError())
            break;
    }
}

// What a vector or method changed on the VI, put back afterwards.
struct VICallState {
    // The reservation is tried once per vector. Its result is kept here and answers for the later
    // sets, which would otherwise ask again or change the VI's flags a second time.
    bool editChecked = false;
    MgErr editResult = mgNoErr;
    // Set only when this call asked for the reservation, so that one the reference already held is
    // not given up at the end.
    bool askedEdit = false;
    bool clearedBusy = false;
};

// The viFlags 0x2000 rule: 1044 unless the member may run while it is set,
// in which case it is cleared for the call.
MgErr BusyRule(VirtualInstrument* vi, bool mayRunBusy, VICallState& st) {
    // An example: viFlags 0x2001 becomes 0x1 for the call, and clearedBusy tells the cleanup to
    // set 0x2000 again. Without that note the cleanup could not tell a flag cleared here from one
    // that was never set.
    if (!(vi->GetVIFlags() & kVIBusyFlag))
        return mgNoErr;
    if (!mayRunBusy)
        return kDispVIFlagBusyErr;
    vi->SetVIFlags(vi->GetVIFlags() & ~kVIBusyFlag);
    st.clearedBusy = true;
    return mgNoErr;
}

// A member that edits the VI needs an editing reservation.
MgErr EditReservation(VIRef* ref, VirtualInstrument* vi, bool mayRunBusy, VICallState& st) {
    // State 2 refuses the edit and any other nonzero state already suffices. Only state 0 leads to
    // a new reservation, after the busy rule has agreed.
    if (ref->reservation == 2)
        return kDispVIStateErr;
    if (ref->reservation != 0)
        return mgNoErr;
    if (MgErr err = BusyRule(vi, mayRunBusy, st))
        return err;
    // Noted before the attempt; the release also checks that the reservation is 1, so a failed
    // attempt is not released.
    st.askedEdit = true;
    return ViroSetRefReservation(ref, 1);
}

bool VITypeAllows(VirtualInstrument const* vi, uint64_t flags) {
    // The three special VI types need a descriptor flag that admits the member. A VI of another
    // type passes without looking at the flags.
    switch (vi->GetVIType()) {
        case VirtualInstrument::kControlVI: return (flags & kDescOnControlVI) != 0;
        case VirtualInstrument::kGlobalVI: return (flags & kDescOnGlobalVI) != 0;
        case kType11VI: return (flags & kDescOnType11VI) != 0;
        default: return true;
    }
}

void NoPanelText(unsigned char* text, VirtualInstrument* vi) {
    unsigned char format[kTextSize] = {};
    RsrcFile_t* const file = AppResFile();
    // When the format cannot be read or is empty, the text stays as it was and the error code
    // alone tells the story.
    if (!text || !file || RGetIndString(file, format, kVIServerErrorList, kNoPanelLine) != mgNoErr || !format[0])
        return;
    PPrintfp(text, format, vi->GetVIPath());
}

// The front panel a member needs: loaded when absent (1013 when that
// fails), then the VI is marked reserved by the reference.
MgErr NeedPanel(VIRef* ref, VirtualInstrument* vi, unsigned char* text) {
    // The load is tried only when the VI has no panel heap yet. On failure neither the VI nor the
    // reference is marked.
    if (!vi->GetPanelHeap() && LoadVIFrontPanel(vi) != mgNoErr) {
        NoPanelText(text, vi);
        return kDispNoPanelErr;
    }
    vi->SetVIFlags2(vi->GetVIFlags2() | kVIReservedByRef);
    // The reference notes that it is the one that marked the VI.
    ref->flags |= kViroReservedForCalls;
    return mgNoErr;
}

// The checks of a VI member after the reservation: remote, VI type, panel.
MgErr VIMemberChecks(VIRef* ref, VirtualInstrument* vi, uint64_t flags, PropMethOptions const& options,
                     unsigned char* text) {
    // The cheap refusals come first, so that a member which may not run at all does not cause a
    // front panel to be loaded.
    if (IsRemote(options) && (flags & kZBDescNotRemote))
        return kDispRemoteRefusedErr;
    if (!VITypeAllows(vi, flags))
        return kDispVITypeErr;
    if (flags & kDescNeedsPanel)
        return NeedPanel(ref, vi, text);
    return mgNoErr;
}

uint64_t PropFlags(int32_t classId, ZBObjParamRec const& p) {
    ZBPropInfo const* const info = FindPropInfoByClassId(classId, ListOf(p) ? 0 : p.sel.selector, ListOf(p));
    // Joins the two 32-bit halves: a high half of 0x1 and a low half of 0x2 give 0x100000002. The
    // cast must come before the shift, since shifting a 32-bit value by 32 is undefined. A missing
    // descriptor gives 0, so the member counts as having no special permission.
    return info ? (static_cast<uint64_t>(info->flagsHi) << 32) | info->flagsLo : 0;
}

uint64_t MethFlags(int32_t classId, int32_t selector) {
    ZBMethInfo const* const info = FindMethInfoByClassId(classId, selector);
    return info ? (static_cast<uint64_t>(info->flagsHi) << 32) | info->flagsLo : 0;
}

// Puts gets with data back to their defaults. The record's own type wins over the method table's,
// as it does for properties.
void FreeMethOutputs(int32_t classId, int32_t selector, ZBObjParamRec* params, int32_t n) {
    for (int32_t i = 0; params && i < n; ++i) {
        ZBObjParamRec const& p = params[i];
        ResetGet(p, p.type ? *static_cast<TDR const*>(p.type) : GetMethParamTD(classId, selector, i));
    }
}

// The VI's viFlags2 0x800 for the duration of a call through a record
// opened without option 0x1.
uint32_t MarkServerCall(VIRef const* ref, VirtualInstrument* vi) {
    // Only the old state of the one bit is saved, so other viFlags2 bits changed during the call
    // survive. With viFlags2 at 0x400 the saved value is 0, the call runs with 0xC00, and
    // RestoreVI brings back 0x400.
    uint32_t const saved = vi->GetVIFlags2() & kVIServerCallFlag;
    if (!(ref->flags & kViroOpenForEdit))
        vi->SetVIFlags2(vi->GetVIFlags2() | kVIServerCallFlag);
    return saved;
}

void RestoreVI(VirtualInstrument* vi, uint32_t savedCallFlag, VICallState const& st) {
    // The bit is cleared first and the saved one put in, which is right whether or not
    // MarkServerCall had set it.
    vi->SetVIFlags2((vi->GetVIFlags2() & ~kVIServerCallFlag) | savedCallFlag);
    if (st.clearedBusy)
        vi->SetVIFlags(vi->GetVIFlags() | kVIBusyFlag);
    vi->SetCurRef(0);
}

void TakeCurRef(VirtualInstrument* vi, VIReference_t cookie, int line, _DebugOutputLevel level, char const* who) {
    // An earlier current reference is reported but does not stop the call; the new cookie replaces
    // it.
    if (uint32_t const cur = vi->GetCurRef())
        DebugStream(kSource, line, _rcsid_, level)
            << "YIKES!!! ThisApp::" << who << ": already has curRef set to " << DbgFmtCookie(cur) << "!!!";
    vi->SetCurRef(cookie);
}

// A record without a class of its own is treated as a plain VI.
int32_t VIClassOf(VIRef const* ref) {
    return ref->classId ? ref->classId : kVIClassId;
}

// The text buffer to use: the caller's, or a local one; emptied.
unsigned char* TextOr(unsigned char* errText, unsigned char* local) {
    // The local buffer must live as long as the returned pointer is used, so callers declare it in
    // their own frame. Emptying the first byte makes a length-prefixed string of length 0.
    unsigned char* const text = errText ? errText : local;
    text[0] = 0;
    return text;
}

// A nested serialized call waits in the queue; a caller that gives no slot
// for its asynchronous reference cannot wait, and nothing is queued.
template <class Ref, class Slot>
MgErr QueueCall(Ref* queued, Slot** async) {
    // The slot is filled even when the allocation failed, so the caller then reads null together
    // with mFullErr rather than an old pointer.
    if (async)
        *async = queued;
    return queued ? SerializeVIServerCall::Queue(queued) : MgErr{mFullErr};
}

template <class Slot>
bool CannotWait(SerializeVIServerCall const& guard, Slot** async) {
    // Being unable to wait matters only for a nested call; an outermost one runs at once and needs
    // no slot here.
    return guard.ShouldQueue() && !async;
}

// The ThisApp operations: the serialization guard first.
MgErr ThisAppVIAttrVector(ThisApp* app, VIRef* ref, uint32_t n, ZBObjParamRec* params,
                          PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex,
                          unsigned char* errText, PropAsyncRefBase** async, DSHeader* callerDS) {
    if (!ref)
        return kDispBadVIRefErr;
    // The guard lives until this function returns. For an outermost call the result is therefore
    // computed first, then the guard's destructor runs whatever was queued meanwhile, and only
    // then does the caller get control back. For a nested call the destructor merely lowers the
    // depth again.
    SerializeVIServerCall const guard(VIClassOf(ref), n, params);
    if (CannotWait(guard, async))
        return kDispCannotWaitErr;
    if (!guard.ShouldQueue())
        return VIAttrVectorInternal(app, ref, n, params, options, errCode, errIndex, errText, async, callerDS);
    // The cookie is queued and not the record, because the reference may be closed before its turn
    // comes. A failed allocation yields null, which QueueCall turns into an error.
    auto* const queued = new (std::nothrow) SerializeVIPropAsyncRef(
        app, static_cast<uint32_t>(VIClassOf(ref)), ref->cookie, n, params, options, errCode, errIndex, errText,
        callerDS);
    return QueueCall(queued, async);
}

MgErr ThisAppAppAttrVector(ThisApp* app, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                           int32_t* errCode, uint32_t* errIndex, unsigned char* errText, PropAsyncRefBase** async) {
    SerializeVIServerCall const guard(kAppClassId, n, params);
    if (CannotWait(guard, async))
        return kDispCannotWaitErr;
    if (!guard.ShouldQueue())
        return AppAttrVectorInternal(app, n, params, options, errCode, errIndex, errText, async);
    auto* const queued = new (std::nothrow)
        SerializeAppPropAsyncRef(app, kAppClassId, n, params, options, errCode, errIndex, errText);
    return QueueCall(queued, async);
}

MgErr ThisAppVIDoMethod(ThisApp* app, VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params,
                        PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                        VIRefMethPB* pb) {
    if (!ref)
        return kDispBadVIRefErr;
    // Here the guard looks at the single method's descriptor, where the property form looks at all
    // entries until one is serialized.
    SerializeVIServerCall const guard(VIClassOf(ref), selector);
    if (CannotWait(guard, async))
        return kDispCannotWaitErr;
    if (!guard.ShouldQueue())
        return VIDoMethodInternal(app, ref, selector, n, params, options, errText, async, pb);
    auto* const queued = new (std::nothrow) SerializeVIMethAsyncRef(
        app, static_cast<uint32_t>(VIClassOf(ref)), ref->cookie, selector, n, params, options, errText, pb);
    return QueueCall(queued, async);
}

MgErr ThisAppAppDoMethod(ThisApp* app, int32_t selector, int32_t n, ZBObjParamRec* params,
                         PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                         void const* conn) {
    // Takes the same path as the VI operations, but with the fixed application class, so no
    // reference has to be checked first.
    SerializeVIServerCall const guard(kAppClassId, selector);
    if (CannotWait(guard, async))
        return kDispCannotWaitErr;
    if (!guard.ShouldQueue())
        return AppDoMethodInternal(app, selector, n, params, options, errText, async, conn);
    auto* const queued =
        new (std::nothrow) SerializeAppMethAsyncRef(app, selector, n, params, options, errText, conn);
    return QueueCall(queued, async);
}

// Clears a vector's outputs; local stand-ins for those not given.
struct VectorArgs {
    int32_t code = 0;
    uint32_t index = 0;
    unsigned char text[kTextSize] = {};
    int32_t* errCode;
    uint32_t* errIndex;
    unsigned char* errText;

    VectorArgs(int32_t* c, uint32_t* i, unsigned char* t, void* async)
        : errCode(c ? c : &code), errIndex(i ? i : &index), errText(TextOr(t, text)) {
        *errCode = 0;
        *errIndex = 0;
        // Cleared through void** so that one constructor serves any pointer slot; null means there
        // is none.
        if (async)
            *static_cast<void**>(async) = nullptr;
    }
};

}  // namespace

VIServerHandlers const& DefaultVIServerHandlers() {
    // Built on the first call, so the initializer of gHandlers can use it during static
    // initialization.
    static VIServerHandlers const handlers{AppGetAttribute, AppSetAttribute, AppDoMethodImplementation,
                                           VIGetAttribute,  VISetAttribute,  VIDoMethod};
    return handlers;
}

VIServerHandlers& GetVIServerHandlers() {
    return gHandlers;
}

void FreeParamData(ZBObjParamRec* params, int32_t from, int32_t n) {
    // Touches only records that carry their own type, since no class is known here to look one up.
    // A negative from counts as 0.
    for (int32_t i = std::max(from, 0); params && i < n; ++i)
        if (params[i].type)
            ResetGet(params[i], *static_cast<TDR const*>(params[i].type));
}

void PrependNameLine(unsigned char* errText, unsigned char const* format, unsigned char const* name) {
    // Without a format there is nothing to add, and the existing text is left alone.
    if (!errText || !format || !format[0])
        return;
    static unsigned char const kNoName[] = {0};
    unsigned char line[kTextSize] = {};
    PPrintfp(line, format, name ? name : kNoName);
    if (!line[0])
        return;
    // Composed in a second buffer because errText is itself an input of the formatting and would
    // otherwise be overwritten while it is read.
    unsigned char composed[kTextSize] = {};
    if (errText[0]) {
        // The leading byte is the length of the format: two for each %p and one for each newline
        // make 6. It has to change together with the text. The result is the name line, a blank
        // line, then the earlier text.
        static unsigned char const kJoin[] = "\x06%p\n\n%p";
        PPrintfp(composed, kJoin, line, errText);
    } else {
        // With no earlier text the line stands alone, without a trailing blank line.
        CopyPStr(composed, line);
    }
    CopyPStr(errText, composed);
}

void AddErrNameLine(unsigned char* errText, bool isMethod, unsigned char const* name) {
    RsrcFile_t* const file = AppResFile();
    unsigned char format[kTextSize] = {};
    if (!errText || !file ||
        RGetIndString(file, format, kVIServerErrorList, isMethod ? kMethNameLine : kPropNameLine) != mgNoErr)
        return;
    PrependNameLine(errText, format, name);
}

// The return value speaks only for the vector as a whole. Once the entries are being run the
// function returns 0, and the failure of an entry shows in errCode and errIndex alone, so callers
// have to look at both.
MgErr VIAttrVectorInternal(ThisApp* app, VIRef* ref, uint32_t n, ZBObjParamRec* params,
                           PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex,
                           unsigned char* errText, PropAsyncRefBase**, DSHeader* callerDS) {
    VectorArgs args(errCode, errIndex, errText, nullptr);
    // Tested before the VI is touched, so a refused remote call needs no cleanup.
    if (RemoteRefused(app, options, &ContextConfig::viPropertiesEnabled)) {
        Forbidden(__LINE__,
                  "ThisApp::VIAttrVectorInternal : A remote app tried to get and/or set VI properties (which is "
                  "forbidden)!!");
        return kDispRemoteRefusedErr;
    }
    VirtualInstrument* const vi = ref ? ref->vi : nullptr;
    if (!vi)
        return kDispBadVIRefErr;
    TakeCurRef(vi, ref->cookie, __LINE__, kDPrintf, "VIAttrVectorInternal");
    uint32_t const savedCallFlag = MarkServerCall(ref, vi);
    int32_t const classId = VIClassOf(ref);
    VICallState st;
    VectorOutputs out{args.errCode, args.errIndex, args.errText};
    RunVector(classId, n, params, options, out, [&](ZBObjParamRec const& p, unsigned char* text) -> MgErr {
        uint64_t const flags = PropFlags(classId, p);
        // Gets and the sets marked as running unreserved skip the reservation. If it fails under
        // the continue policy, such entries still run while the other sets report the stored
        // error.
        if (!IsGet(p) && !(flags & kZBDescRunsUnreserved)) {
            // the first such set decides for all of them
            if (!st.editChecked) {
                st.editChecked = true;
                st.editResult = EditReservation(ref, vi, (flags & kZBDescWhileVIFlag) != 0, st);
            }
            if (st.editResult)
                return st.editResult;
        }
        if (MgErr err = VIMemberChecks(ref, vi, flags, options, text))
            return err;
        // The handler gets the last selector of a path, whereas the flags above came from the
        // whole path.
        auto const selector = static_cast<uint32_t>(SelectorOf(p));
        return IsGet(p) ? gHandlers.viGet(ref, selector, p.data, text)
                        : gHandlers.viSet(ref, selector, p.data, text, callerDS);
    });
    // Gives back only a reservation that this call took and that still stands at 1. One that was
    // there before is left to its holder.
    if (st.askedEdit && ref->reservation == 1)
        ViroSetRefReservation(ref, 0);
    RestoreVI(vi, savedCallFlag, st);
    return mgNoErr;
}

MgErr AppAttrVectorInternal(ThisApp* app, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                            int32_t* errCode, uint32_t* errIndex, unsigned char* errText, PropAsyncRefBase**) {
    // The outputs are cleared before the remote check, so even a refused call leaves code 0 and
    // index 0 beside the returned error.
    VectorArgs args(errCode, errIndex, errText, nullptr);
    if (RemoteRefused(app, options, &ContextConfig::appPropertiesEnabled)) {
        Forbidden(__LINE__,
                  "ThisApp::AppAttrVectorInternal : A remote app tried to get or set an app property (which is "
                  "forbidden)!!");
        return kDispRemoteRefusedErr;
    }
    VectorOutputs out{args.errCode, args.errIndex, args.errText};
    RunVector(kAppClassId, n, params, options, out, [&](ZBObjParamRec const& p, unsigned char* text) -> MgErr {
        // Checked for each entry, so a remote vector can mix allowed and refused properties and
        // still have the allowed ones run under the continue policy.
        if (IsRemote(options) && PropHas(kAppClassId, p, kZBDescNotRemote))
            return kDispRemoteRefusedErr;
        auto const selector = static_cast<uint32_t>(SelectorOf(p));
        return IsGet(p) ? gHandlers.appGet(app, selector, p.data, text) : gHandlers.appSet(app, selector, p.data, text);
    });
    return mgNoErr;
}

MgErr VIDoMethodInternal(ThisApp* app, VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params,
                         PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                         VIRefMethPB* pb) {
    VirtualInstrument* const vi = ref ? ref->vi : nullptr;
    if (!vi)
        return kDispBadVIRefErr;
    int32_t const classId = VIClassOf(ref);
    uint64_t const flags = MethFlags(classId, selector);
    // For the refusals before the method has run: its outputs go back to defaults, so the caller
    // does not read whatever they held.
    auto const refuse = [&](MgErr err) {
        FreeMethOutputs(classId, selector, params, n);
        return err;
    };
    // Method 1003 answers to the switch for VI calls and the other methods to the one for VI
    // properties, so a context can permit the one without the other.
    bool const switchOff = selector == kRunMethod
                               ? RemoteRefused(app, options, &ContextConfig::viCallsEnabled)
                               : RemoteRefused(app, options, &ContextConfig::viPropertiesEnabled);
    if (IsRemote(options) && (switchOff || (flags & kZBDescNotRemote))) {
        Forbidden(__LINE__, "ThisApp::VIDoMethodInternal: A remote app tried to do a forbidden call!!");
        return refuse(kDispRemoteRefusedErr);
    }
    VICallState st;
    bool const opens = std::find(std::begin(kOpenMethods), std::end(kOpenMethods), selector) != std::end(kOpenMethods);
    if (!opens && !(flags & kZBDescRunsUnreserved))
        if (MgErr err = EditReservation(ref, vi, (flags & kZBDescWhileVIFlag) != 0, st)) {
            // RestoreVI is not reached on this path, so the busy flag that the rule may have
            // cleared is set again here.
            if (st.clearedBusy)
                vi->SetVIFlags(vi->GetVIFlags() | kVIBusyFlag);
            return refuse(err);
        }
    if (MgErr err = VIMemberChecks(ref, vi, flags, options, errText)) {
        if (st.clearedBusy)
            vi->SetVIFlags(vi->GetVIFlags() | kVIBusyFlag);
        return refuse(err);
    }
    uint32_t const savedCallFlag = MarkServerCall(ref, vi);
    TakeCurRef(vi, ref->cookie, __LINE__, kDWarnInternal, "VIDoMethodInternal");
    // Read before the call, because the record itself may be gone afterwards and only the cookie
    // can then be looked up.
    VIReference_t const cookie = ref->cookie;
    MgErr const result = gHandlers.viMethod(ref, selector, n, params, options, errText, async, pb);
    // the method may have closed the reference
    VIRef* const now = ResolveVIRef(cookie);
    // Decides whether the VI pointer may still be used. If the reference survives, it must still
    // point to the same VI; if it is gone, the VI has to pass a validity test of its own.
    // Otherwise the flags are left alone, since writing them could touch a VI that no longer
    // exists.
    bool touchVI = true;
    if (now) {
        if (st.askedEdit && now->reservation == 1)
            ViroSetRefReservation(now, 0);
        touchVI = now->vi == vi;
    } else {
        touchVI = IsValidVI(vi) != 0;
    }
    if (touchVI)
        RestoreVI(vi, savedCallFlag, st);
    // A method still in progress has yet to fill its outputs, so they are not reset here.
    if (result != mgNoErr && result != kAsyncInProgress)
        FreeMethOutputs(classId, selector, params, n);
    return result;
}

MgErr AppDoMethodInternal(ThisApp* app, int32_t selector, int32_t n, ZBObjParamRec* params,
                          PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                          void const* conn) {
    // The internal debug commands answer to their own switch and the access list only.
    bool const refusedBySelector = selector == kAppInternalCmdMethod
                                       ? !AppInternalCmdAdmitted(app, options, static_cast<Connection const*>(conn))
                                       : MethTestFlags(kAppClassId, selector, 0, kZBDescNotRemote);
    if (IsRemote(options) && (RemoteRefused(app, options, &ContextConfig::appPropertiesEnabled) || refusedBySelector)) {
        Forbidden(__LINE__,
                  "ThisApp::AppDoMethodInternal : A remote app tried to do an app method (which is forbidden!!)");
        FreeMethOutputs(kAppClassId, selector, params, n);
        return kDispRemoteRefusedErr;
    }
    MgErr const result = gHandlers.appMethod(app, selector, n, params, options, errText, async,
                                                static_cast<Connection const*>(conn));
    if (result != mgNoErr)
        FreeMethOutputs(kAppClassId, selector, params, n);
    return result;
}

MgErr VIRefAttrVector(VIReference_t ref, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                      int32_t* errCode, uint32_t* errIndex, unsigned char* errText, PropAsyncRefBase** async,
                      DSHeader* callerDS) {
    VectorArgs args(errCode, errIndex, errText, async);
    VIRef* const record = ResolveVIRef(ref);
    if (!record || (record->flags & kViroMarked) || !record->owner)
        return kDispBadVIRefErr;
    MgErr const err = record->owner->VIAttrVector(record, n, params, options, args.errCode, args.errIndex,
                                                  args.errText, async, callerDS);
    // An error returned here concerns the whole vector, so all gets are reset. Failures of single
    // entries were already dealt with where the entries ran, and a queued vector keeps its records
    // for later.
    if (err != mgNoErr && err != kAsyncInProgress)
        for (uint32_t i = 0; params && i < n; ++i)
            ResetGet(params[i], PropType(VIClassOf(record), params[i]));
    return err;
}

MgErr AppRefAttrVector(ZBAppReference_t app, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                       int32_t* errCode, uint32_t* errIndex, unsigned char* errText, PropAsyncRefBase** async) {
    VectorArgs args(errCode, errIndex, errText, async);
    // An application reference that does not resolve ends the call with the code, index and text
    // already cleared.
    AppRefCore* const owner = ResolveZBAppRef(app);
    if (!owner)
        return kDispBadAppRefErr;
    MgErr const err =
        owner->AppAttrVector(&app, n, params, options, args.errCode, args.errIndex, args.errText, async);
    if (err != mgNoErr && err != kAsyncInProgress)
        for (uint32_t i = 0; params && i < n; ++i)
            ResetGet(params[i], PropType(kAppClassId, params[i]));
    return err;
}

MgErr VIRefDoMethod(VIReference_t ref, int32_t selector, int32_t n, ZBObjParamRec* params,
                    PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async, VIRefMethPB* pb) {
    unsigned char local[kTextSize];
    unsigned char* const text = TextOr(errText, local);
    if (async)
        *async = nullptr;
    VIRef* const record = ResolveVIRef(ref);
    // The mark is tested as well as the lookup, since a marked record can still be found by its
    // cookie.
    if (!record || (record->flags & kViroMarked) || !record->owner)
        return kDispBadVIRefErr;
    int32_t const classId = VIClassOf(record);
    MgErr const err = record->owner->VIDoMethod(record, selector, n, params, options, text, async, pb);
    // Leaves a pending call alone: when a queued method finishes, its reference does the reset and
    // adds the name line itself.
    if (err != mgNoErr && err != kAsyncInProgress) {
        FreeMethOutputs(classId, selector, params, n);
        AddErrNameLine(text, true, nullptr);
    }
    return err;
}

MgErr AppRefDoMethod(ZBAppReference_t app, int32_t selector, int32_t n, ZBObjParamRec* params,
                     PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                     void const* conn) {
    unsigned char local[kTextSize];
    unsigned char* const text = TextOr(errText, local);
    if (async)
        *async = nullptr;
    AppRefCore* const owner = ResolveZBAppRef(app);
    if (!owner)
        return kDispBadAppRefErr;
    MgErr const err = owner->AppDoMethod(&app, selector, n, params, options, text, async, conn);
    // Same rule as for VIs, with the types taken from the application's method table.
    if (err != mgNoErr && err != kAsyncInProgress) {
        FreeMethOutputs(kAppClassId, selector, params, n);
        AddErrNameLine(text, true, nullptr);
    }
    return err;
}

namespace {

// Wraps a single value as a vector of one, so it goes through the same checks as a longer one. run
// supplies the reference and the call.
template <class RunVectorFn>
MgErr OneAttr(int32_t classId, uint32_t selector, void* data, bool isGet, RunVectorFn run) {
    TDR const type = GetPropTD(classId, static_cast<int32_t>(selector), nullptr);
    ZBObjParamRec p;
    p.flags = isGet ? ZBObjParamRec::kGet : 0;
    p.sel.selector = static_cast<int32_t>(selector);
    // Points at the local type, which is valid only until this function returns; the record must
    // not be kept beyond run.
    p.type = const_cast<TDR*>(&type);
    p.data = data;
    int32_t code = 0;
    uint32_t index = 0;
    MgErr const err = run(&p, &code, &index);
    // Folds the two ways a vector reports errors into one: the vector's own error wins, and
    // otherwise the entry's code is the result. With err 0 and code 1028 the caller gets 1028.
    MgErr const result = err ? err : code;
    if (result && result != kAsyncInProgress)
        ResetGet(p, type);
    return result;
}

}  // namespace

MgErr VIRefOneAttr(VIReference_t ref, uint32_t selector, void* data, bool isGet, PropMethOptions const& options,
                   unsigned char* errText) {
    // The lookup serves only to choose the class for the type. A reference that does not resolve
    // falls back to the VI class here, and VIRefAttrVector then reports it as bad.
    VIRef const* const record = ResolveVIRef(ref);
    int32_t const classId = record ? VIClassOf(record) : kVIClassId;
    return OneAttr(classId, selector, data, isGet, [&](ZBObjParamRec* p, int32_t* code, uint32_t* index) {
        // No slot for an asynchronous reference is given, so a serialized property asked for
        // inside another serialized call fails with 42 and is not queued. That fits the record,
        // which lives on the stack.
        return VIRefAttrVector(ref, 1, p, options, code, index, errText, nullptr, nullptr);
    });
}

MgErr AppRefOneAttr(ZBAppReference_t app, uint32_t selector, void* data, bool isGet,
                    PropMethOptions const& options, unsigned char* errText) {
    return OneAttr(kAppClassId, selector, data, isGet, [&](ZBObjParamRec* p, int32_t* code, uint32_t* index) {
        // Passes no slot either, with the same consequence for a nested call.
        return AppRefAttrVector(app, 1, p, options, code, index, errText, nullptr);
    });
}

uint64_t ParamDescriptorFlags(int32_t classId, ZBObjParamRec const& param) {
    ZBPropInfo const* const info = FindPropInfoByClassId(classId, ListOf(param) ? 0 : param.sel.selector, ListOf(param));
    // All bits set means a test for a single flag succeeds on an unknown property. Callers that
    // must tell it apart compare with the full 64-bit value.
    if (!info || info->typeIndex < 0)  // none, or a hole of the table
        return ~uint64_t{0};
    return (static_cast<uint64_t>(info->flagsHi) << 32) | info->flagsLo;
}

char const* MethodNameText(int32_t) {
    return "unknown method selector";
}

// Connects the owner's four operations to the guarded functions above. A call that reaches the
// hooks before this has run does not get to them, so it belongs in start-up.
void InstallVIServerDispatch() {
    ThisAppHooks& hooks = GetThisAppHooks();
    hooks.viAttrVector.store(ThisAppVIAttrVector);
    hooks.appAttrVector.store(ThisAppAppAttrVector);
    hooks.viDoMethod.store(ThisAppVIDoMethod);
    hooks.appDoMethod.store(ThisAppAppDoMethod);
}
