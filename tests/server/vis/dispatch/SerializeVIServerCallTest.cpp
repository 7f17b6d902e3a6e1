// Serialized calls: a nested one is queued with a pending reference and
// runs, in order, once the outer one has finished and before its entry
// returns; a queued call that would wait again answers 42; a cancelled one
// runs but reports nothing.
#include <gtest/gtest.h>

#include "server/base/AsyncRef.h"
#include "server/vis/DispatchTestSupport.h"
#include "server/vis/dispatch/SerializeVIServerCall.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

PropMethOptions const kLocal{PropMethOptions::kLocalCaller};

class SerializeVIServerCallTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        for (int32_t sel : {3, 4, 5})
            SetPropFlags(sel, kZBDescSerialized);
        SetMethFlags(2000, kZBDescSerialized);
        SetMethFlags(2001, kZBDescSerialized);
    }

    // A nested vector whose outputs outlive the handler that starts it.
    struct Nested {
        int32_t value = 0;
        ZBObjParamRec param;
        int32_t code = -1;
        uint32_t index = 0;
        unsigned char text[256] = {};
        PropAsyncRefBase* async = nullptr;
        MgErr result = -1;
    };
    MgErr StartNested(Nested& n, int32_t selector) {
        n.param = Param(selector, &n.value, false);
        n.result = AppRefAttrVector(AppCookie(), 1, &n.param, kLocal, &n.code, &n.index, n.text, &n.async);
        if (n.async)
            n.async->SetCallback(Done, this);
        return n.result;
    }
    static void Done(PropAsyncRefBase* ref, void* self) {
        auto* const t = static_cast<SerializeVIServerCallTest*>(self);
        t->m_done.push_back(static_cast<uint32_t>(ref->entries[0].sel.selector));
        t->m_doneErrors.push_back(ref->error);
    }
    MgErr SetOuter(int32_t selector) {
        int32_t value = 0;
        ZBObjParamRec p = Param(selector, &value, false);
        int32_t code = 0;
        uint32_t index = 0;
        PropAsyncRefBase* async = nullptr;
        return AppRefAttrVector(AppCookie(), 1, &p, kLocal, &code, &index, nullptr, &async);
    }

    Nested m_a;
    Nested m_b;
    std::vector<uint32_t> m_done;
    std::vector<MgErr> m_doneErrors;
};

