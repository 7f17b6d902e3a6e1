/*
 * Turns VI state changes and clean-ups into messages for the host. kRows drives the state notices:
 * InstallRows registers one Sender instantiation per row, and each of them calls
 * RTSendVIStateNotice, which finds the row again to place the words and choose the sending
 * routine. The clean-up, strip chart and run notices bypass the table and call RTSendVIMessage
 * with fixed opcodes. InstallRTVINotices connects the table's senders and most of the other
 * routines to the hooks through which they are called.
 */
#include "server/remote/paneldata/RTVINotices.h"

#include <iterator>
#include <utility>

#include "context/execbehavior/RTOpCodes.h"
#include "editor/base/MainEventServices.h"
#include "exec/dataspace/CleanupVIServices.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/vihooks/VITestSet.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/paneldata/RTMultiDebugStep.h"
#include "server/remote/paneldata/RTVISenders.h"

namespace {

// Where a notice's words go among the message's parameter words.
enum class Words {
    none,
    setAndMask,  // 46: word 1 the set flag, word 2 the mask
    first,       // 1187: the old code
    third,       // 1104, 1167: the word as third parameter
    direction,   // 1165: whether the count goes up
};

// ofContext selects RTSendContextNotice, which sends without the VI's link object; the other rows
// go through RTSendVIMessage and need a channel.
struct NoticeRow {
    VINotice notice;
    Words words;
    bool ofContext = false;  // about the VI's context: no channel needed
};

// The table serves both installation and lookup. A notice without a row gets no sender here, and
// RTSendVIStateNotice answers it with mgArgErr. It must stay constexpr because each row's notice
// becomes a template argument.
constexpr NoticeRow kRows[] = {
    {VINotice::kRTSendVIState, Words::none},
    {VINotice::kRTSendSetOrClearVIFlags, Words::setAndMask},
    {VINotice::kRTSendVIIdle, Words::first},
    {VINotice::kNoticeDrawSetOrClearedSStep, Words::none},
    {VINotice::kNoticeDrawSetVIBad, Words::none},
    {VINotice::kNoticeDrawSetVIActive, Words::none},
    {VINotice::kNoticeIncDecReservedCount, Words::direction},
    {VINotice::kNoticeDrawReservedVI, Words::third},
    {VINotice::kNoticeDrawClearVIReserved, Words::none},
    {VINotice::kNoticeSetVIRunning, Words::none},
    {VINotice::kNoticeSetVISuspended, Words::none},
    {VINotice::kNoticeActiveFPWindowsNonModal, Words::third, true},
    {VINotice::kNoticeSetVIRetrying, Words::none},
    {VINotice::kNoticeSetVIResuming, Words::none},
    {VINotice::kNoticeDrawSetVIPaused, Words::none},
};

// Narrows to 32 bits and goes through unsigned, so that a negative word is not sign-extended in a
// wider uintptr_t: -1 becomes 0xFFFFFFFF.
uintptr_t Word(intptr_t w) {
    return static_cast<uint32_t>(static_cast<int32_t>(w));
}

// The live VI of a data-space header; null for none.
VirtualInstrument* VIOfHeader(DSHeader const* ds) {
    auto* const vi = ds ? static_cast<VirtualInstrument*>(ds->vi) : nullptr;
    return IsValidVI(vi) ? vi : nullptr;
}

// Null for a notice that has no row.
NoticeRow const* FindRow(VINotice notice) {
    for (NoticeRow const& row : kRows)
        if (row.notice == notice)
            return &row;
    return nullptr;
}

// The installed sender receives no notice argument, so the notice is fixed in the template
// parameter and each row needs an instantiation of its own.
template <VINotice N>
void Sender(VirtualInstrument* vi, intptr_t word1, intptr_t word2) {
    RTSendVIStateNotice(N, vi, word1, word2);
}

// The fold expands to one SetVINoticeSender call per index, in table order; index 0 installs
// Sender<VINotice::kRTSendVIState>.
template <size_t... I>
void InstallRows(std::index_sequence<I...>) {
    (SetVINoticeSender(kRows[I].notice, Sender<kRows[I].notice>), ...);
}

}  // namespace

