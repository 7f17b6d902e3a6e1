/*
 * Carries out what follows a top-level run: ending it or starting the next one, reporting an error
 * stop, and shrinking the data space on request. FinishTopLevelRun reads the abort flag once and
 * picks one of three ways from it and the VI's type and mode. State and abort of the queue
 * elements are changed under the data space's rights hold, and an element is queued again only as
 * the last step, since another thread may then take it.
 */
#include "exec/kernel/TopLevelRun.h"

#include <string>

#include "context/app/ZBContext.h"
#include "context/dirchain/ShellServices.h"
#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/code/DSReservation.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/kernel/ExecContextCommands.h"
#include "exec/sched/ExecPanelData.h"
#include "exec/sched/ExecRunServices.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VIExecState.h"
#include "exec/kernel/VIGoRights.h"
#include "exec/code/VIRunSteps.h"
#include "manager/report/DebugStream.h"
#include "manager/report/MGConfigSettings.h"
#include "manager/resfile/ResourceManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/TopLevelRun";
constexpr int32_t kInternalErrorList = 313;
constexpr int32_t kFormatEntry = 4, kPanelObjectEntry = 1, kNodeEntry = 2;
constexpr MgErr kSilentCode = 43;
constexpr int kAnxiousSetting = 39;
constexpr uint8_t kDeallocBit = 0x1, kDeallocWithPanelBit = 0x2;
// Record bytes of a DCO: a transfer is pending (1), read back after each run
// (3, bit 0x1), not written back to its object (22).
constexpr int kDCOBytePending = 1, kDCOByteReadBack = 3, kDCOByteNoWriteBack = 22;

// In read-back mode a record needs both the pending byte and bit 0x1 of its read-back byte. A
// pending record whose read-back byte is 2 is therefore passed over after a run, but read before a
// deallocation.
void ReadPendingTransfers(DSHeader* h, bool readBackOnly) {
    for (int32_t i = 0, n = DCOCount(h); i < n; ++i) {
        DCORecord* const r = DCOAt(h, i);
        if (!DCOByte(r, kDCOBytePending) || (readBackOnly && !(DCOByte(r, kDCOByteReadBack) & 0x1)))
            continue;
        ReadDCOTransferData(h, readBackOnly ? i : r->reserved0, DCOSlotValue(h, r), 0, nullptr, nullptr);
    }
}

// Without clearAbort the abort flag is left alone, so an abort that arrives after
// FinishTopLevelRun sampled it is not lost here.
void SetTopState(DSHeader* h, bool clearAbort) {
    DSRightsHold const lock(h);
    if (clearAbort)
        RelaxedStore(h->topElement.abort, uint8_t{0});
    RelaxedStore(h->topElement.state, uint8_t{0});
}

// A normal return leaves the element states to the hook; only an abort resets them here, for the
// top element and the VI entry alike, after the cleanup for an idle VI.
void FinishProxyCall(DataSpace* ds, bool aborted) {
    DSHeader* const h = ds->Header();
    CallRunHook(gExecRunHooks.finishProxyCall, ds, int32_t{aborted ? 1 : 0});
    if (!aborted)
        return;
    RunCleanupProcsForVIIdle(ds);
    DSRightsHold const lock(h);
    RelaxedStore(h->topElement.abort, uint8_t{0});
    RelaxedStore(h->topElement.state, uint8_t{0});
    RelaxedStore(h->viEntry.element.abort, uint8_t{0});
    RelaxedStore(h->viEntry.element.state, uint8_t{0});
}

// The state goes to 0 before the reservation is released, and the two notifying hooks come last,
// so that they find the run already ended.
void EndRun(DataSpace* ds, VirtualInstrument* vi, bool aborted) {
    DSHeader* const h = ds->Header();
    VIClearFreeRun(vi);
    if (aborted)
        RunCleanupProcsForVIIdle(ds);
    SetTopState(h, aborted);
    UnreserveAfterRun(ds);
    RunCleanupProcsForDS(ds);
    CallRunHook(gExecRunHooks.checkAnyVIRunning);
    CallRunHook(gExecRunHooks.sendVITreeState, vi);
}

void RunAgain(DataSpace* ds, VirtualInstrument* vi) {
    DSHeader* const h = ds->Header();
    if (IsRunnableVIType(ExecVIType(vi)))
        for (int32_t i = 0, n = DCOCount(h); i < n; ++i)
            if (!DCOByte(DCOAt(h, i), kDCOByteNoWriteBack))
                CallRunHook(gExecRunHooks.updateDCOFromDS, h, i);
    SetTopState(h, false);
    RunCleanupProcsForDS(ds);
    CallRunHook(gExecRunHooks.continuousRunRestart, ds);
    bool const clone = (ExecVIFlags3(vi) & kVIFlag3Clone) != 0;
    // The mark keeps the clone's source reserved across the restart.
    if (clone)
        h->topElement.mark = 1;
    // 0 drops the reservation and 1 takes it again; the order matters, as the next run needs it
    // held.
    DSReserveUnreserve(ds, 0);
    DSReserveUnreserve(ds, 1);
    if (clone)
        h->topElement.mark = 0;
    // Must stay last: it queues the element, and the new run may begin at once on another thread.
    PrepareTopElement(ds, ExecVIPriority(vi), true);
}

