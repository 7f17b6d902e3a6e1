// Language codes of language numbers and the language folders installed in
// the resource folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "editor/appres/Languages.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/FakeAppInterface.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// The first byte is the length and the text follows without a terminator: {2, 'e', 'n'} gives
// "en".
std::string Text(ConstPStr p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

// Copies the elements into ordinary strings, which stay valid after the handles are disposed of. A
// null element stands for an empty string and must not be dereferenced.
std::vector<std::string> Texts(LStrArrayHandle a) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < (*a)->dimSize; ++i) {
        LStrHandle s = (*a)->elt[i];
        out.push_back(s ? std::string(reinterpret_cast<char const*>((*s)->str), size_t((*s)->cnt)) : "");
    }
    return out;
}

// Lays out language folders in a sandboxed resource folder, runs the listing over them and
// compares the result as plain strings. The process zone has to exist first, since the lists are
// allocated as handles.
class LanguagesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureProcessZone(), mgNoErr); }

    // Creates the folder below the resource folder and puts a one-byte file in it for each name;
    // the content plays no part in the expectations.
    void Folder(std::string const& name, std::vector<std::string> const& files) {
        auto const dir = m_root.Host(std::string(kSystemDirText) + "/" + name);
        std::filesystem::create_directories(dir);
        for (std::string const& f : files)
            std::ofstream(dir / f) << "x";
    }
    std::vector<std::vector<std::string>> Installed(MgErr expected) {
        // Four zeroed bytes are an array whose dimSize is 0, the empty list the call then fills.
        auto codes = reinterpret_cast<LStrArrayHandle>(DSNewHClr(sizeof(int32_t)));
        auto names = reinterpret_cast<LStrArrayHandle>(DSNewHClr(sizeof(int32_t)));
        EXPECT_EQ(GetInstalledLanguages(codes, names), expected);
        // The copy has to come before the loop below, which frees the memory it reads from.
        std::vector<std::vector<std::string>> out{Texts(codes), Texts(names)};
        for (LStrArrayHandle a : {codes, names}) {
            // Each element is a handle of its own, so the elements go first; once the array is
            // gone they could no longer be reached.
            for (int32_t i = 0; i < (*a)->dimSize; ++i)
                if ((*a)->elt[i])
                    DSDisposeHandle(reinterpret_cast<UHandle>((*a)->elt[i]));
            DSDisposeHandle(reinterpret_cast<UHandle>(a));
        }
        return out;
    }

    HostRootSandbox m_root;
    FakeAppInterface m_app;
    ScopedMGApp m_scopedApp{&m_app};
    CapturedReports m_reports;
};

// Numbers 2 and 22 have no code and fall back to "en" with a warning. Number 0 gives "en" as well,
// but silently, so the report is what tells a real English from the fallback.
TEST_F(LanguagesTest, CodesByNumber) {
    struct Case {
        int32_t language;
        char const* code;
        bool reported;
    } const cases[] = {{0, "en", false}, {1, "fr", false}, {3, "de", false}, {14, "ja", false},
                       {23, "ko", false}, {33, "zh-cn", false}, {2, "en", true}, {22, "en", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.language);
        m_reports.clear();
        unsigned char code[256] = {};
        GetLanguageCode(c.language, code);
        EXPECT_EQ(Text(code), c.code);
        std::string const report =
            "Unknown language " + std::to_string(c.language) + " in GetLanguageCode.  Defaulting to English";
        EXPECT_EQ(m_reports.contains(report), c.reported);
        if (c.reported) {
            EXPECT_EQ(m_reports.last().level, kDWarn);
        }
    }
}

TEST_F(LanguagesTest, NoBufferIsReported) {
    // Language 0 is a known number, so the missing buffer is the only thing left to report.
    GetLanguageCode(0, nullptr);
    EXPECT_TRUE(m_reports.contains("Unallocated PStr passed into GetLanguageCode"));
}

// "fr" is left out for want of vidialogs.rsc. "ja" counts although its file names differ in case
// and a third file lies beside them. The loose rtapp.rsc is a file directly in the resource folder
// and adds no language.
TEST_F(LanguagesTest, FoldersWithBothFilesAreLanguages) {
    Folder("de", {"zbapp.rsc", "vidialogs.rsc"});
    Folder("fr", {"zbapp.rsc"});
    Folder("ja", {"ZBAPP.RSC", "VIDialogs.rsc", "other"});
    std::ofstream(m_root.Host(std::string(kSystemDirText) + "/rtapp.rsc")) << "x";
    auto const got = Installed(mgNoErr);
    EXPECT_EQ(got[0], (std::vector<std::string>{"de", "ja"}));
    EXPECT_EQ(got[1], (std::vector<std::string>{"de", "ja"}));
}

// Each folder holds one of the two files, and the halves do not add up across folders: the call
// returns kNoLanguagesErr and the list of codes stays empty.
TEST_F(LanguagesTest, FoldersLackingDialogsGiveNone) {
    Folder("de", {"zbapp.rsc"});
    Folder("en", {"vidialogs.rsc"});
    EXPECT_EQ(Installed(kNoLanguagesErr)[0], std::vector<std::string>{});
}

// On a case-sensitive host these are two complete folders, yet one entry is expected. Only the
// sizes are checked, so which spelling is kept stays open.
TEST_F(LanguagesTest, FoldersDifferingInCaseAreOneLanguage) {
    Folder("de", {"zbapp.rsc", "vidialogs.rsc"});
    Folder("DE", {"zbapp.rsc", "vidialogs.rsc"});
    auto const got = Installed(mgNoErr);
    ASSERT_EQ(got[0].size(), 1u);
    EXPECT_EQ(got[1].size(), 1u);
}

TEST_F(LanguagesTest, ListsMustBeGiven) {
    EXPECT_EQ(GetInstalledLanguages(nullptr, nullptr), mgArgErr);
    EXPECT_EQ(ListInstalledLanguages(nullptr, nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
