// A front-panel message in the write queue: a copy of its description,
// allocated from the class pool.
#pragma once

#include <cstdint>

#include "server/net/ConnElmPool.h"
#include "server/net/ConnWriteQueElm.h"
#include "server/net/FPMsgInfo.h"

class FPConnWriteQueElm final : public ConnWriteQueElm {
public:
    FPConnWriteQueElm();
    explicit FPConnWriteQueElm(FPMsgInfo const& msg);
    ~FPConnWriteQueElm() override;

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    // Finishes and deletes a pending front-panel reference that a dropped
    // message still carried (the front-panel protocol installs it).
    using PendingRefProc = void (*)(uintptr_t ref);
    static void SetPendingRefProc(PendingRefProc proc);

    static MgErr InitPool();
    static void UnInitPool();
    static int32_t NumElems();
    static int32_t NumObjs();

    int32_t NeedToCheckDuplicate() override;
    int32_t IsDuplicate(ConnWriteQueElm* newElm, int32_t* replace) override;
    void DeleteSelf() override { delete this; }
    int32_t ForChannel(int32_t channel) override;
    int32_t CurrentOpCode() override { return static_cast<int32_t>(m_msg.opCode); }
    uint32_t VIRef(int32_t useServerRef) override { return useServerRef ? m_msg.viRefS : m_msg.viRefC; }

    FPMsgInfo& Msg() { return m_msg; }

private:
    FPMsgInfo m_msg;
};

inline constexpr int32_t kFPConnWriteQueElmBlock = 600;
using FPConnWriteQueElmPool = ConnElmPool<sizeof(FPConnWriteQueElm), alignof(FPConnWriteQueElm), kFPConnWriteQueElmBlock>;
