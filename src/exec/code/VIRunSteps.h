// The steps that the stages of the run procedure share: entering the code,
// the copy-out pass, the restart step, the return from a call, the
// completion of a run and its end, with the lock and the messages they use.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"

struct RunArgs {
    DSHeader* h;  // the data space whose Run procedure runs
    QElement* e;  // the element dispatched
    int32_t stage;
};

// "dsRights" of the header from construction until Release or the end of
// the scope.
class DSRightsHold {
public:
    explicit DSRightsHold(DSHeader* h);
    ~DSRightsHold() { Release(); }
    DSRightsHold(DSRightsHold const&) = delete;
    DSRightsHold& operator=(DSRightsHold const&) = delete;
    void Release();

private:
    ThMutex m_mutex;
};

// Words of a waiting caller's completion record (header offset 216).
inline constexpr int kCompletionResult = 11;
inline constexpr int kCompletionSynchronous = 12;

// The element's call record: 32-bit words laid down by compiled code, found
// where a busy subroutine entry keeps its resume address; null for none.
int32_t const* CallRecordOf(QElement const* e);

// Marks the top element running, releases the lock and runs the code entry
// of target's table with target's header, the owning context's yield
// countdown and its current element; the code's result.
uintptr_t EnterCode(RunArgs const& r, DSHeader* target, DSRightsHold& lock);
// Marks the header's top element running and releases the lock.
void ReleaseRunning(DSHeader* h, DSRightsHold& lock);
// The code entry of target's table run as EnterCode runs it, without a lock.
uintptr_t RunCodeEntry(RunArgs const& r, DSHeader* target);

// The linked callee lh has a lock word where others have a waiting queue.
bool HasLinkedLockWord(DSHeader const* lh);
// Takes the lock word of the linked callee lh for h's top element; true
// when taken or when lh has none (a waiting queue serializes it instead).
bool TakeLinkedLock(DSHeader* h, DSHeader* lh);
// Gives the linked callee's lock word back when h's top element holds it.
void ReleaseLinkedLock(DSHeader* h);

// Stops the element's tracing and profiling and posts the message.
void PostFromRun(QElement* e, int32_t message, intptr_t a1, intptr_t a2 = 0, intptr_t a3 = 0, intptr_t a4 = 0,
                 intptr_t a5 = 0);
// Internal message 6 for the data space; 0.
uintptr_t FinishDataSpace(RunArgs const& r);
// ErrorStop of the header's own data space.
void RunErrorStop(DSHeader* h, int32_t node, MgErr err);
// The VI element stops in stage 16 with the error stop of DCO index.
void StopAtDCO(DSHeader* h, int32_t index, MgErr err);

uintptr_t CopyOutPass(RunArgs const& r, bool leaveOutList2);
uintptr_t RestartStep(RunArgs const& r);
uintptr_t CallReturnStep(RunArgs const& r, int32_t const* call);
uintptr_t ReturnAddressStep(RunArgs const& r, int32_t const* call);
uintptr_t Completion(RunArgs const& r);
uintptr_t EndStep(RunArgs const& r);
