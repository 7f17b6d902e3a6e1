// The Abort method (1004): which data space it resets, by the kind of the
// reference and what runs, and 1000 when nothing runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/app/TargetRefRequests.h"
#include "exec/sched/ExecCommandServices.h"
#include "server/vis/ProxyCallTestSupport.h"
#include "server/vis/vi/VIMethods.h"

namespace ZB_FILE_LOCAL {

// Method 1004 runs through VIDoMethod on references to a real VI, and the data spaces that reach
// ResetVI are compared with the expected ones. SetUp puts a recorder in place as the context's
// exec behavior; it notes the data space of a reset and answers with a preset error. What runs is
// set up in three ways: by the VI's exec state, by the clone hooks or by the running flag of the
// reference. The hooks outlive a single case, so the case loop and TearDown both clear them.
class ResetRecorder : public GoRecorder {
public:
    MgErr ResetVI(DataSpace* ds, int32_t) override {
        resetVIs.push_back(ds);
        return resetAnswer;
    }
    std::vector<DataSpace*> resetVIs;
    MgErr resetAnswer = mgNoErr;
};

constexpr uint32_t kOwnInstance = 0x108;  // open options: its own instance, run natively

// A clone record marked as running at top level, for the hooks below.
int gRunningRecord = 0;

class VIAbortMethodTest : public ProxyCallTest {
protected:
    void SetUp() override {
        ProxyCallTest::SetUp();
        m_recorder = new ResetRecorder;
        TargetExecBehavior* holder = m_recorder;
        m_chain->context->SetTargetExecBehavior(&holder, 0);
        m_instanceDS = NewCallable("\x0B" "instance.vi", 0)->GetDataBlock();
    }
    void TearDown() override {
        gExecCommandHooks.cloneRecord.store(nullptr);
        gExecCommandHooks.cloneRunsTopLevel.store(nullptr);
        ProxyCallTest::TearDown();
    }
    MgErr Abort(VIRef* ref) { return VIDoMethod(ref, 1004, 0, nullptr, PropMethOptions(), nullptr, nullptr, nullptr); }
    // The instance data space counts as a clone running at top level.
    void MarkInstanceRunning() {
        // The lambdas below capture nothing, so the data space reaches them through a static. It
        // is assigned apart from its initialiser, which runs only once, so a later fixture gets
        // its own instance.
        static DataSpace* s_ds = nullptr;
        s_ds = m_instanceDS;
        gExecCommandHooks.cloneRecord.store(
            [](DataSpace* ds) { return ds == s_ds ? static_cast<void*>(&gRunningRecord) : nullptr; });
        gExecCommandHooks.cloneRunsTopLevel.store([](void* record) { return record == &gRunningRecord; });
    }

    ResetRecorder* m_recorder = nullptr;
    DataSpace* m_instanceDS = nullptr;
};

TEST_F(VIAbortMethodTest, ResetsWhatRunsAndAnswers1000WhenNothingDoes) {
    // The two instance values mean the same state shown by different evidence: the first installs
    // the clone hooks, the second sets kViroRunning on the reference.
    enum class Runs { Nothing, TheVI, TheInstanceByItsRecord, TheInstanceByTheReference };
    struct Case {
        char const* name;
        uint32_t options;
        Runs runs;
        bool attached;
        char const* reset;  // "vi", "instance", "attached" or "" (1000)
    };
    Case const cases[] = {
        {"a shared reference to a running VI", 0, Runs::TheVI, false, "vi"},
        {"a shared reference, nothing running", 0, Runs::Nothing, false, ""},
        {"a shared reference with a call attached", 0, Runs::Nothing, true, "attached"},
        {"its own instance, running at top level", kOwnInstance, Runs::TheInstanceByItsRecord, false, "instance"},
        {"its own instance, run through the reference", kOwnInstance, Runs::TheInstanceByTheReference, false,
         "instance"},
        {"its own instance idle while the VI runs", kOwnInstance, Runs::TheVI, false, ""},
        {"its own instance idle, nothing running", kOwnInstance, Runs::Nothing, false, ""},
    };
    VirtualInstrument* const vi = m_vi;
    DataSpace* const attachedDS = NewCallable("\x0B" "attached.vi", 0)->GetDataBlock();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        VIRef* const ref = NewRef(vi, c.options);
        ASSERT_NE(ref, nullptr);
        // 0x108 has this bit and 0 has not, so just the kOwnInstance cases leave the VI's own data
        // space.
        if (c.options & 0x100)
            ref->targetDS = m_instanceDS;
        if (c.attached)
            ref->attachedDS = attachedDS;
        // Set in each round, so no case inherits a running VI from the one before.
        vi->SetExecState(c.runs == Runs::TheVI ? 2 : 1);
        if (c.runs == Runs::TheInstanceByItsRecord)
            MarkInstanceRunning();
        if (c.runs == Runs::TheInstanceByTheReference)
            ref->flags |= kViroRunning;
        m_recorder->resetVIs.clear();

        // As a std::string, the == tests below compare text and not pointers.
        std::string const reset = c.reset;
        EXPECT_EQ(Abort(ref), reset.empty() ? 1000 : mgNoErr);
        std::vector<DataSpace*> expected;
        if (reset == "vi")
            expected = {vi->GetDataBlock()};
        else if (reset == "instance")
            expected = {m_instanceDS};
        else if (reset == "attached")
            expected = {attachedDS};
        // For the 1000 cases expected stays empty, so this also shows that no reset was tried.
        EXPECT_EQ(m_recorder->resetVIs, expected);

        gExecCommandHooks.cloneRecord.store(nullptr);
        gExecCommandHooks.cloneRunsTopLevel.store(nullptr);
        // The reference goes back to idle, without the shared instance and attached data spaces,
        // before it is released; later cases use those again.
        ref->flags &= ~kViroRunning;
        ref->targetDS = vi->GetDataBlock();
        ref->attachedDS = nullptr;
        VIRefRelease(ref->cookie);
    }
}

TEST_F(VIAbortMethodTest, TheResetsErrorIsTheAnswer) {
    VIRef* const ref = NewRef(m_vi);
    ASSERT_NE(ref, nullptr);
    m_vi->SetExecState(2);
    m_recorder->resetAnswer = 42;
    EXPECT_EQ(Abort(ref), 42);
    // The error doesn't lead to a second try: one call, one entry.
    EXPECT_EQ(m_recorder->resetVIs.size(), 1u);
}

}  // namespace ZB_FILE_LOCAL
