/*
 * Holds one host-target message while it waits, frees the pointer block it owns when it goes, and
 * judges whether a newer message repeats it. Two tables keyed by op-code drive this: kOwned names
 * the word to free and kRules the equivalence test. The constructor copies the record as it is, so
 * a block in an owned word passes to the element. The destructor leaves context, linkObj and
 * tailData alone.
 */
#include "server/net/RTConnWriteQueElm.h"

#include <iterator>

#include "server/net/QueuedStorage.h"

namespace {

enum : uint32_t {
    kOpSetVIState = 27,
    kOpDrawReservedVI = 1104,
    kOpScheduleUpdateDCODisplay = 1114,
    kOpSetVIRunning = 1164,
    kOpDrawClearVIReserved = 1166,
    kOpAutoProbeVal = 1186,
    kOpDoDDOAttrCall = 1188,
    kOpFPDSStatusUpdate = 1211,
    kOpQUILLETStatusUpdate = 1220,
};

constexpr QueuedStorage kOwned[] = {
    {kOpDoDDOAttrCall, 2, QueuedStorageKind::kPtr},
    {kOpFPDSStatusUpdate, 4, QueuedStorageKind::kPtr},
    {kOpQUILLETStatusUpdate, 3, QueuedStorageKind::kPtr},
};

// How a queued message of the op-code meets an equivalent new one: the
// parameter word that must match too (0: none), and whether the test asks
// for replacement (then it never reports a match).
struct DuplicateRule {
    uint32_t opCode;
    int32_t param;
    bool replace;
};

// As 0 means no extra word, params[0] can't serve as a key here.
constexpr DuplicateRule kRules[] = {
    {kOpScheduleUpdateDCODisplay, 1, false}, {kOpAutoProbeVal, 1, false}, {kOpDrawClearVIReserved, 0, false},
    {kOpSetVIState, 0, true},                {kOpSetVIRunning, 0, true},  {kOpDrawReservedVI, 3, true},
};

// Null means that messages of this op-code may repeat freely in the queue.
DuplicateRule const* RuleFor(uint32_t opCode) {
    for (DuplicateRule const& rule : kRules)
        if (rule.opCode == opCode)
            return &rule;
    return nullptr;
}

}  // namespace

RTConnWriteQueElm::RTConnWriteQueElm() : m_msg() {}

RTConnWriteQueElm::RTConnWriteQueElm(MsgInfo const& msg) : m_msg(msg) {}

RTConnWriteQueElm::~RTConnWriteQueElm() {
    FreeQueuedStorage(kOwned, static_cast<int32_t>(std::size(kOwned)), m_msg.opCode, m_msg.params);
}

void* RTConnWriteQueElm::operator new(std::size_t) {
    return RTConnWriteQueElmPool::Allocate(nullptr);
}

void RTConnWriteQueElm::operator delete(void* p) {
    RTConnWriteQueElmPool::Release(p);
}

MgErr RTConnWriteQueElm::InitPool() {
    return RTConnWriteQueElmPool::InitPool();
}

void RTConnWriteQueElm::UnInitPool() {
    RTConnWriteQueElmPool::UnInitPool();
}

int32_t RTConnWriteQueElm::NumElems() {
    return RTConnWriteQueElmPool::NumElems();
}

int32_t RTConnWriteQueElm::NumObjs() {
    return RTConnWriteQueElmPool::NumObjs();
}

int32_t RTConnWriteQueElm::NeedToCheckDuplicate() {
    // Replacing rules count too, since only IsDuplicate can then set *replace.
    return RuleFor(m_msg.opCode) ? 1 : 0;
}

int32_t RTConnWriteQueElm::IsDuplicate(ConnWriteQueElm* newElm, int32_t* replace) {
    if (replace)
        *replace = 0;
    auto* const other = dynamic_cast<RTConnWriteQueElm*>(newElm);
    DuplicateRule const* const rule = RuleFor(m_msg.opCode);
    // Equal op-codes make the queued element's rule valid for both messages.
    if (!other || !rule || other->m_msg.opCode != m_msg.opCode)
        return 0;
    MsgInfo const& b = other->m_msg;
    // On the same two channels, kOpAutoProbeVal with params[1] 7 and 7 matches, while 7 and 8 does
    // not. kOpDrawClearVIReserved needs the channels alone.
    if (b.channelID != m_msg.channelID || b.hostChannelID != m_msg.hostChannelID ||
        (rule->param && b.params[rule->param] != m_msg.params[rule->param]))
        return 0;
    if (rule->replace) {
        if (replace)
            *replace = 1;
        // Still 0 when replace is null: a replacing rule never lets the new message be dropped as
        // a duplicate.
        return 0;
    }
    return 1;
}

int32_t RTConnWriteQueElm::ForChannel(int32_t channel) {
    // Compares channelID only; hostChannelID plays no part.
    return m_msg.channelID == static_cast<uint32_t>(channel) ? 1 : 0;
}
