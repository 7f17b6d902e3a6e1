// One-call VI runs: the VI opened by path or given by reference, reserved,
// its terminals filled by name with conversion, called on the calling
// thread, and its outputs copied back into the caller's variables. A path
// or a reference whose front panel must be loaded first ends with 53 on
// this target, which loads no front panels.
#include <optional>

#include "context/app/ThisApp.h"
#include "context/app/ZBContext.h"
#include "context/target/ContextLink.h"
#include "data/core/CopyData.h"
#include "data/variant/ZbVariant.h"
#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/entry/VIEntryPoint.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "server/cintf/CallInstrParams.h"
#include "server/cintf/ProxyRootLoop.h"
#include "server/cintf/ZBCInterface.h"
#include "server/vis/dispatch/VIServerDispatch.h"
#include "server/vis/headless/HeadlessStubs.h"
#include "server/vis/refs/ProxyCallerAsyncRef.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "server/vis/refs/VIRefReservation.h"
#include "context/app/TargetRefRequests.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "server/cintf/CallInstrument";
// Given when the call itself returned no error but the VI was ended by a stop or a reset.
constexpr MgErr kAbortedErr = 1039;
// Read and written through VIRefOneAttr, whose fourth argument is true to read and false to write;
// a call needs the value 2.
constexpr uint32_t kReservationProperty = 504;
// The VI's connector pane as a variant's type.
constexpr uint32_t kConPaneTypeProperty = 637;
constexpr uint16_t kOutputEntry = 0x100;
// The same bit as ZB_VIPARAM_NOT_SUPPLIED in the C interface, so the two must change together.
constexpr uint32_t kNotSupplied = 0x80000000u;

PropMethOptions LocalCaller() {
    return PropMethOptions(PropMethOptions::kLocalCaller);
}

// The terminal a record names, or -1 (reported).
int32_t FindTerminal(ConnectorPane const& pane, CallInstrParam const& p) {
    // The direction must agree with the record in both lookups, so an input and an output that
    // share a name are told apart. With names, the first terminal that matches wins.
    int32_t const count = pane.Count();
    bool const output = p.IsOutput();
    if (p.flags & CallInstrParam::kByIndex) {
        if (p.index >= 0 && p.index < count && ((pane.Flags(p.index) & kOutputEntry) != 0) == output)
            return p.index;
    } else {
        auto const* const name = reinterpret_cast<unsigned char const*>(p.name.data());
        for (int32_t t = 0; t < count; ++t) {
            TDR const type = pane.Type(t);
            // A terminal without a name compares as an empty Pascal string, whose length byte is
            // 0, so a record with an empty name can find it.
            unsigned char const empty[1] = {0};
            ConstPStr const termName = type.GetName() ? type.GetName() : empty;
            if (PStrCmp(name, termName) == 0 && ((pane.Flags(t) & kOutputEntry) != 0) == output)
                return t;
        }
    }
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
        << "Call Instrument: Param " << DbgFmtPStr(reinterpret_cast<unsigned char const*>(p.name.data()))
        << " not found";
    return -1;
}

// param points into the caller's list, so that list must stay unchanged until the outputs are
// copied; Run keeps it alive for the whole call.
struct OutputSlot {
    CallInstrParam const* param;
    int32_t terminal;
};

// The connector pane of the reference's VI, read as a property.
MgErr ReadPane(uint32_t vi, TDR* pane) {
    ZbVariant* value = nullptr;
    MgErr const err = VIRefOneAttr(vi, kConPaneTypeProperty, &value, true, LocalCaller(), nullptr);
    ZbVariantPtr const holder(value);
    if (err)
        return err;
    *pane = value ? value->GetType() : TDR();
    return pane->IsFunction() ? mgNoErr : mgArgErr;
}

