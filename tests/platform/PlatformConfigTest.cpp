// Tests of the configuration manager over INI files.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "HostRootSandbox.h"
#include "platform/PlatformConfig.h"

namespace ZB_FILE_LOCAL {

// Gives each test an empty host root and a manager for one INI path in it. Tests write and read
// the host file directly, so that they check the exact bytes and not just what the manager reads
// back.
class PlatformConfigTest : public testing::Test {
protected:
    std::string HostText() const {
        return m_root.Read(kPath);
    }
    // Replaces the whole file. The folder is created first because a stream does not make one,
    // binary mode keeps "\r\n" as written, and the temporary stream is closed at the end of the
    // statement, before the manager looks at the file.
    void WriteHost(std::string const& text) {
        std::filesystem::create_directories(m_root.Host("/c"));
        std::ofstream(m_root.Host(kPath), std::ios::binary) << text;
    }

    static constexpr char kPath[] = "/c/ql-rt.ini";
    // Declared before the manager, so the host root is set before the manager is made and outlives
    // it.
    HostRootSandbox m_root;
    std::unique_ptr<PlatformConfigManager> m_cfg = PlatformNewIniConfig(kPath);
};

TEST_F(PlatformConfigTest, MissingFileGivesTheDefaultAndIsNotCreatedByRemove) {
    EXPECT_EQ(m_cfg->Get("zbrt", "key", "dflt"), "dflt");
    // A null default comes back as an empty string.
    EXPECT_EQ(m_cfg->Get("zbrt", "key", nullptr), "");
    EXPECT_TRUE(m_cfg->Remove("zbrt", "key"));
    EXPECT_FALSE(std::filesystem::exists(m_root.Host(kPath)));
}

TEST_F(PlatformConfigTest, SetCreatesTheFileUnderTheHostRoot) {
    ASSERT_TRUE(m_cfg->Set("zbrt", "server.tcp.port", "3363"));
    EXPECT_EQ(HostText(), "[zbrt]\nserver.tcp.port=3363\n");
    EXPECT_EQ(m_cfg->Get("zbrt", "server.tcp.port", ""), "3363");
    // Setting a key again replaces its line instead of adding a second one.
    ASSERT_TRUE(m_cfg->Set("zbrt", "server.tcp.port", "3364"));
    EXPECT_EQ(HostText(), "[zbrt]\nserver.tcp.port=3364\n");
}

TEST_F(PlatformConfigTest, ReadsHandWrittenFilesAndKeepsWhatItDoesNotChange) {
    // Covers "\r\n" line ends, blanks around key and value, a value that contains '=' and both
    // comment signs. A line is split at its first '=' and both parts are trimmed, so "  key =  a =
    // b  " reads as "a = b".
    WriteHost("; settings\r\n[other]\r\nkey = other\r\n\r\n[zbrt]\r\n  key =  a = b  \r\n# note\r\nflag=on\r\n\r\n[last]\r\nx=1\r\n");
    EXPECT_EQ(m_cfg->Get("zbrt", "key", ""), "a = b");
    EXPECT_EQ(m_cfg->Get("other", "key", ""), "other");
    EXPECT_EQ(m_cfg->Get("zbrt", "Key", "none"), "none");  // exact bytes
    EXPECT_EQ(m_cfg->Get("zbrt", "# note", "none"), "none");
    EXPECT_EQ(m_cfg->Get("ZBRT", "flag", "none"), "none");

    ASSERT_TRUE(m_cfg->Set("zbrt", "added", "1"));
    // The rewritten file has "\n" line ends, but the untouched lines keep their blanks and
    // comments. The new key goes after the last filled line of its section, before the blank line
    // that separates it from the next.
    EXPECT_EQ(HostText(), "; settings\n[other]\nkey = other\n\n[zbrt]\n  key =  a = b  \n# note\nflag=on\nadded=1\n\n[last]\nx=1\n");
    ASSERT_TRUE(m_cfg->Set("new", "k", "v"));
    EXPECT_EQ(m_cfg->Get("new", "k", ""), "v");
    EXPECT_EQ(m_cfg->Get("last", "x", ""), "1");
}

TEST_F(PlatformConfigTest, RemoveTakesEveryLineOfTheKeyInTheSection) {
    // The section appears twice. Get takes the first match, 1, while Remove must also reach the 4
    // in the second part; otherwise the old value would show up again after the removal. The
    // emptied section header stays.
    WriteHost("[zbrt]\nk=1\nj=2\n[other]\nk=3\n[zbrt]\nk=4\n");
    EXPECT_EQ(m_cfg->Get("zbrt", "k", ""), "1");
    ASSERT_TRUE(m_cfg->Remove("zbrt", "k"));
    EXPECT_EQ(HostText(), "[zbrt]\nj=2\n[other]\nk=3\n[zbrt]\n");
    EXPECT_EQ(m_cfg->Get("zbrt", "k", "gone"), "gone");
    EXPECT_EQ(m_cfg->Get("other", "k", ""), "3");
}

TEST_F(PlatformConfigTest, RefusesTextsThatWouldNotReadBackAsOneLine) {
    WriteHost("[zbrt]\nx=1\n");
    // Each text would change its meaning in the file: a line break would start a new line or
    // section, "a=b" would read back as key "a", a leading blank would be trimmed, "[k" and ";k"
    // would look like a header and a comment, and ']' would end the section name early.
    struct Case {
        char const* section;
        char const* key;
        char const* value;
    } const cases[] = {
        {"zbrt", "k", "a\n[zbrt]\nx=2"}, {"zbrt", "k", "a\rb"},  {"zbrt", "a=b", "1"},
        {"zbrt", "", "1"},               {"zbrt", " k", "1"},     {"zbrt", "[k", "1"},
        {"zbrt", ";k", "1"},             {"a]b", "k", "1"},       {"", "k", "1"},
        {nullptr, "k", "1"},             {"zbrt", nullptr, "1"},  {"zbrt", "k", nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "(null)");
        EXPECT_FALSE(m_cfg->Set(c.section, c.key, c.value));
    }
    // Every refusal must come before anything is written.
    EXPECT_EQ(HostText(), "[zbrt]\nx=1\n");
}

TEST_F(PlatformConfigTest, UnreadableFileIsNeitherReadNorReplaced) {
    std::filesystem::create_directories(m_root.Host(kPath));  // a folder where the file should be
    // Get has no way to report an error and falls back to the default, while Set and Remove return
    // false and leave the folder alone.
    EXPECT_EQ(m_cfg->Get("zbrt", "k", "dflt"), "dflt");
    EXPECT_FALSE(m_cfg->Set("zbrt", "k", "1"));
    EXPECT_FALSE(m_cfg->Remove("zbrt", "k"));
    EXPECT_TRUE(std::filesystem::is_directory(m_root.Host(kPath)));
}

// The reason a file cannot be read, for a caller that must tell it apart
// from an empty configuration.
TEST_F(PlatformConfigTest, TheReadErrorTellsAnUnreadableFileFromAMissingOne) {
    EXPECT_EQ(PlatformIniReadError(kPath), 0) << "missing";
    WriteHost("[zbrt]\nk=1\n");
    EXPECT_EQ(PlatformIniReadError(kPath), 0) << "readable";
    // The file has to go first, since a folder cannot be created under a name that a file holds.
    std::filesystem::remove(m_root.Host(kPath));
    std::filesystem::create_directories(m_root.Host(kPath));
    EXPECT_EQ(PlatformIniReadError(kPath), EISDIR) << "a folder";
    std::filesystem::remove(m_root.Host(kPath));
    // 5 MiB of comment signs, refused for the size alone.
    WriteHost(std::string(5u << 20, ';'));
    EXPECT_EQ(PlatformIniReadError(kPath), EFBIG) << "oversized";
}

TEST_F(PlatformConfigTest, OversizedFileIsNotTakenForAConfigurationFile) {
    // A valid entry stands in front of the filler, so reading just the beginning of the file would
    // wrongly find k=1.
    WriteHost("[zbrt]\nk=1\n" + std::string(5u << 20, ';'));
    EXPECT_EQ(m_cfg->Get("zbrt", "k", "dflt"), "dflt");
    EXPECT_FALSE(m_cfg->Set("zbrt", "k", "2"));
    // The 11 bytes are "[zbrt]\n" with 7 and "k=1\n" with 4; the refused Set has neither cut nor
    // extended the file.
    EXPECT_EQ(std::filesystem::file_size(m_root.Host(kPath)), 11u + (5u << 20));
}

TEST_F(PlatformConfigTest, ManagersOfOneFileSeeEachOthersChanges) {
    // Opened before the first change, so a manager that kept its own copy of the file would miss
    // what the other one writes.
    auto other = PlatformNewIniConfig(kPath);
    ASSERT_TRUE(m_cfg->Set("zbrt", "k", "1"));
    EXPECT_EQ(other->Get("zbrt", "k", ""), "1");
    ASSERT_TRUE(other->Remove("zbrt", "k"));
    EXPECT_EQ(m_cfg->Get("zbrt", "k", "gone"), "gone");
}

TEST_F(PlatformConfigTest, PathOutsideTheEngineNamesIsRefused) {
    // An engine path starts with '/' and must not climb out of the host root. The file is looked
    // for in the parent of the sandbox, where "/../escape.ini" would end up.
    auto relative = PlatformNewIniConfig("relative.ini");
    EXPECT_EQ(relative->Get("zbrt", "k", "dflt"), "dflt");
    EXPECT_FALSE(relative->Set("zbrt", "k", "1"));
    auto climbing = PlatformNewIniConfig("/../escape.ini");
    EXPECT_FALSE(climbing->Set("zbrt", "k", "1"));
    EXPECT_FALSE(std::filesystem::exists(m_root.Dir().parent_path() / "escape.ini"));
}

// Answers each Get with the path it was made for, which shows that the factory was used and which
// path it was given.
class FixedConfig final : public PlatformConfigManager {
public:
    explicit FixedConfig(std::string path) : m_path(std::move(path)) {}
    std::string Get(char const*, char const*, char const*) override { return m_path; }
    bool Set(char const*, char const*, char const*) override { return false; }
    bool Remove(char const*, char const*) override { return false; }

private:
    std::string m_path;
};

std::unique_ptr<PlatformConfigManager> MakeFixed(std::string const& path) {
    return std::make_unique<FixedConfig>(path);
}

TEST(PlatformConfigFactoryTest, TestsCanPutTheirOwnManagers) {
    // The call returns the factory it replaces, at first the INI one. Null puts the INI factory
    // back, which must happen before the test ends because the setting is shared by the whole
    // process.
    PlatformConfigFactory old = PlatformSetConfigFactory(MakeFixed);
    EXPECT_EQ(old, &PlatformNewIniConfig);
    EXPECT_EQ(PlatformOpenConfig("/c/x.ini")->Get("zbrt", "k", ""), "/c/x.ini");
    EXPECT_EQ(PlatformSetConfigFactory(nullptr), &MakeFixed);
    // The INI manager is in use again from here, so it needs an empty host root to find nothing
    // in.
    HostRootSandbox root;
    EXPECT_EQ(PlatformOpenConfig("/c/x.ini")->Get("zbrt", "k", "dflt"), "dflt");
}

}  // namespace ZB_FILE_LOCAL
