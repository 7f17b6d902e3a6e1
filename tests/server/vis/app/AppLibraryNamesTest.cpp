// Application property 145: the names of the project libraries in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/base/LinkObjTypes.h"
#include "manager/text/StringSupport.h"
#include "server/vis/app/AppProperties.h"
#include "support/LStrTestSupport.h"

namespace ZB_FILE_LOCAL {

// Puts libraries and a VI into two contexts of a link graph and reads property 145 back as text.
// Names passes a null application, so no single context is singled out, and sorts the result to
// make the checks independent of the array's order.
class AppLibraryNamesTest : public LinkGraphTest {
protected:
    std::vector<std::string> Names() {
        LStrArrayHandle h = nullptr;
        EXPECT_EQ(AppGetAttribute(nullptr, 145, &h, nullptr), mgNoErr);
        std::vector<std::string> out;
        // A null handle and a zero dimSize both give an empty vector.
        for (int32_t i = 0; h && i < (*h)->dimSize; ++i)
            out.push_back(LStrText((*h)->elt[i]));
        LStrArraySetSize(&h, 0);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(AppLibraryNamesTest, EveryLibraryOfEveryContextAndNothingElse) {
    EXPECT_TRUE(Names().empty());
    Make("Alpha.zbl", A(), kLinkObjLibrary);
    Make("Beta.zbl", B(), kLinkObjLibrary);
    Make("Main.vi", A(), kLinkObjVI);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha.zbl", "Beta.zbl"}));
}

}  // namespace ZB_FILE_LOCAL