MgErr RTSendVIStateNotice(VINotice notice, VirtualInstrument* vi, intptr_t word1, intptr_t word2) {
    NoticeRow const* const row = FindRow(notice);
    if (!vi || !row)
        return mgArgErr;
    auto const opCode = static_cast<uint32_t>(VINoticeOpCode(notice));
    // The lambda captures nothing, so it converts to the same function pointer type as
    // RTSendContextNotice. It passes false for panelOpenOnly: a state notice goes out whether or
    // not the host shows the panel.
    auto const send = row->ofContext ? RTSendContextNotice : [](VirtualInstrument* v, uint32_t op, RTParamWords p) {
        return RTSendVIMessage(v, op, p, false);
    };
    switch (row->words) {
        case Words::none:
            return send(vi, opCode, {});
        case Words::setAndMask:
            return send(vi, opCode, {{1, Word(word1)}, {2, Word(word2)}});
        case Words::first:
            return send(vi, opCode, {{1, Word(word1)}});
        case Words::third:
            return send(vi, opCode, {{3, Word(word1)}});
        case Words::direction:
            // Only the sign of the change is sent: word1 of 3 gives 1, while -1 and 0 both give 0.
            return send(vi, opCode, {{1, word1 > 0 ? 1u : 0u}});
    }
    return mgArgErr;
}

// A null data space becomes a null VI, which RTSendVIMessage refuses with mgArgErr; the result is
// dropped because the hook returns nothing.
void RTNoticeCallCleanupProcs(DataSpace* ds) {
    RTSendVIMessage(ds ? ds->VI() : nullptr, kOpCallCleanupProcs, {}, false);
}

void RTNoticeCallResetCleanupProcs(DataSpace* ds) {
    RTSendVIMessage(ds ? ds->VI() : nullptr, kOpCallResetCleanupProcs, {}, false);
}

MgErr RTNoticeInitDisposeStripChart(DSHeader* ds, int32_t dco, int32_t record, int32_t flag) {
    return RTSendVIMessage(ds ? static_cast<VirtualInstrument*>(ds->vi) : nullptr, kOpInitDisposeProtectedStripChartRec,
                           {{1, Word(dco)}, {2, Word(record)}, {3, Word(flag)}}, false);
}

// Nothing is sent unless the header names a valid VI. The two header addresses travel at full
// pointer width as identifiers for the host, and only the node index is narrowed by Word.
void RTSendVIRunNotice(DSHeader* ds, intptr_t callerDS, intptr_t callerNode) {
    VirtualInstrument* const vi = VIOfHeader(ds);
    if (!vi)
        return;
    auto* const caller = reinterpret_cast<DSHeader*>(callerDS);
    // A caller whose header has no valid VI is sent as 0, the same as no caller at all.
    uintptr_t const callerWord = VIOfHeader(caller) ? reinterpret_cast<uintptr_t>(caller) : 0;
    RTSendVIMessage(vi, kOpVIDebugInvalidateService,
                    {{1, reinterpret_cast<uintptr_t>(ds)}, {2, callerWord}, {3, Word(callerNode)}}, false);
}

void InstallRTVINotices() {
    // The sequence is sized from kRows, so a new row is installed without a change here.
    InstallRows(std::make_index_sequence<std::size(kRows)>());
    gCleanupVIHooks.notifyHostDSCleanup.store(RTNoticeCallCleanupProcs);
    gCleanupVIHooks.notifyHostVIIdleCleanup.store(RTNoticeCallResetCleanupProcs);
    GetMainEventServices().rtSendVIRunNotice = RTSendVIRunNotice;
    GetRTChannelHooks().sendMultiDebugStep = SendMultiDebugStep;
}
