// User events as the real start-up leaves them: both refnum jars made by
// the start-up step, and a user event created, posted to a registered queue,
// tested as a live refnum and destroyed through the callback slots.
#include <gtest/gtest.h>

#include <cstring>

#include "app/SandboxedEngine.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "execsupp/events/EventOracle.h"
#include "execsupp/events/EventRefnumJars.h"
#include "execsupp/events/UserEvents.h"
#include "execsupp/fileio/RefnumValidity.h"
#include "manager/app/GenCallbackSlots.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace ZB_FILE_LOCAL {

using UserEventWiringTest = SandboxedEngineTest;

template <class F>
F SlotRoutine(int32_t slot) {
    return reinterpret_cast<F>(GenCallbackSlotRoutine(slot));
}

TEST_F(UserEventWiringTest, TheStartUpMakesBothJarsAndTheSlotsServeUserEvents) {
    EXPECT_NE(gUserEventRefJar, nullptr);
    EXPECT_NE(gDynamicEventRegJar, nullptr);
    auto const create = SlotRoutine<MagicCookie_t (*)(DSTM const*, int32_t)>(762);
    auto const destroy = SlotRoutine<MgErr (*)(MagicCookie_t)>(763);
    auto const post = SlotRoutine<MgErr (*)(MagicCookie_t, DSTM const*, int32_t, void const*)>(764);
    ASSERT_TRUE(create && destroy && post);

    std::unique_ptr<DSTM> const map = MapOf({{TDRInt32(), 0}});
    MagicCookie_t const refnum = create(map.get(), 1);
    ASSERT_NE(refnum, 0u);
    EXPECT_EQ(FPIsARefnumDSP(nullptr, refnum, kUserEventSource, 0), 1);
    int32_t queue = 0;
    ASSERT_EQ(gEventOracle.CreateQueueObject(&queue, 0, 0), mgNoErr);
    ASSERT_EQ(gEventOracle.RegisterEvent(queue, kUserEventSource, kUserEventType, 0, 0, nullptr, 0, refnum, 0, TDR(),
                                         nullptr),
              mgNoErr);
    int32_t const value = 31;
    EXPECT_EQ(post(refnum, map.get(), 1, &value), mgNoErr);
    EXPECT_EQ(destroy(refnum), mgNoErr);
    EXPECT_EQ(FPIsARefnumDSP(nullptr, refnum, kUserEventSource, 0), 0);

    auto const* const record = static_cast<UserEventFiredD const*>(gEventOracle.GetFrontEventData(queue));
    ASSERT_NE(record, nullptr);
    int32_t received = 0;
    std::memcpy(&received, record->m_data, sizeof received);
    EXPECT_EQ(received, 31);
    gEventOracle.DecrementHandlers(queue);
    gEventOracle.UnregisterEvent(queue, kUserEventSource, kUserEventType, 0, nullptr, 0, refnum);
    EXPECT_EQ(gEventOracle.DestroyQueueObject(queue, 0), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