// Needs the reservation to be 2 already; CallInstrumentReservedStep sees to that for the starts
// that go through it. Inputs are converted into the parameter table, the VI runs, and only a run
// without error has its outputs converted back, so a failed or aborted run leaves the caller's
// output variables unwritten by this step.
MgErr CallInstrumentCore(uint32_t vi, int32_t mode, int32_t rootLoop, CallInstrParamList const& list) {
    int32_t reservation = 0;
    if (MgErr err = VIRefOneAttr(vi, kReservationProperty, &reservation, true, LocalCaller(), nullptr))
        return err;
    if (reservation != 2)
        return mgArgErr;
    TDR paneType;
    if (MgErr err = ReadPane(vi, &paneType))
        return err;
    void* tableWord = nullptr;
    DSHeader* ds = nullptr;
    if (MgErr err = VIRefGetVIParamTable(vi, &tableWord, &ds, 0))
        return err;
    auto* const table = static_cast<ParamTable*>(tableWord);
    ConnectorPane const pane(paneType);
    if (!table || !ds)
        return mgArgErr;
    // Every terminal starts as not supplied, and the records then clear the mark on those they
    // name: with four terminals and records for 0 and 2, terminals 1 and 3 keep kNotSupplied. The
    // table comes from the reference and is not made here, so marks of an earlier call could
    // otherwise remain.
    for (int32_t t = 0; t < pane.Count(); ++t)
        table->terminal[t].flags = kNotSupplied;
    std::vector<OutputSlot> outputs;
    for (CallInstrParam const& p : list) {
        int32_t const t = FindTerminal(pane, p);
        if (t < 0)
            return mgArgErr;
        // An output is only noted here, since its value exists after the run. An input with null
        // data copies nothing, yet its flag is still cleared, so it counts as supplied with
        // whatever the table holds.
        if (p.IsOutput()) {
            outputs.push_back({&p, t});
        } else if (p.data) {
            if (MgErr err = CopyDataConvertTDR(p.type, pane.Type(t), p.data, table->terminal[t].value, 0))
                return err;
        }
        table->terminal[t].flags = 0;
    }
    if (MgErr err = BuildCallParamTable(table->terminal, paneType))
        return err;
    std::optional<ProxyRootLoop> loop;
    if (CurrentECIsUISystem() && rootLoop)
        loop.emplace(false);
    ProxyCallerAsyncRef* const async = PxCallerAsyncRefOf(DataSpaceOf(ds));
    // Set first so that the end read after the call belongs to this run and not to an earlier one.
    // Without an async record, end stays kNNIdle and no abort is reported.
    if (async)
        async->lastEnd.store(kNNIdle);
    MgErr err = ExecEntryPointCall(ds, nullptr, mode);
    int32_t const end = async ? async->lastEnd.load() : kNNIdle;
    // An error from the call itself is kept; the abort code only takes the place of success.
    if (!err && (end == kVIRefDoneErrorStop || end == kVIRefDoneReset))
        err = kAbortedErr;
    // Puts the event loop's state back before the error return and before the outputs are copied.
    loop.reset();
    if (err)
        return err;
    // A failed conversion does not end the loop: if the second of three outputs cannot be
    // converted, the first and third are still copied and the result is mgArgErr.
    for (OutputSlot const& o : outputs)
        if (o.param->data &&
            CopyDataConvertTDR(pane.Type(o.terminal), o.param->type, table->terminal[o.terminal].value, o.param->data, 0))
            err = mgArgErr;
    return err;
}

// The reservation set to calls for the core, then put back.
MgErr CallInstrumentReservedStep(uint32_t vi, CallInstrParamList const& list, int32_t mode, int32_t rootLoop) {
    int32_t before = 0;
    if (MgErr err = VIRefOneAttr(vi, kReservationProperty, &before, true, LocalCaller(), nullptr))
        return err;
    int32_t forCalls = 2;
    if (MgErr err = VIRefOneAttr(vi, kReservationProperty, &forCalls, false, LocalCaller(), nullptr))
        return err;
    MgErr const err = CallInstrumentCore(vi, mode, rootLoop, list);
    // Starts as before, so a read that fails and leaves now alone causes no write. The old value
    // is written back only when it differs, for example 2 now against 0 before. The caller gets
    // the core's result, whatever these two steps return.
    int32_t now = before;
    VIRefOneAttr(vi, kReservationProperty, &now, true, LocalCaller(), nullptr);
    if (now != before)
        VIRefOneAttr(vi, kReservationProperty, &before, false, LocalCaller(), nullptr);
    return err;
}

// The panel is loaded before the reservation is touched, so a load error ends the call with the
// reservation not yet changed.
MgErr CallInstrumentOnRef(uint32_t vi, int32_t mode, int32_t rootLoop, CallInstrParamList const& list) {
    VIRef const* const ref = ResolveVIRef(vi);
    if (!ref || !ref->vi)
        return mgArgErr;
    if (MgErr err = LoadVIFrontPanel(ref->vi))
        return err;
    return CallInstrumentReservedStep(vi, list, mode, rootLoop);
}

MgErr CallInstrumentOnPath(uint32_t app, Path_t** path, int32_t mode, int32_t rootLoop, CallInstrParamList const& list) {
    uint32_t vi = kNoRefCookie;
    MgErr err = VIRefOpenByPath(app, path, TDR(), kOpenTrustedLocal, nullptr, nullptr, &vi, nullptr, nullptr);
    if (!err)
        err = CallInstrumentOnRef(vi, mode, rootLoop, list);
    // The reference was opened here, so it is released here, also when the run failed.
    if (vi)
        VIRefRelease(vi);
    return err;
}

uint32_t MainApp() {
    return gEditorZBContext ? gEditorZBContext->App().SelfRef() : kUnknownAppRefCookie;
}

uint32_t GivenApp(ZBAppReference_t* app) {
    uint32_t const cookie = RefCookie(app);
    return cookie ? cookie : kUnknownAppRefCookie;
}

// The step a member runs once its list is read.
enum class Start { kPath, kRef, kReserved, kReservedRef };

