// The event oracle as the started engine has it: initialised by the
// start-up, behind the notifier's send and the object managers' events.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/SandboxedEngine.h"
#include "exec/sync/EventOracle.h"
#include "exec/sync/MechOps.h"
#include "execsupp/events/EventOracle.h"
#include "manager/memory/MemoryManager.h"
#include "objmgr/core/ObjMgrServices.h"
#include "objmgr/generic/GenClassEvent.h"
#include "support/LiveHandles.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/refnum/TDOMIdHandles.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

// Checks that events raised in a started engine reach the queues of gEventOracle only where a
// matching registration exists, and pins the layout of the common event record. The fixture makes
// one queue per test; a test registers an event on it, raises that event through the notifier or
// the object manager services, then reads the queue back. The base SetUp has to run first, because
// the queue is created in an oracle that the engine's start-up initialises. Registrations and
// posted events are matched by source or kind, code and object reference, so these must agree
// between the calls.
class EventWiringTest : public SandboxedEngineTest {
protected:
    void SetUp() override {
        SandboxedEngineTest::SetUp();
        // The data space header goes in first, which makes the int32 the map's second entry;
        // NotifierObtain and Send pass 1 along with this map.
        m_map.AppendEntry(DSTMEntry(FromFlat(flat::Desc(0x60, flat::U32(kDataSpaceHeaderSize))), 0));
        m_map.AppendEntry(DSTMEntry(TDRInt32(), 0));
        ASSERT_EQ(gEventOracle.CreateQueueObject(&m_queue, 0, 0), mgNoErr) << "the start-up initialised the oracle";
    }
    void TearDown() override { EXPECT_EQ(gEventOracle.DestroyQueueObject(m_queue, 0), mgNoErr); }
    // The datum is the address of this call's own parameter, gone on return, so a queued event can
    // deliver the value later only from a copy.
    MgErr Send(MagicCookie_t notifier, int32_t value) { return NotifierSend(nullptr, notifier, &value, &m_map, 1); }

    DSTM m_map;
    int32_t m_queue = 0;
};

TEST_F(EventWiringTest, ANotifierSendCopiesItsDatumOnlyForARegisteredQueue) {
    MagicCookie_t notifier = 0;
    uint8_t created = 0;
    ASSERT_EQ(NotifierObtain(nullptr, nullptr, &m_map, 1, 1, &created, &notifier), mgNoErr);
    // Sent before any counting starts, so whatever a first send sets up stays out of the zero
    // expected below.
    ASSERT_EQ(Send(notifier, 1), mgNoErr);
    {
        LivePointers pointers;
        ASSERT_EQ(Send(notifier, 2), mgNoErr);
        EXPECT_EQ(pointers.Live(), 0) << "nobody registered: no copy";
    }
    EXPECT_EQ(gEventOracle.QueueLength(m_queue), 0);
    ASSERT_EQ(gEventOracle.RegisterEvent(m_queue, kNotifierEventSource, kNotifierEventCode, 0, 0, nullptr, 0,
                                         notifier, 0, TDR(), nullptr),
              mgNoErr);
    {
        LivePointers pointers;
        ASSERT_EQ(Send(notifier, 3), mgNoErr);
        EXPECT_EQ(pointers.Live(), 1) << "the queued event's copy";
    }
    uint32_t source = 0, ref = 0;
    EXPECT_EQ(gEventOracle.PeekFrontEvent(m_queue, &source, nullptr, nullptr, &ref), kNotifierEventCode);
    EXPECT_EQ(source, kNotifierEventSource);
    EXPECT_EQ(ref, notifier);
    auto const* record = static_cast<UserEventFiredD const*>(gEventOracle.GetFrontEventData(m_queue));
    ASSERT_NE(record, nullptr);
    int32_t value = 0;
    // Sends 1 and 2 came before the registration and left nothing queued, so the front event holds
    // 3.
    std::memcpy(&value, record->m_data, sizeof value);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(gEventOracle.DecrementHandlers(m_queue), 0);
    EXPECT_EQ(gEventOracle.UnregisterEvent(m_queue, kNotifierEventSource, kNotifierEventCode, 0, nullptr, 0,
                                           notifier),
              mgNoErr);
    EXPECT_EQ(NotifierRelease1(nullptr, notifier, 0, nullptr, &m_map, -1, nullptr), mgNoErr);
}

TEST_F(EventWiringTest, ObjectManagerEventsGoThroughTheOracle) {
    ObjMgrServices const& om = GetObjMgrServices();
    constexpr uint32_t kKind = 21, kCode = kNotifyEventBit | 5, kSession = 7;
    EXPECT_FALSE(om.eventRegistered(kKind, kCode, kSession));
    ASSERT_EQ(gEventOracle.RegisterEvent(m_queue, kKind, kCode, 0, 0, nullptr, 0, kSession, 0, TDR(), nullptr),
              mgNoErr);
    EXPECT_TRUE(om.eventRegistered(kKind, kCode, kSession));
    EXPECT_FALSE(om.eventRegistered(kKind, kCode, kSession + 1)) << "another object";
    // Two events are posted so that the flush below must remove every match, not just the front
    // one.
    for (int i = 0; i < 2; ++i)
        om.postGenClassEvent(EventPtr(new GenClassEventFiredEvent(
            GenClassEventD(1, kKind, kCode, nullptr, kSession, TDRCluster(TDImpPtr()), kSession))));
    EXPECT_EQ(gEventOracle.QueueLength(m_queue), 2);
    // Same session number, 7, but kind 20 instead of 21: the flush has to compare the kind too,
    // and both events stay.
    TDROMId const other(TDUserDefinedRIDoKind::New(20, "WiringKind", "Other"));
    EXPECT_EQ(om.flushPendingEvents(kSession, other), mgNoErr);
    EXPECT_EQ(gEventOracle.QueueLength(m_queue), 2) << "another kind's object";
    TDROMId const id(TDUserDefinedRIDoKind::New(kKind, "WiringKind", "Scope"));
    EXPECT_EQ(om.flushPendingEvents(kSession, id), mgNoErr);
    EXPECT_EQ(gEventOracle.QueueLength(m_queue), 0);
    // The flush removed only the queued events; the registration lasts until this call.
    EXPECT_EQ(gEventOracle.UnregisterEvent(m_queue, kKind, kCode, 0, nullptr, 0, kSession), mgNoErr);
}

// What compiled code reads of every event: the cluster of the common
// record, twelve 32-bit elements, whatever the width of the host's pointers.
TEST_F(EventWiringTest, TheCommonEventDataClusterHasTwelve32BitElements) {
    TDRCluster const common(GetBuiltInEventTD(0).GetTDImpPtr(), 1);
    ASSERT_EQ(common.GetTotalEltCount(), 12);
    // Offsets run 0, 4, ... 44, and the last element's 4 bytes end at 48, the size checked below.
    // One pointer-wide element on a 64-bit host would shift all those after it.
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(common.GetEltOffset(i, 0), static_cast<int32_t>(4 * i)) << "element " << i;
    EXPECT_EQ(common.DataSizeCore(0), 48);
}

}  // namespace ZB_FILE_LOCAL
