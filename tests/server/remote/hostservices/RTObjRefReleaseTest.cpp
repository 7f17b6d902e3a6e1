// A released object reference leaves the remote reference mapping, the
// others stay; a reference made for a VI the host serves enters it with
// its recipe; a VI reference's twin is the one the mapping recorded.
// Without the mapping nothing happens.
#include <gtest/gtest.h>

#include <memory>

#include "context/support/ContextTestSupport.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/hostservices/RTObjRefRelease.h"
#include "server/remote/RTHostVINoticeFixture.h"
#include "server/vis/dispatch/ObjRefHooks.h"
#include "support/HookSlotsRestored.h"

namespace ZB_FILE_LOCAL {

// Each test gets an empty mapping of its own behind the global pointer, which the functions under
// test look up at each call. A test may therefore set the pointer to null midway, and TearDown
// puts the earlier one back.
class RTObjRefReleaseTest : public ContextTest {
protected:
    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // installation of the services.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        ContextTest::SetUp();
        m_mapping = std::make_unique<RZBObjectReferenceMapping>();
        m_saved = gEZBObjRefMapping;
        gEZBObjRefMapping = m_mapping.get();
        InstallObjRefReleaseServices();
    }
    void TearDown() override {
        // The global lets go of the mapping before the mapping is destroyed, so it does not point
        // to freed memory.
        gEZBObjRefMapping = m_saved;
        m_mapping.reset();
        ContextTest::TearDown();
    }

    std::unique_ptr<RZBObjectReferenceMapping> m_mapping;
    RZBObjectReferenceMapping* m_saved = nullptr;
};

TEST_F(RTObjRefReleaseTest, TheReleasedReferenceLeavesTheMapping) {
    ASSERT_EQ(m_mapping->AddZBObjRefPair(0x101, 7), 0);
    ASSERT_EQ(m_mapping->AddZBObjRefPair(0x202, 8), 0);
    RTRemoveObjRefMapping(0x101);
    EXPECT_EQ(m_mapping->NElts(), 1);
    EXPECT_EQ(m_mapping->LastIndexOf(0x101), -1);
    // The entries close up: 0x202 was added second, at index 1, and moves to index 0 when 0x101
    // leaves.
    EXPECT_EQ(m_mapping->LastIndexOf(0x202), 0);
    RTRemoveObjRefMapping(0x303);
    EXPECT_EQ(m_mapping->NElts(), 1) << "an unknown reference changes nothing";
}

TEST_F(RTObjRefReleaseTest, WithoutTheMappingNothingHappens) {
    gEZBObjRefMapping = nullptr;
    // There is no result to compare, so coming back from the call with the pointer at null is the
    // whole check.
    ReleaseRemoteObjRef(0x101);
    SUCCEED();
}

TEST_F(RTObjRefReleaseTest, AVIReferencesTwinIsTheOneRecorded) {
    ASSERT_EQ(m_mapping->AddVIRefPair(5, 77), 0);
    EXPECT_EQ(RTRemoteVIRef(5), 77u);
    // An unknown reference gives 0, and so does a missing mapping below; a caller cannot tell the
    // two apart.
    EXPECT_EQ(RTRemoteVIRef(6), 0u);
    gEZBObjRefMapping = nullptr;
    EXPECT_EQ(RTRemoteVIRef(5), 0u);
}

// Here the mapping is a member and the VI comes from the host notice fixture, because a reference
// is recorded only for a VI that a host serves.
class RTObjRefAddTest : public rthostvi::RTHostVINoticeFixture {
protected:
    void SetUp() override {
        RTHostVINoticeFixture::SetUp();
        m_saved = gEZBObjRefMapping;
        gEZBObjRefMapping = &m_mapping;
        InstallObjRefReleaseServices();
    }
    void TearDown() override {
        gEZBObjRefMapping = m_saved;
        RTHostVINoticeFixture::TearDown();
    }

    RZBObjectReferenceMapping m_mapping;
    RZBObjectReferenceMapping* m_saved = nullptr;
};

TEST_F(RTObjRefAddTest, AReferenceOfAServedVIEntersTheMappingWithItsRecipe) {
    RTAddObjRefMapping(m_vi.get(), 11, 12, 13, 14, 0x505);
    ZBObjReferenceInfo info{};
    uint32_t remote = 1;
    // No remote twin has been recorded for 0x505, so the lookup gives the recipe: 11, 12 and 13 as
    // its words and 14 as its kind.
    ASSERT_EQ(m_mapping.GetRemoteRefOrRecipe(0x505, &remote, &info), 0);
    EXPECT_EQ(info.local, 0x505u);
    EXPECT_EQ(info.remote, 0u);
    // The data space is not among the arguments; it is found through the VI.
    EXPECT_EQ(info.dataSpace, static_cast<void*>(m_ds.get()));
    EXPECT_EQ(info.words[0], 11);
    EXPECT_EQ(info.words[1], 12);
    EXPECT_EQ(info.words[2], 13);
    EXPECT_EQ(info.kind, 14);
    // The literal is split because the "a" of "alone" is a hexadecimal digit and would otherwise
    // be read as part of the escape. The 8 is the length of the name.
    auto alone = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "alone.vi"));
    RTAddObjRefMapping(alone.get(), 1, 2, 3, 4, 0x606);
    EXPECT_EQ(m_mapping.NElts(), 1) << "a VI no host serves";
}

}  // namespace ZB_FILE_LOCAL
