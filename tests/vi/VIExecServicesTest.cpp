// What the execution system reads of a VI, before and after the VI layer
// installs it.
#include <gtest/gtest.h>

#include "exec/core/ExecVIServices.h"
#include "support/ZoneTest.h"
#include "vi/VIExecServices.h"
#include "vi/VirtualInstrument.h"

namespace {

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
    GetExecVIServices() = ExecVIServices{};
    VirtualInstrument vi(reinterpret_cast<unsigned char const*>("\x03" "v.v"), nullptr, nullptr);
    EXPECT_EQ(ExecVIType(&vi), 0);
    EXPECT_EQ(ExecVIFlags(&vi), 0u);
    EXPECT_EQ(ExecVIPriority(&vi), 1);
    EXPECT_EQ(ExecVIPrefExecSystem(&vi), -1);
    EXPECT_EQ(ExecVITypeMap(&vi), nullptr);
    EXPECT_EQ(ExecVIContext(&vi), nullptr);
    EXPECT_EQ(ExecVIName(&vi)[0], 0);
    ExecSetVIFlags(&vi, 0x10000);
    EXPECT_EQ(vi.GetVIFlags(), 0u);
    EXPECT_EQ(EmptyExecVIServices().size(), 8u);
}

TEST_F(VIExecServicesTest, TheVILayerAnswersFromTheVI) {
    InstallVIExecServices();
    EXPECT_TRUE(EmptyExecVIServices().empty());
    char tag[4];
    auto* const context = reinterpret_cast<ZBContext*>(tag);
    VirtualInstrument vi(reinterpret_cast<unsigned char const*>("\x04" "x.vi"), context, nullptr);
    DSTM* const map = reinterpret_cast<DSTM*>(tag + 1);
    vi.SetVIType(10);
    vi.SetVIFlags(0x20000);
    vi.SetPriority(4);
    vi.SetPrefExecSystem(3);
    vi.SetDSTM(map);
    EXPECT_EQ(ExecVIType(&vi), 10);
    EXPECT_EQ(ExecVIFlags(&vi), 0x20000u);
    ExecSetVIFlags(&vi, 0x90000);
    EXPECT_EQ(vi.GetVIFlags(), 0x90000u);
    EXPECT_EQ(ExecVIPriority(&vi), 4);
    EXPECT_EQ(ExecVIPrefExecSystem(&vi), 3);
    EXPECT_EQ(ExecVITypeMap(&vi), map);
    EXPECT_EQ(ExecVIContext(&vi), context);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(ExecVIName(&vi) + 1), 4), "x.vi");
    EXPECT_EQ(ExecVIPriority(nullptr), 1);
    EXPECT_EQ(vi.GetDataBlock(), nullptr);
    EXPECT_EQ(vi.GetExecState(), 0u);
}

}  // namespace
