/*
 * Holds one front-panel message while it waits, releases what it still owns when it goes, and
 * tells which queued messages repeat one another. The op-code decides all of this: tables name the
 * parameter words that hold blocks, handles or pending references. The constructor copies the
 * record word for word, so those pointers pass to the element. Code that takes one over must clear
 * its word through Msg(), or the destructor releases it as well.
 */
#include "server/net/FPConnWriteQueElm.h"

#include <atomic>
#include <iterator>

#include "manager/report/DebugStream.h"
#include "server/base/AsyncRef.h"
#include "server/net/QueuedStorage.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/ConnWriteQueue";

enum : uint32_t {
    kFPClientDCOUpdate = 7,
    kFPClientSignalFPActivity = 13,
    kFPServerDCOUpdate = 20,
    kFPServerVIState = 22,
    kFPServerDDOPropOrMethCall = 23,
    kFPServerObjectData = 27,
    kFPServerCloseSubVI = 37,
    kFPServerOpenSubVI = 42,
    kFPServerOneButtonAlert = 43,
    kFPServerTwoButtonAlert = 44,
    kFPServerDialogOpen = 45,
    kFPServerDialogEnable = 47,
    kFPServerDialogOpenEx = 48,
    kFPServerDialogUpdate = 49,
    kFPServerDbgOpenSubVIPanel = 90,
    kFPServerObjectDataEx = 119,
};

// Each row is op-code, parameter word and kind. An op-code missing here has its words treated as
// plain numbers, so a message that carries new storage needs a row.
constexpr QueuedStorage kOwned[] = {
    {kFPServerDDOPropOrMethCall, 1, QueuedStorageKind::kPtr}, {kFPServerObjectData, 3, QueuedStorageKind::kPtr},
    {kFPServerDialogOpen, 4, QueuedStorageKind::kHandle},     {kFPServerDialogOpenEx, 3, QueuedStorageKind::kHandle},
    {kFPServerDialogUpdate, 2, QueuedStorageKind::kHandle},   {kFPServerObjectDataEx, 2, QueuedStorageKind::kPtr},
    {kFPServerOneButtonAlert, 4, QueuedStorageKind::kHandle}, {kFPServerTwoButtonAlert, 4, QueuedStorageKind::kHandle},
};

// The words of pending front-panel references a message carries until its
// packet is built, which hands them to the connection's list and clears
// them; a message dropped before that finishes them without an answer.
struct PendingRefWord {
    uint32_t opCode;
    int32_t word;
};
constexpr PendingRefWord kPendingRefs[] = {
    {kFPServerCloseSubVI, 0},     {kFPServerOpenSubVI, 0},         {kFPServerOneButtonAlert, 3},
    {kFPServerTwoButtonAlert, 3}, {kFPServerDialogOpen, 5},        {kFPServerDialogEnable, 1},
    {kFPServerDialogOpenEx, 4},   {kFPServerDialogUpdate, 3},      {kFPServerDbgOpenSubVIPanel, 0},
};

// Null until SetPendingRefProc runs. The release store and acquire load let a thread that sees the
// procedure also see what its installer wrote before.
std::atomic<FPConnWriteQueElm::PendingRefProc> gFinishPendingRef{nullptr};

void FinishPendingRefs(FPMsgInfo& msg) {
    for (PendingRefWord const& row : kPendingRefs)
        if (row.opCode == msg.opCode && msg.params[row.word]) {
            uintptr_t const ref = msg.params[row.word];
            // Cleared before the call, so the record no longer names the reference while it is
            // being finished.
            msg.params[row.word] = 0;
            if (auto const finish = gFinishPendingRef.load(std::memory_order_acquire))
                finish(ref);
        }
}

bool ChecksDuplicates(uint32_t op) {
    return op == kFPClientDCOUpdate || op == kFPServerDCOUpdate || op == kFPClientSignalFPActivity ||
           op == kFPServerVIState;
}

