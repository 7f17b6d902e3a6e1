/*
 * Defers closing and purging of VIs to procedures that the execution system runs later. Protected
 * is the shared path for posts that carry a VI: it takes a purge protection, then posts. The
 * procedures here give that protection back before they close or purge, so each successful post
 * must lead to exactly one run. Purging the test set carries no VI and needs no protection.
 */
#include "linker/vilife/VIPostedOps.h"

#include "exec/sched/ExecMessages.h"
#include "exec/sched/ExecPosting.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/vilife/VIPurge.h"

namespace {

constexpr int32_t kMsgCloseOrPurgeVI = 23;
constexpr int32_t kCallLevel = 1;

VirtualInstrument* VIOf(intptr_t arg) {
    return reinterpret_cast<VirtualInstrument*>(arg);
}

MgErr Post(WPostedProc proc, VirtualInstrument* vi, intptr_t a1) {
    return ExecPostUserProc(proc, 0, kAnyLoop, reinterpret_cast<intptr_t>(vi), a1, 0, 0, kCallLevel, nullptr);
}

// The protection goes back when the posting fails: nothing will run.
MgErr Protected(VirtualInstrument* vi, MgErr (*post)(VirtualInstrument*, intptr_t), intptr_t a1) {
    if (!vi)
        return mgArgErr;
    // Taken before the post, because the procedure may run on the other thread before post even
    // returns.
    SetPurgeability(vi, 0);
    MgErr const err = post(vi, a1);
    if (err != mgNoErr)
        SetPurgeability(vi, 1);
    return err;
}

}  // namespace

int32_t PurgeTestSetProc(intptr_t, intptr_t, intptr_t, intptr_t) {
    PurgeTestSet(nullptr);
    return 0;
}

int32_t CloseVINoisilyProc(intptr_t vi, intptr_t purgeInstead, intptr_t, intptr_t) {
    // Given back first: still held, it would count against the VI when the purge asks whether it
    // is purgeable.
    SetPurgeability(VIOf(vi), 1);
    // If a close operation is already running, the work joins it and started stays false, so the
    // outer operation is not finished early.
    bool const started = !LinkObj::CloseOpInProgress() && LinkObj::StartCloseOp(1, 0, 0) == mgNoErr;
    if (purgeInstead)
        PurgeVI(VIOf(vi), 0, 0);
    else
        CloseVI(VIOf(vi));
    if (started)
        LinkObj::FinishCloseOp(0);
    return 0;
}

int32_t VirtualInstrumentPurgeProc(intptr_t vi, intptr_t, intptr_t, intptr_t) {
    SetPurgeability(VIOf(vi), 1);
    PurgeVI(VIOf(vi), 0, 1);
    return 0;
}

MgErr PostPurgeTestSet() {
    return ExecPostUserProc(PurgeTestSetProc, 0, kAnyLoop, 0, 0, 0, 0, kCallLevel, nullptr);
}

MgErr PostCloseVI(VirtualInstrument* vi, int32_t purgeInstead) {
    // The lambda captures nothing, which lets it convert to the plain function pointer Protected
    // takes; the argument has to travel through a1.
    return Protected(
        vi, [](VirtualInstrument* v, intptr_t a1) { return Post(CloseVINoisilyProc, v, a1); }, purgeInstead);
}

MgErr PostPurgeVI(VirtualInstrument* vi) {
    return Protected(
        vi, [](VirtualInstrument* v, intptr_t) { return Post(VirtualInstrumentPurgeProc, v, 0); }, 0);
}

MgErr PostVIMessage23(VirtualInstrument* vi, int32_t arg) {
    return Protected(
        vi,
        [](VirtualInstrument* v, intptr_t a1) {
            return PostExecMessage(kMsgCloseOrPurgeVI, reinterpret_cast<intptr_t>(v), a1);
        },
        arg);
}
