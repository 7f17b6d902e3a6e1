// Releasing a loaded module that came with a temporary file: the file is
// removed and its path freed; a file that cannot be removed is reported and
// the module is unloaded all the same. Engine paths lie in a sandboxed root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "manager/app/ExternalCode.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

constexpr unsigned char kTestModule[] = "\x0D" "zbextcodetest";
constexpr char kRemoveFailed[] = "ReleaseExternalCode: FRemove returns ";

class ExtCodeReleaseTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ASSERT_TRUE(fs::create_directories(TempHost()));
    }

    fs::path TempHost() const { return m_box.Host(kTempDirText); }

    // The module written to a file of the temporary folder, as code that
    // cannot be loaded where it lies is.
    void WriteModuleCopy(std::string const& name) const {
        fs::copy_file(ZB_MANAGER_TEST_LIBRARY, TempHost() / name);
    }

    static Path_t** PathOf(std::string const& text) {
        Path_t** p = nullptr;
        EXPECT_EQ(mgNoErr, FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &p)) << text;
        return p;
    }

    // Prepares the test module with the file as its temporary file and
    // releases it: the module must be unloaded and the path freed.
    static void PrepareAndRelease(Path_t** file) {
        ExtCodeHeader* header = nullptr;
        ASSERT_EQ(mgNoErr, PrepELFSharedLibResource("x", 1, &header, kTestModule));
        auto module = static_cast<MODULE_ID>(header->dataOrModule);
        header->temporaryFile = file;
        ReleaseExternalCode(header);
        EXPECT_EQ(ERROR, VxFreeLibrary(module, 0)) << "the module is still loaded";
        EXPECT_EQ(0, DSHandleIsValid(reinterpret_cast<UHandle>(file))) << "the path is not freed";
    }

    HostRootSandbox m_box;
};

TEST_F(ExtCodeReleaseTest, TheTemporaryFileGoesWithTheModule) {
    WriteModuleCopy("zbextcodetest.so");
    CapturedReports reports;
    PrepareAndRelease(PathOf(std::string(kTempDirText) + "/zbextcodetest.so"));
    EXPECT_TRUE(fs::is_empty(TempHost()));
    EXPECT_EQ(0u, reports.count());
}

TEST_F(ExtCodeReleaseTest, AFileThatCannotBeRemovedIsReportedAndTheReleaseCompletes) {
    fs::create_directory(TempHost() / "full");
    std::ofstream(TempHost() / "full" / "zbextcodetest.so") << "code";
    struct Case {
        char const* what;
        std::string path;
    } const cases[] = {
        {"a folder that is not empty", std::string(kTempDirText) + "/full"},
        {"a file that is not there", std::string(kTempDirText) + "/zbNoSuchFile.so"},
        {"a relative path", "zbextcodetest.so"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedReports reports;
        PrepareAndRelease(PathOf(c.path));
        ASSERT_EQ(1u, reports.count());
        EXPECT_NE(std::string::npos, reports.last().text.find(kRemoveFailed));
        EXPECT_NE(std::string::npos, reports.last().text.find("\"" + c.path + "\""));
        EXPECT_EQ(kDPrintf, reports.last().level);
    }
    EXPECT_TRUE(fs::exists(TempHost() / "full" / "zbextcodetest.so"));
}

TEST_F(ExtCodeReleaseTest, TheFileIsRemovedWhenTheModuleCannotBeUnloaded) {
    WriteModuleCopy("zbextcodetest.so");
    // The program's own module was not loaded as a library.
    MODULE_ID program = moduleFindByAddress(reinterpret_cast<void const*>(&ReleaseExternalCode));
    ASSERT_NE(nullptr, program);
    ExtCodeHeader header{};
    header.dataOrModule = program;
    header.temporaryFile = PathOf(std::string(kTempDirText) + "/zbextcodetest.so");
    Path_t** file = header.temporaryFile;
    CapturedReports reports;
    ReleaseExternalCode(&header);
    EXPECT_TRUE(reports.contains("ReleaseExternalCode: ERROR "));
    EXPECT_FALSE(reports.contains(kRemoveFailed));
    EXPECT_TRUE(fs::is_empty(TempHost()));
    EXPECT_EQ(0, DSHandleIsValid(reinterpret_cast<UHandle>(file)));
}

}  // namespace ZB_FILE_LOCAL
