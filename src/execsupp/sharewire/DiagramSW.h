// One data connection of a running VI: the library's connection (through the
// base class), the buffer of received values, the current value and the
// state of the operation in progress. The library's callbacks and the
// time-out drive the state machine; a waiting node is parked on the object
// and woken, after the lock is released, when its operation completes.
#pragma once

#include <cstdint>

#include "data/variant/ZbVariant.h"
#include "execsupp/sharewire/DiagramSWParamBlock.h"
#include "execsupp/sharewire/SharewireBaseClass.h"
#include "execsupp/sharewire/SharewireBuffers.h"
#include "manager/report/HookCensus.h"
#include "manager/report/LStr.h"

// The primitive in progress.
enum SWActivity : int32_t { kSWNoActivity = 0, kSWReading = 1, kSWWriting = 2, kSWOpening = 3, kSWClosing = 4 };

// What the object waits for.
enum SWWaitingFor : int32_t {
    kSWWaitingForNothing = 0,
    kSWWaitingForConnecting = 1,
    kSWWaitingForConnection = 2,
    kSWWaitingForNewData = 3,
    kSWWaitingForDisconnection = 4,
    kSWWaitingForWriteAck = 5,
    kSWWaitingForWriteBegin = 6,
    kSWWaitingForWriteEnd = 7
};

// The pending code of a parked node.
inline constexpr MgErr kSWPending = 55;
// A connection that did not come up in time; a failed or closed one.
inline constexpr MgErr kSWConnectTimedOut = 56;
inline constexpr MgErr kSWConnectionFailed = 66;
// The longest wait for 'write begin', milliseconds.
inline constexpr int32_t kSWWriteBeginCap = 10000;

class DiagramSW : public SharewireBaseClass {
public:
    DiagramSW();
    ~DiagramSW() override;

    // Registers the object in the refnum jar, registers DiagramSWCleanup
    // with the refnum for the calling VI and makes its buffer; under the lock.
    MgErr Initialize(int32_t accessMode);
    // The objects alive in the process.
    static int32_t LiveCount();

    HRESULT OnDataUpdated(void* context, IFlexData const* value) override;
    HRESULT OnStatusUpdated(void* context, YKSWStatus status, HRESULT error, IQLStr const* message) override;
    // The transition function: entered with the lock held and the object
    // registered; releases the lock before it returns.
    virtual void OnStatusUpdated2(void* context, YKSWStatus status, HRESULT error, char const* message,
                                  std::size_t length);

    // Parks the block and arms its time-out (none for t of 0 or less): 55,
    // or 2 when an allocation failed. Under the lock.
    MgErr ScheduleOccurrence(int32_t timeout, DiagramSWParamBlock* pb);
    // Cancels the handler, then frees the occurrence and the cookie.
    void CancelOccurrence(DiagramSWParamBlock* pb);
    void ReleaseOccurrence(DiagramSWParamBlock* pb);
    // Delivers the next value to a read node; whether it was fresh. Under the lock.
    bool UpdateDataOutputTerminal(bool timedOut, DiagramSWParamBlock* pb);
    void UpdateAttributeOutputs(DiagramSWParamBlock* pb) const;

    // The time-out handler, with the object's time-out cookie.
    static void OccCallback(MagicCookie_t cookie);
    // Posted to the user-interface thread, each with a refnum.
    static void HandleStartConnect(MagicCookie_t refnum);
    static void HandleStartDisconnect(MagicCookie_t refnum);
    static void HandleReleaseRefNum(MagicCookie_t refnum);
    static void HandleReleaseAndWakeup(MagicCookie_t refnum, DiagramSWParamBlock* pb, int32_t timedOut);
    static void HandleWriteAndWakeup(MagicCookie_t refnum);
    // Post the procedures above to the user-interface thread.
    static void PostStartConnect(MagicCookie_t refnum);
    static void PostStartDisconnect(MagicCookie_t refnum);
    static void PostReleaseRefNum(MagicCookie_t refnum);

    // The calling VI stopped: the connection is marked cleaned up and released
    // on the user-interface thread.
    static MgErr DiagramSWCleanup(uint32_t refnum);

    // Writes flag > 0 into the timed-out output, then puts the node back on its run queue.
    static void WakeupNode(int32_t timedOut, DiagramSWParamBlock* pb);

    // The fields the primitives and the procedures share, under the lock.
    int32_t m_activity = kSWNoActivity;
    int32_t m_cleanedUp = 0;
    int32_t m_setFlexDataDone = 0;
    int32_t m_writeTimedOut = 0;
    int32_t m_noBlocking = 0;
    int32_t m_hasData = 0;
    LStrHandle m_url = nullptr;
    int32_t m_accessMode = 0;
    ZbVariant m_value;
    MagicCookie_t m_refnum = 0;
    int32_t m_waitingFor = kSWWaitingForNothing;
    HRESULT m_deferredResult = S_OK;
    DiagramSWParamBlock* m_pb = nullptr;
    MagicCookie_t m_occCookie = 0;
    LStrHandle m_actualURL = nullptr;
    SharewireBuffer* m_buffer = nullptr;
    uint32_t m_writeId = 0;

private:
    struct Wake {
        DiagramSWParamBlock* pb = nullptr;
        int32_t timedOut = 0;
        bool due = false;
    };
    // The parked block completes with the library result: taken off, the
    // activity and the wait end, woken after the lock goes.
    Wake Complete(HRESULT error, int32_t timedOut);
    Wake CancelAndComplete(HRESULT error, int32_t timedOut);
    void PostRelease(int32_t timedOut);
    Wake WhileConnecting(YKSWStatus status, HRESULT error);
    Wake WhileWaitingForData(YKSWStatus status, HRESULT error);
    // The write's wait ends: a node whose SetFlexData returned is woken, else
    // the write step finishes it (with the result when one is given).
    Wake EndWriteWait(HRESULT error, bool done, HRESULT const* result);
    Wake WhileWriting(YKSWStatus status, HRESULT error, char const* message, std::size_t length);
    Wake OnTimeout();
    // The parked block is let go without a wake-up (its occurrence freed),
    // with the library result when one is given.
    void Detach(HRESULT const* error);
    // The buffer takes the value; the read waiting for it is completed.
    DiagramSWParamBlock* TakeNewData(YKSWStatus status, IFlexData const* value);
};

// The write step of the write primitive, run by HandleWriteAndWakeup with the
// parked block; installed by the primitives.
struct DiagramSWHooks {
    HookSlot<MgErr (*)(DiagramSW* object, DiagramSWParamBlock* pb)> doWrite{"DiagramSWHooks.doWrite"};
};

extern DiagramSWHooks gDiagramSWHooks;
