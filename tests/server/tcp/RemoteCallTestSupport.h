// A call through a proxy callee that stands for a VI of another engine: the
// callee with the given pane, a local VI reference owned by the proxy and
// paired with the remote one, a parameter table over int32 slots, and a run
// queue of its own on which the callee's element comes back when the call
// ends, with the engine's hooks of remote calls and their resets. The
// reference goes (telling the server) with the harness.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/RunQueue.h"
#include "manager/app/ZBCodeABI.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/client/ProxyCalleeReset.h"
#include "server/tcp/client/RemoteVICall.h"
#include "server/vis/refs/PxCallee.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIServerHooks.h"
#include "vi/LinkIdentity.h"
#include "vi/VirtualInstrument.h"

inline constexpr int32_t kCallSlots = 4;
// The states of the callee's call record.
inline constexpr int32_t kCallWaiting = 4;
inline constexpr int32_t kCallEnded = 3;

class RemoteCallHarness {
public:
    // wired[i]: the caller wires connector i; keep: a second, unpaired
    // reference keeps the callee while the connection's end lets the
    // paired one go.
    RemoteCallHarness(ZBContext* context, ZBAppReference_t app, ProxyApp* proxy, TDR const& pane, uint32_t remote,
                      std::initializer_list<bool> wired, bool keep = true) {
        GetVIServerHooks().startRemoteVICall.store(TSStartRemoteVICall);
        GetVIServerHooks().pxCalleeSendReset.store(TSPxCalleeSendReset);
        EXPECT_EQ(InitPrEQ(&m_queue, 30), mgNoErr);
        m_context.tag = kExecContextTag;
        m_context.runQueue = &m_queue;
        EXPECT_EQ(FindOrCreatePxCallee(LinkIdentity(reinterpret_cast<unsigned char const*>("\x0B" "remote.vi@x"),
                                                    context, nullptr, LinkIdentity::kArchiveUnknown),
                                       pane, &callee),
                  mgNoErr);
        if (!callee)
            return;
        EXPECT_EQ(NewVIRef(callee, app, &ref, 0), mgNoErr);
        if (!ref)
            return;
        cookie = ref->cookie;
        ++proxy->m_viroRefCount;
        if (keep) {
            EXPECT_EQ(NewVIRef(callee, app, &m_keeper, 0), mgNoErr);
            ++proxy->m_viroRefCount;
        }
        if (remote && proxy->m_connInfo) {
            EXPECT_EQ(proxy->m_connInfo->refPairs.vis.AddPair(cookie, remote), mgNoErr);
        }
        h = callee->GetDataBlock()->Header();
        call = PxCalleeCallOf(h);
        table = reinterpret_cast<ParamTable*>(m_tableBytes);
        std::memset(m_tableBytes, 0, sizeof m_tableBytes);
        table->tag = kParamTableTag;
        int32_t i = 0;
        for (bool w : wired) {
            TableTerminal(table, i)->value = &values[i];
            TableTerminal(table, i)->flags = w ? 4u : kTermUnwired | 4u;
            ++i;
        }
        h->paramTable = table;
    }
    ~RemoteCallHarness() {
        if (h)
            h->paramTable = nullptr;
        if (cookie && IsLiveVIRef(cookie)) {
            EXPECT_EQ(VIRefRelease(cookie), mgNoErr);
        }
        if (m_keeper) {
            EXPECT_EQ(VIRefRelease(m_keeper->cookie), mgNoErr);
        }
        DisposePrEQ(&m_queue);
    }
    bool Ready() const { return call != nullptr; }
    // Runs the callee's element as its call begins: true when the call
    // waits for its answer, false when it ended at once.
    bool Start() {
        call->viRef = cookie;
        call->error = 0;
        QElement* const e = &h->viEntry.element;
        e->owner = &m_context;
        e->runStage = kPxCallReady;
        PxCalleeRunProc(h, e);
        return call->state == kCallWaiting;
    }
    // The callee's element came back on its run queue; it then ends the
    // call as the execution system would run it.
    bool Resumed() {
        QElement* const e = &h->viEntry.element;
        if (DeqExecQ(&m_queue, 0, &m_context) != e)
            return false;
        e->owner = &m_context;
        PxCalleeRunProc(h, e);
        return call->state == kCallEnded;
    }
    std::string Source() const {
        return std::string(reinterpret_cast<char const*>(call->source + 1), call->source[0]);
    }

    VirtualInstrument* callee = nullptr;
    VIRef* ref = nullptr;
    VIReference_t cookie = 0;
    DSHeader* h = nullptr;
    PxCalleeCall* call = nullptr;
    ParamTable* table = nullptr;
    int32_t values[kCallSlots] = {};

private:
    VIRef* m_keeper = nullptr;
    alignas(ParamTable) unsigned char m_tableBytes[ParamTableSize(kCallSlots)] = {};
    PrEQ m_queue{};
    ExecContext m_context{};
};
