// The version of data being converted, per thread, and the conversion of
// older identities, which answers that it built nothing, through the
// descriptor services it installs.
#include "data/TypeMutation.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "support/MemoryTestSupport.h"
#include "support/CapturedReports.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/TDServices.h"
#include "typedesc/refnum/TDOMIdHandles.h"

namespace {

class TypeMutationTest : public MemoryTest {};

TEST_F(TypeMutationTest, ThePreviousVersionIsEachThreadsOwn) {
    EXPECT_EQ(GetPreviousVersion(), kTypeMutationCurrentVersion);
    int32_t const old = SetPreviousVersion(0x08002125);
    EXPECT_EQ(old, kTypeMutationCurrentVersion);
    int32_t seen = 0;
    std::thread([&seen] {
        seen = GetPreviousVersion();
        SetPreviousVersion(0x07000000);
    }).join();
    EXPECT_EQ(seen, kTypeMutationCurrentVersion);
    EXPECT_EQ(SetPreviousVersion(old), 0x08002125);
    EXPECT_EQ(GetPreviousVersion(), kTypeMutationCurrentVersion);
}

TEST_F(TypeMutationTest, TheConversionOfOlderIdentitiesBuildsNothingYet) {
    unsigned char* block = DSNewPClr(2);
    uint32_t size = 2;
    EXPECT_EQ(MutateOM(nullptr, &size, nullptr), mgArgErr);
    EXPECT_EQ(MutateOM(&block, nullptr, nullptr), mgArgErr);
    unsigned char* none = nullptr;
    EXPECT_EQ(MutateOM(&none, &size, nullptr), mgNoErr);
    CapturedReports reports;
    EXPECT_EQ(MutateOM(&block, &size, nullptr), bogusError);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "No new rido was built, yet no error was reported in MutateRIDoBefore80");
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_NE(block, nullptr);
    DSDisposePtr(block);
}

TEST_F(TypeMutationTest, AnOlderIdentityGoesThroughItOnACopyAndTheSettingComesBack) {
    RegisterTypeDescFamilies();
    TDServices const saved = GetTDServices();
    InstallTypeMutationServices();
    GetTDServices().flatRIDoSize = [](unsigned char const*, int32_t, unsigned char const*) { return 2; };
    std::vector<uint8_t> const original = {0, 4};
    std::vector<uint8_t> const flat = original;
    CapturedReports reports;
    TDROMIdConst const id(flat.data(), flat.data() + flat.size(), nullptr, 0x08002125);
    EXPECT_TRUE(id.IsNull());
    EXPECT_TRUE(reports.contains("No new rido was built"));
    EXPECT_EQ(GetPreviousVersion(), kTypeMutationCurrentVersion);
    EXPECT_EQ(flat, original);
    GetTDServices() = saved;
}

}  // namespace
