// What a variable reference does where one exists: its copies, and the move
// of its identity out of a context that goes away.

#include <gtest/gtest.h>

#include "linker/vilife/VILifeFixture.h"
#include "linker/refs/LStrHandleText.h"
#include "manager/memory/MemoryManager.h"
#include "variable/VariableLinkRef.h"

namespace ZB_FILE_LOCAL {

// The operations the kind leaves open, filled for the test.
class TestVariableRef final : public VariableLinkRef::VIToVariableLinkRef {
public:
    // The two fixed texts and the empty GUID are fillers; tests vary only the refee, the refer,
    // the variable text and the state.
    TestVariableRef(LinkIdentity const& refee, LinkObj* refer, LStrHandle const& text,
                    VariableLinkRef::VariableStateInfo const& state)
        : VIToVariableLinkRef(refee, refer, "first", _TDGUID(), text, "second", state) {}
    uint32_t GetType() const override { return kLinkRefVIToVariable; }
    LinkObj* GetRefer() const override { return Refer(); }
    LinkObj* GetRefee() const override { return m_refee; }
    // Saving is refused: the error goes out through err and the result is null.
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t) const override {
        *err = mgNotSupported;
        return nullptr;
    }
    MgErr RefeeChanged() override { return mgNoErr; }
    MgErr LoadRefeeInternal(LoadState*) override { return mgNotSupported; }
};

using VariableLinkRefTest = VILifeTest;

TEST_F(VariableLinkRefTest, TheReferenceCopiesItsTextAndState) {
    VirtualInstrument* vi = Linked("Holder.vi", A());
    LStrHandle text = nullptr;
    ASSERT_EQ(TextToLStrHandle("var", text), mgNoErr);
    VariableLinkRef::VariableStateInfo state;
    // One set flag among cleared ones shows that the state was carried over.
    state.flags[4] = 1;
    {
        // Both references end with this block, before the source handle is disposed below.
        TestVariableRef ref(Ident("Lib.lvlib", A()), vi->GetLinkObj(), text, state);
        ASSERT_NE(ref.VariableText(), nullptr);
        // A different handle holding the same three bytes: the reference made its own copy, so the
        // caller still owns and disposes the original.
        EXPECT_NE(ref.VariableText(), text);
        EXPECT_EQ((*ref.VariableText())->cnt, 3);
        EXPECT_EQ(ref.State().flags[4], 1);
        EXPECT_TRUE(ref.ConsentsToPurgeRefee());
        EXPECT_EQ(ref.Flag(), 0);
        LStrHandle const none = nullptr;
        // A null text stays null in the reference instead of becoming an empty handle.
        TestVariableRef without(Ident("Lib.lvlib", A()), vi->GetLinkObj(), none, state);
        EXPECT_EQ(without.VariableText(), nullptr);
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

TEST_F(VariableLinkRefTest, AReferenceLeavesADyingContextForItsRefersOne) {
    VirtualInstrument* vi = Linked("Holder.vi", A());
    LStrHandle const none = nullptr;
    // The holder lives in context A, while the identity it refers to lies in context B.
    TestVariableRef ref(Ident("Lib.lvlib", B()), vi->GetLinkObj(), none, {});
    // Context A is not the identity's own, so its end changes nothing and the answer is 0. When B
    // ends, the answer is 1 and the identity moves to A, the refer's context.
    EXPECT_EQ(ref.ContextBeingDestroyed(A()), 0);
    EXPECT_EQ(ref.Identity().GetContext(), B());
    EXPECT_EQ(ref.ContextBeingDestroyed(B()), 1);
    EXPECT_EQ(ref.Identity().GetContext(), A());
}

}  // namespace ZB_FILE_LOCAL
