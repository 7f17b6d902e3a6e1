// The application methods that ask for a target's I/O names and attributes:
// the filter they pass and how they report the tag service's answers.
#include "IO/IOControlAppMethods.h"

#include <gtest/gtest.h>

#include <string>

#include "IO/IOTestSupport.h"
#include "IO/TagDriverTable.h"
#include "IO/TargetTags.h"

namespace ZB_FILE_LOCAL {

class IOControlAppMethodsTest : public IONameTest {
protected:
    void SetUp() override {
        IONameTest::SetUp();
        Place(ZB_FAKE_DRIVER_FULL, std::string(kTestDriverDir) + "/Belmorn.so");
    }
    void TearDown() override {
        LStrArraySetSize(&m_names, 0);
        IONameTest::TearDown();
    }
    template <class Proc>
    static Proc Driver(char const* name) {
        TagClassFunctionPtrs const* e = TagClassFunctionPtrsAt(
            GetTagClassFunctionPtrsTableIndex(reinterpret_cast<ConstPStr>("\010Terrapod"), nullptr));
        char* value = nullptr;
        EXPECT_TRUE(e && e->module && moduleSymFind(e->module, name, &value) == OK) << name;
        return reinterpret_cast<Proc>(value);
    }
    LStrArrayHandle m_names = nullptr;
};

TEST_F(IOControlAppMethodsTest, TheServerTravelsAsTheFilterAndFailuresCollapseToOne) {
    EXPECT_EQ(AppMethodGetIOControlNames(nullptr, L("Terrapod"), nullptr, &m_names), 1);
    EXPECT_EQ(Driver<int (*)()>("FakeTagDriverFilterGiven")(), 0);
    EXPECT_EQ(AppMethodGetIOControlNames(nullptr, L("Terrapod"), L("srv:3363"), &m_names), 1);
    EXPECT_EQ(Driver<int (*)()>("FakeTagDriverFilterGiven")(), 1);
    EXPECT_STREQ(Driver<char const* (*)()>("FakeTagDriverAppVIServer")(), "srv:3363");
    EXPECT_EQ(Driver<int (*)()>("FakeTagDriverNamesCalls")(), 2);
    EXPECT_EQ(AppMethodGetIOControlNames(nullptr, L("MachineAlias"), nullptr, &m_names), 1);
}

TEST_F(IOControlAppMethodsTest, AttributesAnswerTheProvidersStatus) {
    LStrArrayHandle attributes = nullptr;
    // The driver has no attribute entry point.
    EXPECT_EQ(AppMethodGetIOControlAttributes(nullptr, L("Terrapod"), L("x"), L("srv"), &attributes), 53);
    EXPECT_EQ(AppMethodGetIOControlAttributes(nullptr, L("Nothing"), L("x"), nullptr, &attributes), kNoNameProvider);
    // The tag lists' provider writes nothing and answers 0.
    EXPECT_EQ(AppMethodGetIOControlAttributes(nullptr, L("VISA"), L("x"), nullptr, &attributes), mgNoErr);
    EXPECT_EQ(attributes, nullptr);
}

}  // namespace ZB_FILE_LOCAL