TEST_F(SerializeVIServerCallTest, NestedCallsRunInOrderBeforeTheOuterEntryReturns) {
    size_t ranBeforeOuterEnded = 0;
    m_during = [&](uint32_t sel) {
        if (sel != 3)
            return;
        EXPECT_EQ(StartNested(m_a, 4), kAsyncInProgress);
        EXPECT_EQ(StartNested(m_b, 5), kAsyncInProgress);
        ranBeforeOuterEnded = m_ran.size();
    };
    EXPECT_EQ(SetOuter(3), mgNoErr);
    EXPECT_EQ(ranBeforeOuterEnded, 1u);
    EXPECT_EQ(m_ran, (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_EQ(m_done, (std::vector<uint32_t>{4, 5}));
    EXPECT_EQ(m_doneErrors, (std::vector<MgErr>{mgNoErr, mgNoErr}));
    EXPECT_EQ(App().PendingRefs(), nullptr);
    EXPECT_EQ(SerializeVIServerCall::SerializeVIServerHelper::TheInstance().depth, 0);
}

TEST_F(SerializeVIServerCallTest, AQueuedCallsErrorReachesItsOutputs) {
    m_fail = {4};
    m_during = [&](uint32_t sel) {
        if (sel == 3)
            StartNested(m_a, 4);
    };
    EXPECT_EQ(SetOuter(3), mgNoErr);
    EXPECT_EQ(m_a.code, kFakeErr);
    EXPECT_EQ(m_a.index, 1u);
    EXPECT_EQ(m_done, std::vector<uint32_t>{4});
}

TEST_F(SerializeVIServerCallTest, AStopReleasesTheQueuedCallsUnrun) {
    size_t queuedAtStop = 0;
    m_during = [&](uint32_t sel) {
        if (sel != 3)
            return;
        EXPECT_EQ(StartNested(m_a, 4), kAsyncInProgress);
        EXPECT_EQ(StartNested(m_b, 5), kAsyncInProgress);
        SerializeVIServerCall::ReleaseQueued();
        queuedAtStop = SerializeVIServerCall::SerializeVIServerHelper::TheInstance().queue.size();
    };
    EXPECT_EQ(SetOuter(3), mgNoErr);
    EXPECT_EQ(queuedAtStop, 0u);
    EXPECT_EQ(m_ran, std::vector<uint32_t>{3}) << "no queued call runs after the stop";
    EXPECT_EQ(m_done, (std::vector<uint32_t>{4, 5}));
    EXPECT_EQ(m_doneErrors, (std::vector<MgErr>{43, 43}));
    EXPECT_EQ(App().PendingRefs(), nullptr);
}

TEST_F(SerializeVIServerCallTest, ACallThatIsNotSerializedRunsAtOnce) {
    SetPropFlags(4, 0, kZBDescSerialized);
    m_during = [&](uint32_t sel) {
        if (sel == 3) {
            EXPECT_EQ(StartNested(m_a, 4), mgNoErr);
            EXPECT_EQ(m_a.async, nullptr);
        }
    };
    EXPECT_EQ(SetOuter(3), mgNoErr);
    EXPECT_EQ(m_ran, (std::vector<uint32_t>{3, 4}));
}

// Inside a queued call the depth is 0 again: a serialized call it makes runs
// at once and the rest of the queue drains from inside it.
TEST_F(SerializeVIServerCallTest, TheDrainGoesOnFromInsideAQueuedCall) {
    Nested inner;
    bool outer = true;
    m_during = [&](uint32_t sel) {
        if (sel == 3 && outer) {
            outer = false;
            StartNested(m_a, 4);
            StartNested(m_b, 5);
        } else if (sel == 4) {
            int32_t value = 0;
            ZBObjParamRec p = Param(3, &value, false);
            int32_t code = 0;
            uint32_t index = 0;
            EXPECT_EQ(AppRefAttrVector(AppCookie(), 1, &p, kLocal, &code, &index, nullptr, &inner.async), mgNoErr);
        }
    };
    EXPECT_EQ(SetOuter(3), mgNoErr);
    EXPECT_EQ(m_ran, (std::vector<uint32_t>{3, 4, 3, 5}));
    EXPECT_EQ(m_done, (std::vector<uint32_t>{5, 4}));  // 5 drained from inside 4's call
}

TEST_F(SerializeVIServerCallTest, AQueuedMethodThatWouldWaitAgainGives42) {
    m_answers[2001] = kAsyncInProgress;
    MethAsyncRef* async = nullptr;
    MgErr nested = -1;
    MgErr finished = -1;
    m_during = [&](uint32_t sel) {
        if (sel != 2000)
            return;
        nested = AppRefDoMethod(AppCookie(), 2001, 0, nullptr, kLocal, nullptr, &async, nullptr);
        ASSERT_NE(async, nullptr);
        async->SetCallback([](MethAsyncRef* ref, void* out) { *static_cast<MgErr*>(out) = ref->error; }, &finished);
    };
    CapturedReports reports;
    EXPECT_EQ(AppRefDoMethod(AppCookie(), 2000, 0, nullptr, kLocal, nullptr, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(nested, kAsyncInProgress);
    EXPECT_EQ(finished, 42);
    EXPECT_TRUE(reports.contains("SerializeMethAsyncRef::Finish : Unable to handle ncInProgress here"));
}

TEST_F(SerializeVIServerCallTest, ACancelledQueuedCallRunsButReportsNothing) {
    m_during = [&](uint32_t sel) {
        if (sel != 3)
            return;
        StartNested(m_a, 4);
        ASSERT_NE(m_a.async, nullptr);
        m_a.async->UserCancel();
        EXPECT_EQ(App().PendingRefs(), nullptr);
    };
    EXPECT_EQ(SetOuter(3), mgNoErr);
    EXPECT_EQ(m_ran, (std::vector<uint32_t>{3, 4}));
    EXPECT_TRUE(m_done.empty());
}

TEST_F(SerializeVIServerCallTest, ANestedCallWithoutASlotCannotWait) {
    MgErr nested = -1;
    m_during = [&](uint32_t sel) {
        if (sel != 3)
            return;
        int32_t value = 0;
        ZBObjParamRec p = Param(4, &value, false);
        int32_t code = 0;
        uint32_t index = 0;
        nested = AppRefAttrVector(AppCookie(), 1, &p, kLocal, &code, &index, nullptr, nullptr);
    };
    EXPECT_EQ(SetOuter(3), mgNoErr);
    EXPECT_EQ(nested, 42);
    EXPECT_EQ(m_ran, std::vector<uint32_t>{3});
}

}  // namespace ZB_FILE_LOCAL
