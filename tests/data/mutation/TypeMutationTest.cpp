// The version of data being converted, per thread, the version predicates
// that test it, and the conversion of older identities through the
// descriptor services.
#include "data/mutation/TypeMutation.h"

#include <gtest/gtest.h>

#include <iterator>
#include <thread>
#include <vector>

#include "data/mutation/TypeMutationCore.h"
#include "data/mutation/VersionPredicates.h"
#include "manager/memory/MemoryManager.h"
#include "support/CapturedReports.h"
#include "support/MemoryTestSupport.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDOMIdHandles.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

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

TEST_F(TypeMutationTest, EveryPredicateAtBelowAndAboveItsThresholds) {
    struct Case {
        bool (*test)(int32_t);
        bool (*previous)();
        uint32_t version;
        bool expected;
    };
#define ZB_BOUNDARY_CASES(suffix, lo1, hi1, lo2, hi2, lo3, hi3, prev) \
    {IsVersion##suffix, ZB_PREVIOUS_OF_##prev(suffix), lo1, true},     \
        {IsVersion##suffix, ZB_PREVIOUS_OF_##prev(suffix), hi1, true}, \
        {IsVersion##suffix, ZB_PREVIOUS_OF_##prev(suffix), hi1 + 1, false},
#define ZB_PREVIOUS_OF_1(suffix) IsPreviousVersion##suffix
#define ZB_PREVIOUS_OF_0(suffix) nullptr
    Case const cases[] = {ZB_VERSION_PREDICATES(ZB_BOUNDARY_CASES)};
#undef ZB_PREVIOUS_OF_0
#undef ZB_PREVIOUS_OF_1
#undef ZB_BOUNDARY_CASES
    ASSERT_EQ(std::size(cases), 3 * std::size(kVersionPredicates));
    for (size_t i = 0; i < std::size(cases); ++i) {
        Case const& c = cases[i];
        char const* name = kVersionPredicates[i / 3].name;
        EXPECT_EQ(c.test(static_cast<int32_t>(c.version)), c.expected) << name << " at " << std::hex << c.version;
        EXPECT_EQ(c.previous != nullptr, kVersionPredicates[i / 3].hasPreviousForm) << name;
        if (!c.previous)
            continue;
        int32_t const old = SetPreviousVersion(static_cast<int32_t>(c.version));
        EXPECT_EQ(c.previous(), c.expected) << name << " previous at " << std::hex << c.version;
        SetPreviousVersion(old);
    }
}

TEST_F(TypeMutationTest, TheOddRangesAreTheirOwn) {
    struct Case {
        bool (*test)(int32_t);
        uint32_t version;
        bool expected;
    } const cases[] = {
        {IsVersionAtMost5106015OrEarly60, 0x05106016, false},
        {IsVersionAtMost5106015OrEarly60, 0x06002000, false},
        {IsVersionAtMost5106015OrEarly60, 0x06002001, true},
        {IsVersionAtMost5106015OrEarly60, 0x06002021, true},
        {IsVersionAtMost5106015OrEarly60, 0x06002022, false},
        {IsVersionAtMost7004043OrEarly71Or80, 0x07004044, false},
        {IsVersionAtMost7004043OrEarly71Or80, 0x08002013, false},
        {IsVersionAtMost7004043OrEarly71Or80, 0x08002014, true},
        {IsVersionAtMost7004043OrEarly71Or80, 0x08002028, true},
        {IsVersionAtMost7004043OrEarly71Or80, 0x08002029, false},
        {IsVersionAtMost7006053OrEarly71Or80, 0x08002046, true},
        {IsVersionAtMost7006053OrEarly71Or80, 0x08002047, false},
        {IsVersionIn8002082To8002123, 0x08002081, false},
        {IsVersionIn8002082To8002123, 0x08002124, false},
        {IsVersionAtMost8002170, static_cast<uint32_t>(-1), false},
        {IsVersionIn8002082To8002123, 0x88002100, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.test(static_cast<int32_t>(c.version)), c.expected) << std::hex << c.version;
    EXPECT_TRUE(IsVersionAtMost8002170(0)) << "compared unsigned";
}

TEST_F(TypeMutationTest, ResetAndTheScopeRestoreTheVersion) {
    SetPreviousVersion(0x05000000);
    {
        PreviousVersionScope const scope(0x06001FFF);
        EXPECT_TRUE(IsPreviousVersionAtMost6001fff());
        {
            PreviousVersionScope const inner(0x08002000);
            EXPECT_FALSE(IsPreviousVersionAtMost6001fff());
        }
        EXPECT_EQ(GetPreviousVersion(), 0x06001FFF);
    }
    EXPECT_EQ(GetPreviousVersion(), 0x05000000);
    ResetPreviousVersion();
    EXPECT_EQ(GetPreviousVersion(), kTypeMutationCurrentVersion);
}

TEST_F(TypeMutationTest, TwoThreadsConvertAtTheirOwnVersions) {
    using namespace flat;
    Bytes const old = Desc(0x30);
    auto convert = [&old](int32_t version, Bytes* out) {
        PreviousVersionScope const scope(version);
        for (int i = 0; i < 200; ++i) {
            Bytes b = old;
            b.resize(old.size() + 4);
            unsigned char* p = b.data();
            unsigned char* end = p + old.size();
            if (TypeMutationCoreBefore80(&p, &end, p + b.size(), 0, 1, 0, 0, nullptr, nullptr, nullptr, 0, 0))
                return;
            out->assign(p, end);
        }
    };
    Bytes a, b;
    std::thread first(convert, 0x04502004, &a);
    std::thread second(convert, 0x04502005, &b);
    first.join();
    second.join();
    EXPECT_EQ(a, String());
    EXPECT_EQ(b, old);
}

TEST_F(TypeMutationTest, AnOlderIdentityGoesThroughItOnACopyAndTheSettingComesBack) {
    RegisterTypeDescFamilies();
    TDServices const saved = GetTDServices();
    InstallTypeMutationServices();
    GetTDServices().flatRIDoSize = [](unsigned char const*, int32_t, unsigned char const*) { return 2; };
    std::vector<uint8_t> const original = {0, 4};
    std::vector<uint8_t> const flat = original;
    TDROMIdConst const id(flat.data(), flat.data() + flat.size(), nullptr, 0x08002125);
    EXPECT_EQ(id.GetRIDoKind(), 4);
    EXPECT_EQ(GetPreviousVersion(), kTypeMutationCurrentVersion);
    EXPECT_EQ(flat, original);
    GetTDServices() = saved;
}

}  // namespace ZB_FILE_LOCAL