void ReportGrowth(int32_t numElems, int32_t numObjs) {
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "FPConnWriteQueElm::new: allocated a new buffer.  totSize= " << numElems << ", usedCnt= " << numObjs;
}

}  // namespace

FPConnWriteQueElm::FPConnWriteQueElm() : m_msg() {}

FPConnWriteQueElm::FPConnWriteQueElm(FPMsgInfo const& msg) : m_msg(msg) {}

FPConnWriteQueElm::~FPConnWriteQueElm() {
    // Runs before the record is reset, since the op-code selects the rows. A one-button alert, for
    // example, frees the handle in word 4 here and finishes the reference in word 3 next.
    FreeQueuedStorage(kOwned, static_cast<int32_t>(std::size(kOwned)), m_msg.opCode, m_msg.params);
    FinishPendingRefs(m_msg);
    uintptr_t& ref = m_msg.params[kFPCallAsyncRefWord];
    // Word 11 is an AsyncRef for this op-code only; in other messages it must not be read as a
    // pointer. The call is finished before its object is deleted.
    if (m_msg.opCode == kFPServerDDOPropOrMethCall && ref) {
        auto* const async = reinterpret_cast<AsyncRef*>(ref);
        async->Finish(0, nullptr, nullptr);
        delete async;
        ref = 0;
    }
    // A released record is left cleared, op-code -1.
    m_msg = FPMsgInfo();
    // This value matches no row of either table.
    m_msg.opCode = static_cast<uint32_t>(-1);
}

// The size can be ignored because the class is final: each object fits the pool's block exactly.
void* FPConnWriteQueElm::operator new(std::size_t) {
    return FPConnWriteQueElmPool::Allocate(ReportGrowth);
}

void FPConnWriteQueElm::operator delete(void* p) {
    FPConnWriteQueElmPool::Release(p);
}

void FPConnWriteQueElm::SetPendingRefProc(PendingRefProc proc) {
    gFinishPendingRef.store(proc, std::memory_order_release);
}

MgErr FPConnWriteQueElm::InitPool() {
    return FPConnWriteQueElmPool::InitPool();
}

void FPConnWriteQueElm::UnInitPool() {
    FPConnWriteQueElmPool::UnInitPool();
}

int32_t FPConnWriteQueElm::NumElems() {
    return FPConnWriteQueElmPool::NumElems();
}

int32_t FPConnWriteQueElm::NumObjs() {
    return FPConnWriteQueElmPool::NumObjs();
}

int32_t FPConnWriteQueElm::NeedToCheckDuplicate() {
    return ChecksDuplicates(m_msg.opCode) ? 1 : 0;
}

// Runs on the queued element with the new one as argument. Both must have the same op-code, one
// that ChecksDuplicates accepts, and the same server-side VI reference.
int32_t FPConnWriteQueElm::IsDuplicate(ConnWriteQueElm* newElm, int32_t* replace) {
    if (replace)
        *replace = 0;
    auto* const other = dynamic_cast<FPConnWriteQueElm*>(newElm);
    if (!other || other->m_msg.opCode != m_msg.opCode || !ChecksDuplicates(m_msg.opCode) ||
        other->m_msg.viRefS != m_msg.viRefS)
        return 0;
    // These two never report a match, so the new message is not refused as a duplicate; *replace
    // alone tells the caller that an older one for the same VI is waiting.
    if (m_msg.opCode == kFPClientSignalFPActivity || m_msg.opCode == kFPServerVIState) {
        if (replace)
            *replace = 1;
        return 0;
    }
    // Updates for one VI with params[0] 12 and 12 match, and the newer is redundant; 12 and 13 are
    // both kept.
    return other->m_msg.params[0] == m_msg.params[0] ? 1 : 0;
}

int32_t FPConnWriteQueElm::ForChannel(int32_t channel) {
    return m_msg.viRefC == static_cast<uint32_t>(channel) ? 1 : 0;
}
