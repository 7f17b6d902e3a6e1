// A released object reference leaves the remote reference mapping, the
// others stay; without the mapping the release does nothing.
#include <gtest/gtest.h>

#include <memory>

#include "context/support/ContextTestSupport.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/hostservices/RTObjRefRelease.h"
#include "server/vis/dispatch/ObjRefHooks.h"

namespace ZB_FILE_LOCAL {

class RTObjRefReleaseTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        m_mapping = std::make_unique<RZBObjectReferenceMapping>();
        m_saved = gEZBObjRefMapping;
        gEZBObjRefMapping = m_mapping.get();
        InstallObjRefReleaseServices();
    }
    void TearDown() override {
        GetObjRefHooks().rtRemoveObjRefMapping.store(nullptr);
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
    EXPECT_EQ(m_mapping->LastIndexOf(0x202), 0);
    RTRemoveObjRefMapping(0x303);
    EXPECT_EQ(m_mapping->NElts(), 1) << "an unknown reference changes nothing";
}

TEST_F(RTObjRefReleaseTest, WithoutTheMappingNothingHappens) {
    gEZBObjRefMapping = nullptr;
    ReleaseRemoteObjRef(0x101);
    SUCCEED();
}

}  // namespace ZB_FILE_LOCAL
