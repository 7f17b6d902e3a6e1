// A call through a proxy callee that stands for a VI of another engine, for
// the benchmarks: the callee with the given pane, a local VI reference
// owned by the proxy and paired with the remote one, a parameter table over
// int32 slots, and a run queue of its own on which the callee's element
// comes back when the call ends. The reference goes (telling the server)
// with the harness.
#pragma once

#include <cstring>

#include "BenchSupport.h"
#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/code/VICallProtocol.h"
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

class RemoteCallBenchHarness {
public:
    static constexpr int32_t kSlots = 4;
    // The states of the callee's call record.
    static constexpr int32_t kWaiting = 4;
    static constexpr int32_t kEnded = 3;

    // Every connector of the pane wired; remote: the server's reference.
    RemoteCallBenchHarness(ZBContext* context, ZBAppReference_t app, ProxyApp* proxy, TDR const& pane,
                           uint32_t remote, int32_t connectors) {
        GetVIServerHooks().startRemoteVICall.store(TSStartRemoteVICall);
        GetVIServerHooks().pxCalleeSendReset.store(TSPxCalleeSendReset);
        setUp.Note("InitPrEQ", InitPrEQ(&m_queue, 30));
        m_queueMade = !setUp.err;
        m_context.tag = kExecContextTag;
        m_context.runQueue = &m_queue;
        if (!setUp.err)
            setUp.Note("FindOrCreatePxCallee",
                       FindOrCreatePxCallee(LinkIdentity(reinterpret_cast<unsigned char const*>("\x0B" "remote.vi@x"),
                                                         context, nullptr, LinkIdentity::kArchiveUnknown),
                                            pane, &m_callee));
        VIRef* ref = nullptr;
        if (!setUp.err)
            setUp.Note("NewVIRef", NewVIRef(m_callee, app, &ref, 0));
        if (!ref)
            return;
        cookie = ref->cookie;
        ++proxy->m_viroRefCount;
        if (proxy->m_connInfo)
            setUp.Note("AddPair", proxy->m_connInfo->refPairs.vis.AddPair(cookie, remote));
        m_h = m_callee->GetDataBlock()->Header();
        call = PxCalleeCallOf(m_h);
        setUp.Note("PxCalleeCallOf", call ? 0 : 1);
        m_table = reinterpret_cast<ParamTable*>(m_tableBytes);
        m_table->tag = kParamTableTag;
        for (int32_t i = 0; i < connectors && i < kSlots; ++i) {
            TableTerminal(m_table, i)->value = &values[i];
            TableTerminal(m_table, i)->flags = 4u;
        }
        m_h->paramTable = m_table;
    }
    ~RemoteCallBenchHarness() {
        if (m_h)
            m_h->paramTable = nullptr;
        if (cookie && IsLiveVIRef(cookie))
            VIRefRelease(cookie);
        if (m_queueMade)
            DisposePrEQ(&m_queue);
    }
    RemoteCallBenchHarness(RemoteCallBenchHarness const&) = delete;
    RemoteCallBenchHarness& operator=(RemoteCallBenchHarness const&) = delete;

    // The caller enters the callee and runs its element as its call
    // begins: true when the call waits for its answer.
    bool Start() {
        call->viRef = cookie;
        call->error = 0;
        m_caller = QElement{};
        m_caller.owner = &m_context;
        m_caller.callSite = m_table;
        QElement* const e = &m_h->viEntry.element;
        if (VIEntrance(&m_caller, &m_h->viEntry) != 1)
            return false;
        e->owner = &m_context;
        e->runStage = kPxCallReady;
        PxCalleeRunProc(m_h, e);
        return call->state == kWaiting;
    }
    // The callee's element came back on its run queue; it then ends the
    // call as the execution system would run it: true when it ended and
    // its caller goes on.
    bool Resumed() {
        QElement* const e = &m_h->viEntry.element;
        if (DeqExecQ(&m_queue, 0, &m_context) != e)
            return false;
        e->owner = &m_context;
        PxCalleeRunProc(m_h, e);
        return call->state == kEnded && DeqExecQ(&m_queue, 0, &m_context) == &m_caller;
    }

    FirstErr setUp;
    VIReference_t cookie = 0;
    PxCalleeCall* call = nullptr;
    int32_t values[kSlots] = {};

private:
    VirtualInstrument* m_callee = nullptr;
    DSHeader* m_h = nullptr;
    alignas(ParamTable) unsigned char m_tableBytes[ParamTableSize(kSlots)] = {};
    ParamTable* m_table = nullptr;
    QElement m_caller{};
    PrEQ m_queue{};
    bool m_queueMade = false;
    ExecContext m_context{};
};
