// The filter variant of an I/O name control turned into request fields.
#include "IO/tags/TagFilterVariant.h"

#include <gtest/gtest.h>

#include <string>

#include "IO/IOTestSupport.h"
#include "IO/tags/TagStrings.h"
#include "data/variant/ZbVariant.h"
#include "data/variant/ZbVariantAttributeAPI.h"

namespace ZB_FILE_LOCAL {

class TagFilterVariantTest : public IONameTest {
protected:
    void TearDown() override {
        ZbVariantDestroy(m_filter);
        IONameTest::TearDown();
    }
    void SetString(unsigned char const* name, std::string const& text) {
        ASSERT_EQ(ZbVariantPStrSetStringAttr(&m_filter, name, L(text)), mgNoErr);
    }
    ZbVariant* m_filter = nullptr;
};

TEST_F(TagFilterVariantTest, NoVariantOrNoAttributesGiveTheDefaults) {
    ControlTagInfo info;
    info.displayFilter = 9;
    EXPECT_EQ(ConvertTagAttrVarToTagInfo(nullptr, &info), mgNoErr);
    EXPECT_EQ(info.typeClass, -1);
    EXPECT_EQ(info.displayFilter, 0u);
    EXPECT_EQ(info.subTypeClass, -1);
    EXPECT_EQ(info.device, -1);
    EXPECT_EQ(ConvertTagAttrVarToTagInfo(nullptr, nullptr), mgArgErr);
}

TEST_F(TagFilterVariantTest, DisplayFilterAloneLeavesTheIndicesNone) {
    ASSERT_EQ(ZbVariantPStrSetUI32Attr(&m_filter, kTagAttrDisplayFilter, 0x2003), mgNoErr);
    ControlTagInfo info;
    EXPECT_EQ(ConvertTagAttrVarToTagInfo(m_filter, &info), mgNoErr);
    EXPECT_EQ(info.displayFilter, 0x2003u);
    EXPECT_EQ(info.typeClass, -1);
    EXPECT_EQ(info.subTypeClass, -1);
    EXPECT_EQ(info.device, -1);
}

TEST_F(TagFilterVariantTest, StringsAreInternedIgnoringCaseAndCut) {
    SetString(kTagAttrTypeClass, "Serial");
    SetString(kTagAttrSubTypeClass, std::string(300, 's'));
    SetString(kTagAttrDevice, "Dev1");
    SetString(kTagAttrAppVIServer, "server");
    ControlTagInfo info;
    EXPECT_EQ(ConvertTagAttrVarToTagInfo(m_filter, &info), mgNoErr);
    EXPECT_EQ(info.typeClass, InternTagString("serial"));
    EXPECT_EQ(info.device, InternTagString("DEV1"));
    char const* text = nullptr;
    GetTagString(info.subTypeClass, &text);
    EXPECT_EQ(std::string(text), std::string(255, 's'));
}

}  // namespace ZB_FILE_LOCAL
