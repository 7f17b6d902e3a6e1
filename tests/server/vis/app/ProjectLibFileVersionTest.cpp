// Method 2158: the version of a project-library file, read from the file
// without building the library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "context/app/TargetRefRequests.h"
#include "data/support/DataServicesScope.h"
#include "manager/text/MD5.h"
#include "panel/load/VIFileFixture.h"
#include "project/document/ProjectData.h"
#include "server/vis/app/AppMethods.h"
#include "support/LStrTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

std::string Library(std::string const& attributes) {
    return "<?xml version='1.0'?>\n<Library Type='Library'" + attributes + ">\n</Library>\n";
}

class ProjectLibFileVersionTest : public VIFileTest {
protected:
    void Write(std::string const& text) {
        std::ofstream(m_box.Host("/c/v/fixture.zbl"), std::ios::binary) << text;
    }
    // Method 2158 on the path: the text in P0, the number in P2.
    MgErr Call(std::string const& path, std::string* text, uint32_t* number) {
        OwnedPath p = EnginePath(path);
        Path_t** pathH = p.get();
        LStrHandle h = nullptr;
        ZBObjParamRec recs[3];
        recs[0].data = &h;
        recs[1].data = &pathH;
        recs[2].data = number;
        MgErr const err = AppDoMethodImplementation(nullptr, 2158, 3, recs, PropMethOptions(), nullptr, nullptr, nullptr);
        *text = LStrText(h);
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
        return err;
    }
    DataServicesScope m_data;
};

TEST_F(ProjectLibFileVersionTest, AnswersTheRootsVersionAsTextAndNumber) {
    struct Case {
        char const* attributes;
        char const* text;
        uint32_t number;
    };
    const Case cases[] = {
        {" ZBVersion='8208001'", "8208001", 0x08208001u},
        {" ZBVersion='8008000'", "8008000", 0x08008000u},
        {" ZBVersion='8.0.1'", "8.0.1", kZBVersionDotted},
        // The document takes a library without a version for the oldest it reads.
        {"", nullptr, gZBVersionOldestCompatible},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.attributes);
        Write(Library(c.attributes));
        std::string text;
        uint32_t number = 0;
        ASSERT_EQ(Call("/c/v/fixture.zbl", &text, &number), mgNoErr);
        if (c.text)
            EXPECT_EQ(text, c.text);
        else
            EXPECT_FALSE(text.empty());
        EXPECT_EQ(number, c.number);
    }
}

TEST_F(ProjectLibFileVersionTest, AnUnreadableVersionIsAnInvalidArgument) {
    const char* const texts[] = {
        "",                                                     // empty file
        "<?xml version='1.0'?>\n<Library Type='Library' ZBVer",  // cut short
        "not xml at all",
        "<?xml version='1.0'?>\n<Library Type='Library' ZBVersion='zz'>\n</Library>\n",  // no number
        // a trailer that does not match
        ("<?xml version='1.0'?>\n<Library Type='Library' ZBVersion='8208001'>\n</Library>\n"
         "<?sig 00000000000000000000000000000000>"),
    };
    for (char const* t : texts) {
        SCOPED_TRACE(t);
        Write(t);
        std::string text = "untouched";
        uint32_t number = 7;
        EXPECT_EQ(Call("/c/v/fixture.zbl", &text, &number), mgArgErr);
        EXPECT_EQ(number, 7u);
    }
}

TEST_F(ProjectLibFileVersionTest, AMissingFileOrPathIsAnInvalidArgument) {
    std::string text;
    uint32_t number = 0;
    EXPECT_EQ(Call("/c/v/absent.zbl", &text, &number), mgArgErr);
    ZBObjParamRec recs[3];
    EXPECT_EQ(AppDoMethodImplementation(nullptr, 2158, 3, recs, PropMethOptions(), nullptr, nullptr, nullptr),
              mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
