// A host-target message in the write queue: a copy of its description,
// allocated from the class pool.
#pragma once

#include <cstdint>

#include "server/net/ConnElmPool.h"
#include "server/net/ConnWriteQueElm.h"
#include "server/net/MsgInfo.h"

// A write-queue element that holds its message description as a member, so the queue can handle it
// through the ConnWriteQueElm interface alone. DeleteSelf ends in the class's own operator delete,
// so an element has to come from new and must not be touched once DeleteSelf has returned.
class RTConnWriteQueElm final : public ConnWriteQueElm {
public:
    RTConnWriteQueElm();
    explicit RTConnWriteQueElm(MsgInfo const& msg);
    ~RTConnWriteQueElm() override;

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    static MgErr InitPool();
    static void UnInitPool();
    static int32_t NumElems();
    static int32_t NumObjs();

    int32_t NeedToCheckDuplicate() override;
    int32_t IsDuplicate(ConnWriteQueElm* newElm, int32_t* replace) override;
    void DeleteSelf() override { delete this; }
    int32_t ForChannel(int32_t channel) override;
    int32_t CurrentOpCode() override { return static_cast<int32_t>(m_msg.opCode); }

    MsgInfo& Msg() { return m_msg; }

private:
    MsgInfo m_msg;
};

// Size and alignment are taken from the class, so a new field changes the pool's type without an
// edit here.
inline constexpr int32_t kRTConnWriteQueElmBlock = 657;
using RTConnWriteQueElmPool = ConnElmPool<sizeof(RTConnWriteQueElm), alignof(RTConnWriteQueElm), kRTConnWriteQueElmBlock>;