// Fills each "%s" of the format with the next text.
std::string Fill(unsigned char const* format, std::initializer_list<std::string> texts) {
    // The format is a Pascal string with its length in byte 0. "%s in %s" with "A" and "B" gives
    // "A in B"; a "%s" beyond the last text yields nothing, and a "%" before another character is
    // copied as it stands.
    std::string const f(reinterpret_cast<char const*>(format + 1), format[0]);
    std::string out;
    auto next = texts.begin();
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 's') {
            if (next != texts.end())
                out += *next++;
            ++i;
        } else {
            out += f[i];
        }
    }
    return out;
}

std::string NameOf(VirtualInstrument const* vi) {
    ConstPStr const name = ExecVIName(vi);
    return std::string(reinterpret_cast<char const*>(name + 1), name[0]);
}

// A missing file, a failed read and an empty entry all give an empty string, which the callers
// cannot tell apart.
std::string ListEntry(RsrcFile_t* file, int32_t index) {
    unsigned char text[256] = {};
    if (!file || RGetIndString(file, text, kInternalErrorList, index) != mgNoErr)
        return {};
    return std::string(reinterpret_cast<char const*>(text + 1), text[0]);
}

}  // namespace

void FinishTopLevelRun(DataSpace* ds) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    VirtualInstrument* const vi = ds ? ds->VI() : nullptr;
    if (!h)
        return;
    uint32_t const flags = ExecVIFlags4(vi);
    // Only the call that set the busy flag clears it, so a call that finds it set leaves it for
    // its owner.
    bool const markBusy = !(flags & kVIFlag4Busy);
    if (markBusy)
        ExecSetVIFlags4(vi, flags | kVIFlag4Busy);
    bool aborted;
    {
        DSRightsHold const lock(h);
        aborted = RelaxedLoad(h->topElement.abort) != 0;
    }
    if (ExecVIType(vi) == kPxCallerVIType) {
        FinishProxyCall(ds, aborted);
    } else {
        CallRunHook(gExecRunHooks.processUpdateQueue, ds);
        if (IsRunnableVIType(ExecVIType(vi)))
            ReadPendingTransfers(h, true);
        if (aborted || !VIRunsContinuously(vi))
            EndRun(ds, vi, aborted);
        else
            RunAgain(ds, vi);
    }
    if (markBusy)
        ExecSetVIFlags4(vi, ExecVIFlags4(vi) & ~kVIFlag4Busy);
}

void HandleTopLevelErrorStop(DataSpace* ds, VirtualInstrument* vi, int32_t node, MgErr code, uint32_t runCounter) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    // With a posted counter of 7 the message acts at 7 or 8 and is dropped at 9. At 8 it only
    // reports, since the reset is meant for the run that failed and not for a later one.
    if (!h || (h->runCounter != runCounter && h->runCounter != runCounter + 1))
        return;
    ReportInternalError(ds->VI(), ds, vi, node, code);
    if (h->runCounter == runCounter)
        ExecReset(ds, 0);
}

void ReportInternalError(VirtualInstrument* a, DataSpace*, VirtualInstrument* b, int32_t node, MgErr code) {
    if (ExecVIType(a) == kPxCallerVIType || code == mgNoErr || code == kSilentCode)
        return;
    RsrcFile_t* const file = ShellAppResFile();
    std::string const format = ListEntry(file, kFormatEntry);
    std::string text;
    if (format.empty()) {
        text = NameOf(a);
    } else {
        // The length fits its byte, and the text fits the buffer, because ListEntry takes at most
        // 255 characters.
        unsigned char pformat[256] = {static_cast<unsigned char>(format.size())};
        format.copy(reinterpret_cast<char*>(pformat + 1), format.size());
        // The third text is empty on purpose of the call, so a third "%s" in the format simply
        // disappears.
        text = Fill(pformat, {NameOf(a), ListEntry(file, node < 0 ? kPanelObjectEntry : kNodeEntry), std::string(),
                              NameOf(b)});
    }
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Internal error " << code << " occurred. " << text.c_str();
}

void AnxiousDeallocation(DataSpace* ds, QElement* element) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return;
    VirtualInstrument* const vi = ds->VI();
    // Bit 0x1 asks for the reading in any case, bit 0x2 only while there is a front panel: options
    // of 2 without a panel read nothing.
    if ((h->panelOptions & kDeallocBit) || ((h->panelOptions & kDeallocWithPanelBit) && h->frontPanel))
        ReadPendingTransfers(h, false);
    if ((h->deallocWanted & kDeallocBit) || gMGConfigSettings[kAnxiousSetting]) {
        int32_t const freed = AskRunHook(gExecRunHooks.shrinkDCOData, int32_t{0}, ds) + ShrinkDataSpace(ds, 0);
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "Anxious deallocation recovered " << freed << " bytes.";
        RelaxedStore(h->panelTestPending, 1);
        // Clears just the request bit; other bits of the byte survive.
        h->deallocWanted = static_cast<uint8_t>(h->deallocWanted & ~kDeallocBit);
    }
    ZBContext* const context = ExecVIContext(vi);
    if ((context && context->IsRemoteExecution()) || !element)
        return;
    ExecContext* const owner = RelaxedLoad(element->owner);
    if (owner && owner->runQueue)
        EnQProtected(owner->runQueue, element);
}

// Only records the request; AnxiousDeallocation later tests the first of the two bytes and does
// the work.
extern "C" void FlagAnxiousDeallocVarProc(DSHeader* ds) {
    if (!ds)
        return;
    ds->deallocWanted = static_cast<uint8_t>(ds->deallocWanted | kDeallocBit);
    ds->panelService = static_cast<uint8_t>(ds->panelService | kDeallocBit);
}
