/*
 * Dispatches a VI method call in two stages. VIDoMethod looks the selector up in a table built at
 * compile time, which settles the fixed answers at once; only selectors marked Handler go on to
 * RunHandler, which calls the run, abort, save, control-value, remote-panel or tag code.
 * Parameters are read through Param and ParamOr, so an absent record and a record without data are
 * treated the same.
 */
#include "server/vis/vi/VIMethods.h"

#include "context/app/TargetRefRequests.h"
#include "context/app/VIImages.h"
#include "manager/report/DebugStream.h"
#include "server/base/VIClassDescriptors.h"
#include "server/vis/app/AppMethodParams.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/values/SelectorAnswers.h"
#include "server/vis/vi/VIAbortMethod.h"
#include "server/vis/vi/VIControlValues.h"
#include "server/vis/vi/VIRemotePanelMethods.h"
#include "server/vis/vi/VIRunMethod.h"
#include "server/vis/vi/VITagTables.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/VIMethods";
// These two stand in for P3 and P4 when the caller gives no data for them.
constexpr uint32_t kSaveDefaultSystem = 14;
constexpr uint32_t kSaveDefaultProcessor = 2;

enum class Answer : uint8_t { NotAvailable, BadSelector, Done, NotSupported, NotDrawable, Handler };

using AnswerRow = SelectorRow<Answer>;

constexpr AnswerRow kRows[] = {
    {Answer::BadSelector, {1013, 1014, 1015, 1017, 1030, 1078, 1085, 1088, 1104}},
    {Answer::Done, {1042, 1083, 1084}},
    {Answer::NotSupported, {1005, 1019, 1086, 1102}},
    // the drawing layer reports the panel as not drawable here
    {Answer::NotDrawable, {1016, 1059, 1062, 1068}},
    {Answer::Handler,
     {1003, 1004, 1009, 1010, 1012, 1020, 1021, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039, 1041, 1045,
      1050, 1051, 1052, 1053, 1057, 1063, 1072, 1073, 1076, 1077}},
};

// A selector that stands in no row answers NotAvailable, so a new method needs a row here before
// its case in RunHandler can be reached.
constexpr auto kAnswers = BuildSelectorAnswers<kVIMethCount>(kRows, kVIMethBase, Answer::NotAvailable);

// Indices count from the return value at 0, and n is the number of records: with n = 3, index 2 is
// the last that can have data.
void* Param(int32_t n, ZBObjParamRec* params, int32_t i) {
    return i < n && params ? params[i].data : nullptr;
}

template <class T>
T ParamOr(int32_t n, ZBObjParamRec* params, int32_t i, T absent) {
    // The datum is read as a T without a check, so T must match the width of what the caller
    // stored.
    void* const data = Param(n, params, i);
    return data ? *static_cast<T*>(data) : absent;
}

// 1050: P1 the saved VI, P2 the options, P3 and P4 the target's system and
// processor codes. A deployment record is not built: freeing one closes
// every VI of its context, here the target application's, so P5 takes no
// part in the save.
MgErr SaveVIToBuffer(VIRef* ref, int32_t n, ZBObjParamRec* params) {
    // Without a place for the result nothing is saved, and the call still succeeds.
    auto* const out = static_cast<LStrHandle*>(Param(n, params, 1));
    if (!out)
        return mgNoErr;
    uint32_t const code = GetTargetCodeID(ParamOr<uint32_t>(n, params, 3, kSaveDefaultSystem),
                                          ParamOr<uint32_t>(n, params, 4, kSaveDefaultProcessor));
    // A zero code means that no target matches the system and processor pair.
    if (!code)
        return mgArgErr;
    return SaveVIToBufferForTarget(ref->vi, out, static_cast<int32_t>(ParamOr<uint32_t>(n, params, 2, 0)), code,
                                   nullptr);
}

// Each case deals with a null ref itself: some return kViroBadRefErr, the control-value methods
// get the null ref passed on, and the tag methods get a null VI.
MgErr RunHandler(VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params, unsigned char* errText,
                 MethAsyncRef** async) {
    switch (selector) {
        case 1003: return ref ? RunVIMethod(ref, n, params, errText, async) : kViroBadRefErr;
        case 1004: return ref ? AbortVIMethod(ref) : kViroBadRefErr;
        case 1050: return ref ? SaveVIToBuffer(ref, n, params) : kViroBadRefErr;
        case 1072: case 1073:
            return ref ? VIRemotePanelMethod(ref->vi, selector, AppMethodParams(n, params)) : kViroBadRefErr;
        case 1009: case 1010: case 1020: case 1051: case 1052: case 1053:
            return VIControlValueMethod(ref, selector, n, params, errText);
        // The answer is fixed at 2 and 0 and does not depend on the VI; each part is stored only
        // where the caller gave a place for it.
        case 1021:
            if (int32_t* const state = static_cast<int32_t*>(Param(n, params, 0)))
                *state = 2;
            if (uint8_t* const b = static_cast<uint8_t*>(Param(n, params, 1)))
                *b = 0;
            return mgNoErr;
        case 1032: return mgArgErr;  // the window layer opens nothing here
        case 1033: case 1034: case 1035: case 1036: case 1037: case 1038: case 1039:
            return VITagMethod(ref ? ref->vi : nullptr, selector, n, params);
        // Handler selectors without a case above, such as 1012 or 1057, end here.
        default: return mgNotSupported;  // served by a subsystem not built here yet
    }
}

}  // namespace

MgErr VIDoMethod(VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params, PropMethOptions const&,
                 unsigned char* errText, MethAsyncRef** async, VIRefMethPB*) {
    // The range test must come before the table lookup, since the selector less kVIMethBase is
    // used as an index.
    if (selector < kVIMethBase || selector >= kVIMethBase + kVIMethCount) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "VIDoMethod: bad selector: " << static_cast<long>(selector);
        return kVIMethBadSelectorErr;
    }
    switch (kAnswers[selector - kVIMethBase]) {
        case Answer::NotAvailable: return kAppPropNotAvailableErr;
        case Answer::BadSelector:
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "VIDoMethod: bad selector: " << static_cast<long>(selector);
            return kVIMethBadSelectorErr;
        case Answer::Done: return mgNoErr;
        case Answer::NotSupported: return mgNotSupported;
        case Answer::NotDrawable: return 1000;
        case Answer::Handler: break;
    }
    return RunHandler(ref, selector, n, params, errText, async);
}
