/*
 * Checks the local host and target bindings through one configuration access that they share. The
 * fixture holds one reference to it, and a binding or a target access made on it adds another, so
 * its count shows who still holds it. Bindings start at count 0: a test either owns one directly
 * and deletes it, or takes a reference and lets the last release delete it. TearDown expects the
 * fixture's reference to be the last, so a binding left alive fails the test there.
 */
#include <gtest/gtest.h>

#include <memory>

#include "context/app/TargetCfgAccess.h"
#include "context/app/ZBContextBinding.h"
#include "context/support/ContextTestSupport.h"
#include "manager/config/ConfigAccess.h"

namespace ZB_FILE_LOCAL {

class BindingTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        m_cfg = new CfgAccess(nullptr);
        m_cfg->AddRef();
    }
    void TearDown() override {
        EXPECT_EQ(m_cfg->RemoveRef(), 0);
        ContextTest::TearDown();
    }

    CfgAccess* m_cfg = nullptr;
};

// A made-up address that is only stored and compared. Code that read through it would crash.
ZBContext* const kSomeContext = reinterpret_cast<ZBContext*>(0x1000);

TEST_F(BindingTest, OnLineStatesOfKindsAndClones) {
    struct Row {
        char const* name;
        std::unique_ptr<ZBContextBinding> binding;
        ZBContextOnLineState initial;
    };
    Row rows[] = {{"local host", std::make_unique<LocalHostBinding>(m_cfg), kZBContextOnLine},
                  {"target", std::make_unique<TargetBinding>(m_cfg), kZBContextOffLine}};
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZBContextBinding& b = *row.binding;
        EXPECT_EQ(b.GetZBContextOnLineState(), row.initial);
        EXPECT_EQ(b.GetRTServerPort(), -1);
        // The URL is a Pascal string: the length byte 3, then three characters.
        EXPECT_EQ(b.UpdateURL(reinterpret_cast<unsigned char const*>("\x03" "url")), mgNoErr);
        EXPECT_EQ(b.GetCfgAccess(), m_cfg);
        // The setter returns the state before the change: the first call gives the initial state,
        // the second the one just set.
        EXPECT_EQ(b.SetZBContextOnLineState(kZBContextOnLine), row.initial);
        EXPECT_EQ(b.SetZBContextOnLineState(kZBContextOnLine), kZBContextOnLine);
        b.Init(kSomeContext);
        EXPECT_EQ(b.GetContext(), kSomeContext);
        // The clone takes its kind's initial state, not the copied one.
        std::unique_ptr<ZBContextBinding> clone(b.Clone());
        EXPECT_EQ(clone->GetZBContextOnLineState(), row.initial);
        EXPECT_EQ(clone->GetContext(), nullptr);
        // The clone does not inherit a count. At 0 it has no counted owner, so the unique_ptr may
        // delete it directly.
        EXPECT_EQ(clone->RefCount(), 0);
        EXPECT_EQ(clone->GetCfgAccess(), m_cfg);
    }
    // Each clone went at the end of its pass and gave its reference back, while the rows still
    // hold their bindings: 1 + 2 = 3.
    EXPECT_EQ(m_cfg->RefCount(), 3);  // ours and the two bindings'
}

// A binding without configuration access still clones and still hands out a target access; both
// then answer null.
TEST_F(BindingTest, NullConfigurationAccess) {
    LocalHostBinding b(nullptr);
    EXPECT_EQ(b.GetCfgAccess(), nullptr);
    std::unique_ptr<ZBContextBinding> clone(b.Clone());
    EXPECT_EQ(clone->GetCfgAccess(), nullptr);
    ITargetCfgAccess* access = b.GetTargetAppCfgAccess();
    EXPECT_EQ(access->GetCfgAccess(), nullptr);
}

TEST_F(BindingTest, TargetAppCfgAccessIsMadeOnceAndOwned) {
    auto* b = new TargetBinding(m_cfg);
    // A new binding has count 0, and a release at 0 deletes nothing. The reference taken here is
    // what lets ReleaseRef below delete the binding.
    b->AddRef();
    b->Init(kSomeContext);
    ITargetCfgAccess* access = b->GetTargetAppCfgAccess();
    ASSERT_NE(access, nullptr);
    // The second call returns the same object, so callers share it and must not delete it.
    EXPECT_EQ(b->GetTargetAppCfgAccess(), access);
    EXPECT_EQ(access->GetContext(), kSomeContext);
    EXPECT_EQ(access->GetCfgAccess(), m_cfg);
    EXPECT_EQ(m_cfg->RefCount(), 3);  // ours, the binding's and the access's
    EXPECT_EQ(b->ReleaseRef(), 0);
    // Deleting the binding also deletes the access it made, so the count drops from 3 to 1 in one
    // release.
    EXPECT_EQ(m_cfg->RefCount(), 1);
}

// Changed: a release at 0 stops at 0 with a report instead of going to -1.
TEST_F(BindingTest, ReleaseCounts) {
    auto* b = new LocalHostBinding(m_cfg);
    // The binding survives this release and goes on to count normally from 0.
    EXPECT_EQ(b->ReleaseRef(), 0);
    EXPECT_EQ(b->RefCount(), 0);
    EXPECT_TRUE(m_reports.contains("ZBContextBinding::ReleaseRef() on a binding without references"));
    EXPECT_EQ(m_reports.last().level, kDWarn);
    EXPECT_EQ(b->AddRef(), 1);
    EXPECT_EQ(b->AddRef(), 2);
    EXPECT_EQ(b->ReleaseRef(), 1);
    EXPECT_EQ(b->ReleaseRef(), 0);  // deleted
    // Only the fixture's reference is left, which shows that the last release did delete the
    // binding.
    EXPECT_EQ(m_cfg->RefCount(), 1);
}

TEST_F(BindingTest, BaseTargetCfgAccessAnswersZero) {
    for (ZBContext* context : {static_cast<ZBContext*>(nullptr), kSomeContext}) {
        ITargetCfgAccess access(m_cfg, context);
        // Starts at a value other than 0, so that the 0 expected below must have been written by
        // Compare.
        int32_t difference = 7;
        EXPECT_EQ(access.Apply(), mgNoErr);
        EXPECT_EQ(access.Update(), mgNoErr);
        EXPECT_EQ(access.Compare(difference), mgNoErr);
        EXPECT_EQ(difference, 0);
    }
    // Each access lived for one pass of the loop and gave its reference back at the end of it.
    EXPECT_EQ(m_cfg->RefCount(), 1);
}

}  // namespace ZB_FILE_LOCAL