// The members fill this by position, so the field order matters: Call{Start::kPath, MainApp(),
// path, kNoRefCookie, 0} sets mode to 0 and leaves rootLoop at 1.
struct Call {
    Start start;
    uint32_t app = kNoRefCookie;
    Path_t** path = nullptr;
    uint32_t vi = kNoRefCookie;
    int32_t mode = 1;
    int32_t rootLoop = 1;
};

MgErr Run(Call const& c, int32_t nIn, int32_t nOut, va_list* args, TripletTypes types) {
    CallInstrParamList list;
    // The whole argument list is read before a VI is opened or reserved, so a bad triplet ends the
    // call with no reservation or opened reference to undo.
    if (MgErr err = ParseCallInstrumentArgs(nIn, nOut, args, types, &list))
        return err;
    switch (c.start) {
        case Start::kPath: return CallInstrumentOnPath(c.app, c.path, c.mode, c.rootLoop, list);
        case Start::kRef: return CallInstrumentOnRef(c.vi, c.mode, c.rootLoop, list);
        case Start::kReserved: return CallInstrumentReservedStep(c.vi, list, c.mode, c.rootLoop);
        case Start::kReservedRef: return CallInstrumentCore(c.vi, c.mode, c.rootLoop, list);
    }
    return mgArgErr;
}

}  // namespace

// The members differ in what they start from, the form of the triplets'
// types, the call mode and whether a call from the user-interface execution
// system runs as at the loop's root.
#define ZB_CALL_INSTRUMENT(call, last, types)                   \
    va_list args;                                               \
    va_start(args, last);                                       \
    MgErr const err = Run(call, nIn, nOut, &args, types);       \
    va_end(args);                                               \
    return err

extern "C" {

MgErr CallInstrument(Path_t** path, int, int nIn, int nOut, ...) {
    ZB_CALL_INSTRUMENT((Call{Start::kPath, MainApp(), path}), nOut, TripletTypes::kFlat);
}

// The only member that lets its caller choose rootLoop; the others keep the default of 1.
MgErr CallInstrumentOpt(Path_t** path, int, int rootLoop, int nIn, int nOut, ...) {
    ZB_CALL_INSTRUMENT((Call{Start::kPath, MainApp(), path, kNoRefCookie, 1, rootLoop}), nOut, TripletTypes::kBuiltIn);
}

MgErr CallInstrumentByPath(Path_t** path, int, int nIn, int nOut, ...) {
    ZB_CALL_INSTRUMENT((Call{Start::kPath, MainApp(), path}), nOut, TripletTypes::kBuiltIn);
}

MgErr CallInstrumentEx(ZBAppReference_t* app, Path_t** path, int, int nIn, int nOut, ...) {
    ZB_CALL_INSTRUMENT((Call{Start::kPath, GivenApp(app), path}), nOut, TripletTypes::kBuiltIn);
}

MgErr CallInstrumentByRef(VIReference_t* vi, int, int nIn, int nOut, ...) {
    ZB_CALL_INSTRUMENT((Call{Start::kRef, kNoRefCookie, nullptr, RefCookie(vi)}), nOut, TripletTypes::kBuiltIn);
}

MgErr CallInstrumentByPathMode0(Path_t** path, int, int nIn, int nOut, ...) {
    ZB_CALL_INSTRUMENT((Call{Start::kPath, MainApp(), path, kNoRefCookie, 0}), nOut, TripletTypes::kBuiltIn);
}

MgErr CallInstrumentExMode0(ZBAppReference_t* app, Path_t** path, int, int nIn, int nOut, ...) {
    ZB_CALL_INSTRUMENT((Call{Start::kPath, GivenApp(app), path, kNoRefCookie, 0}), nOut, TripletTypes::kBuiltIn);
}

MgErr CallInstrumentByRefMode0(VIReference_t* vi, int, int nIn, int nOut, ...) {
    ZB_CALL_INSTRUMENT((Call{Start::kRef, kNoRefCookie, nullptr, RefCookie(vi), 0}), nOut, TripletTypes::kBuiltIn);
}

MgErr CallInstrumentReserved(VIReference_t* vi, int nIn, int nOut, ...) {
    ZB_CALL_INSTRUMENT((Call{Start::kReserved, kNoRefCookie, nullptr, RefCookie(vi)}), nOut, TripletTypes::kBuiltIn);
}

// Goes straight to the core, which neither sets nor restores the reservation: the VI must already
// be reserved with the value 2, and another value gives mgArgErr.
MgErr CallInstrumentReservedRef(VIReference_t* vi, int mode, int nIn, int nOut, ...) {
    ZB_CALL_INSTRUMENT((Call{Start::kReservedRef, kNoRefCookie, nullptr, RefCookie(vi), mode}), nOut,
                       TripletTypes::kBuiltIn);
}

MgErr CallInstrumentWithFlatTypesByRef(VIReference_t* vi, int mode, int nIn, int nOut, ...) {
    ZB_CALL_INSTRUMENT((Call{Start::kReservedRef, kNoRefCookie, nullptr, RefCookie(vi), mode}), nOut,
                       TripletTypes::kFlat);
}

}  // extern "C"

#undef ZB_CALL_INSTRUMENT
