// The provider of "VISA" and "OpenSessions": the attribute array built from a
// list's view and special items, and the open-session names.
#include "IO/TagCompatibilityNameProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IO/IOTestSupport.h"
#include "IO/tags/TagListDepot.h"
#include "context/app/ThisApp.h"
#include "data/variant/ZbVariant.h"
#include "data/variant/ZbVariantAttributeAPI.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/VIRef.h"

namespace ZB_FILE_LOCAL {

// Runs the provider against a live application reference and checks the attribute array it fills.
// SetUp starts the server references before making a cookie for m_app, and the tests pass that
// cookie as m_ref. Results land in m_attributes, which Entries() turns into strings for
// comparison; TearDown empties the array before the references stop. As the array is a fixture
// member, one call's result is still there when the next call is made.
class TagCompatibilityNameProviderTest : public IONameTest {
protected:
    void SetUp() override {
        IONameTest::SetUp();
        ASSERT_EQ(VIServerRefsStart(), mgNoErr);
        m_ref = NewAppRefCookie(&m_app);
        ASSERT_NE(m_ref, 0u);
    }
    void TearDown() override {
        ZbVariantArraySetSize(&m_attributes, 0);
        VIServerRefsStop();
        IONameTest::TearDown();
    }
    // Each entry as "name:glyph:id".
    std::vector<std::string> Entries() {
        std::vector<std::string> out;
        // A null array, which is what sizing to 0 leaves, gives an empty list.
        for (int32_t i = 0; m_attributes && i < (*m_attributes)->dimSize; ++i) {
            ZbVariant* v = (*m_attributes)->elt[i];
            uint32_t glyph = 0;
            uint32_t id = 0;
            uint32_t flag = 0;
            LStrHandle name = nullptr;
            // The results for glyph and id are not checked, whereas flag and name must be present
            // on every entry.
            ZbVariantPStrGetUI32Attr(&v, kTagAttrGlyph, &glyph);
            ZbVariantPStrGetUI32Attr(&v, kTagAttrId, &id);
            EXPECT_EQ(ZbVariantPStrGetUI32Attr(&v, kTagAttrFlag, &flag), mgNoErr);
            EXPECT_EQ(flag, kTagAttrFlagValue);
            EXPECT_EQ(ZbVariantPStrGetStringAttr(&v, kTagAttrName, &name), mgNoErr);
            // The id is read as unsigned and printed as signed, so 0xFFFFFFFF would show as -1.
            out.push_back(Text(name) + ":" + std::to_string(glyph) + ":" + std::to_string(static_cast<int32_t>(id)));
            // The name handle belongs to this loop and is disposed once its text has been copied
            // into the output.
            if (name)
                DSDisposeHandle(reinterpret_cast<UHandle>(name));
        }
        return out;
    }

    ThisApp m_app{nullptr};
    uint32_t m_ref = 0;
    ZbVariantArrayHandle m_attributes = nullptr;
};

ConstPStr P(char const* p) {
    return reinterpret_cast<ConstPStr>(p);
}

TEST_F(TagCompatibilityNameProviderTest, AnEmptyViewDropsTheMinusOneItems) {
    TagCompatibilityNameProvider& provider = *GetTagCompatibilityNameProvider();
    // An IVI list lists nothing: only its end item 3 stays.
    EXPECT_EQ(provider.GetIOControlNames(m_ref, P("\003IVI"), nullptr, &m_attributes, nullptr, 0, nullptr), mgNoErr);
    EXPECT_EQ(Entries(), (std::vector<std::string>{":0:3"}));
    // The same filter again: nothing new, nothing filled.
    EXPECT_EQ(provider.GetIOControlNames(m_ref, P("\003IVI"), nullptr, &m_attributes, nullptr, 0, nullptr), 1);
    // A list with begin items 2, -1 keeps the 2, named "".
    EXPECT_EQ(provider.GetIOControlNames(m_ref, P("\006OldDAQ"), nullptr, &m_attributes, nullptr, 0, nullptr), mgNoErr);
    EXPECT_EQ(Entries(), (std::vector<std::string>{":0:2"}));
    EXPECT_EQ(provider.GetIOControlNames(m_ref, P("\003CAN"), nullptr, &m_attributes, nullptr, 0, nullptr), 7);
    // The offset gives a number this test made no cookie for; the answer is the same 7 as for the
    // class CAN above.
    EXPECT_EQ(provider.GetIOControlNames(m_ref + 1000, P("\003IVI"), nullptr, &m_attributes, nullptr, 1, nullptr), 7);
    EXPECT_EQ(provider.GetIOControlRtClickMenuItems(m_ref, nullptr, 0, P("\004VISA"), nullptr, nullptr, 0, nullptr), 4);
}

TEST_F(TagCompatibilityNameProviderTest, ClassesAndTheOpenSessionsCall) {
    EXPECT_EQ(IsTagCompatibilityTagClass(P("\004VISA")), 1);
    // The escape is octal: \014 is 12, the length of "OpenSessions".
    EXPECT_EQ(IsTagCompatibilityTagClass(P("\014OpenSessions")), 1);
    // The class match is case-sensitive.
    EXPECT_EQ(IsTagCompatibilityTagClass(P("\004visa")), 0);
    EXPECT_EQ(IsTagCompatibilityTagClass(nullptr), 0);
    LStrArrayHandle names = nullptr;
    // Whatever the class, the open-session list answers; no sessions here.
    EXPECT_EQ(GetIOControlOpenSessions(m_ref, P("\004VISA"), nullptr, 1, &names), mgNoErr);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(GetIOControlOpenSessions(0, P("\004VISA"), nullptr, 1, &names), 7);
}

}  // namespace ZB_FILE_LOCAL
