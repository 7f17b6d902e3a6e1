// What the execution system reads of a VI, before and after the VI layer
// installs it.
#include <gtest/gtest.h>

#include "exec/sched/ExecVIServices.h"
#include "support/VITestSupport.h"
#include "support/ZoneTest.h"
#include "vi/VIExecServices.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Drives the Exec accessors through the table that GetExecVIServices returns, first with its slots
// empty and then as InstallVIExecServices fills it. The table is shared state, so the fixture
// copies it before each test and puts the copy back afterwards, which lets a test empty or fill it
// freely. With the slots filled, values pass both ways: what is set on the VI is read through an
// accessor, and what an accessor sets is read from the VI.
class VIExecServicesTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        m_saved = GetExecVIServices();
    }
    void TearDown() override { GetExecVIServices() = m_saved; }
    ExecVIServices m_saved;
};

TEST_F(VIExecServicesTest, WithoutTheVILayerEachServiceHasItsAnswer) {
    // Value-initializing the table empties its slots, so the answers below are the accessors' own
    // fallbacks. The name falls back to an empty Pascal string rather than null, so its length
    // byte can be read without a check.
    GetExecVIServices() = ExecVIServices{};
    std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(reinterpret_cast<unsigned char const*>("\x03" "v.v"));
    VirtualInstrument& vi = *viOwned;
    EXPECT_EQ(ExecVIType(&vi), 0);
    EXPECT_EQ(ExecVIFlags(&vi), 0u);
    EXPECT_EQ(ExecVIPriority(&vi), 1);
    EXPECT_EQ(ExecVIPrefExecSystem(&vi), -1);
    EXPECT_EQ(ExecVITypeMap(&vi), nullptr);
    EXPECT_EQ(ExecVIContext(&vi), nullptr);
    EXPECT_EQ(ExecVIName(&vi)[0], 0);
    // With no service behind it a setter does nothing: the VI's flags stay 0.
    ExecSetVIFlags(&vi, 0x10000);
    EXPECT_EQ(vi.GetVIFlags(), 0u);
    EXPECT_TRUE(ExecVICallers(&vi).empty());
    EXPECT_EQ(ExecVICodeHandle(&vi), nullptr);
    ExecSetVIFlags4(&vi, 0x200000);
    EXPECT_EQ(vi.GetVIFlags4(), 0u);
    EXPECT_EQ(EmptyExecVIServices().size(), 21u);
}

TEST_F(VIExecServicesTest, TheVILayerAnswersFromTheVI) {
    InstallVIExecServices();
    EXPECT_TRUE(EmptyExecVIServices().empty());
    char tag[4];
    auto* const context = reinterpret_cast<ZBContext*>(tag);
    std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "x.vi"), context);
    VirtualInstrument& vi = *viOwned;
    // The context and the type map get two different addresses inside tag, so mixing them up would
    // fail. Neither is dereferenced here.
    DSTM* const map = reinterpret_cast<DSTM*>(tag + 1);
    vi.SetVIType(10);
    vi.SetVIFlags(0x20000);
    vi.SetPriority(4);
    vi.SetPrefExecSystem(3);
    vi.SetDSTM(map);
    EXPECT_EQ(ExecVIType(&vi), 10);
    EXPECT_EQ(ExecVIFlags(&vi), 0x20000u);
    // The setter replaces the whole word: 0x20000 becomes 0x90000, with the old bit gone.
    ExecSetVIFlags(&vi, 0x90000);
    EXPECT_EQ(vi.GetVIFlags(), 0x90000u);
    EXPECT_EQ(ExecVIPriority(&vi), 4);
    EXPECT_EQ(ExecVIPrefExecSystem(&vi), 3);
    EXPECT_EQ(ExecVITypeMap(&vi), map);
    EXPECT_EQ(ExecVIContext(&vi), context);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(ExecVIName(&vi) + 1), 4), "x.vi");
    // A null VI still gets the fallback priority 1 after installation.
    EXPECT_EQ(ExecVIPriority(nullptr), 1);
    EXPECT_EQ(vi.GetDataBlock(), nullptr);
    EXPECT_EQ(vi.GetExecState(), 0u);
}

TEST_F(VIExecServicesTest, TheVILayerAnswersFlagWordsListsAndCode) {
    InstallVIExecServices();
    auto const make = [] { return NewTestVI(reinterpret_cast<unsigned char const*>("\x01" "v")); };
    auto vi = make(), caller = make(), callee = make();
    vi->AddCaller(caller.get(), 0);
    vi->AddCallee(callee.get(), 0);
    // The same VI is both caller and callee, and the callee list must keep its order: callee, then
    // caller.
    vi->AddCallee(caller.get(), 1);
    vi->SetVIFlags2(0x40000000);
    ExecSetVIFlags4(vi.get(), 0x200000);
    ExecSetVIInstrState(vi.get(), 0x80000000);
    EXPECT_EQ(ExecVIFlags2(vi.get()), 0x40000000u);
    EXPECT_EQ(ExecVIFlags4(vi.get()), 0x200000u);
    EXPECT_EQ(vi->GetVIInstrState(), 0x80000000u);
    EXPECT_EQ(ExecVICallers(vi.get()), (std::vector<VirtualInstrument*>{caller.get()}));
    EXPECT_EQ(ExecVICallees(vi.get()), (std::vector<VirtualInstrument*>{callee.get(), caller.get()}));
    char block[4];
    vi->SetCodeHandle(reinterpret_cast<UHandle>(block));
    EXPECT_EQ(ExecVICodeHandle(vi.get()), block);
    // The handle points at a stack array, so the VI gives it up before it is destroyed.
    vi->SetCodeHandle(nullptr);
}

}  // namespace ZB_FILE_LOCAL
