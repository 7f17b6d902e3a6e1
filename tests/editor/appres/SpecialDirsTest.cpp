// The numbered special folders, unique names in the temporary folder and the
// localised dialog VIs of the dialog archive.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "context/dirchain/ShellServices.h"
#include "editor/appres/SpecialDirs.h"
#include "editor/appres/SpecialFolderFixture.h"
#include "editor/appres/VersionCheck.h"
#include "linker/base/LoadState.h"
#include "manager/text/StringSupport.h"

namespace ZB_FILE_LOCAL {

// The tests ask for folders by number, for a unique temporary name and for dialog VIs, and compare
// error and path text as a pair. The folders come from the start-up set that the base fixture
// builds in SetUp, so a test that changes the configuration must build that set again. The dialog
// tests replace the archive lookup with a set of names, which lets them choose what an archive
// seems to contain.
class SpecialDirsTest : public SpecialFolderFixture {
protected:
    // The selector's folder as text, with its error.
    std::pair<MgErr, std::string> Special(int32_t selector) {
        AutoPath p(FEmptyPath(nullptr));
        MgErr const err = FGetSpecialDir(selector, p.Get());
        return {err, Text(p.Get())};
    }
};

// Not-a-path comes with two different outcomes. Selector 6 gives it without an error, because no
// load is under way, while 9, 10 and 22 give it with mgNotSupported. A caller must therefore look
// at the path as well as the error.
TEST_F(SpecialDirsTest, EverySelectorGivesItsFolder) {
    struct Row {
        int32_t selector;
        MgErr err;
        char const* text;
    };
    for (Row const& r : {
             Row{0, mgNoErr, "/c/ql-rt/menus"},
             Row{1, mgNoErr, "/c/ql-rt/vi.lib"},
             Row{3, mgNoErr, "/c/ql-rt/help"},
             Row{4, mgNoErr, "/c/ql-rt/project"},
             Row{5, mgNoErr, "/c/ql-rt"},
             Row{6, mgNoErr, "(not a path)"},
             Row{7, mgNoErr, "/c/ql-rt/instr.lib"},
             Row{8, mgNoErr, "/c/ql-rt/user.lib"},
             Row{9, mgNotSupported, "(not a path)"},
             Row{10, mgNotSupported, "(not a path)"},
             Row{14, mgNoErr, "/c/ql-rt/PDA"},
             Row{15, mgNoErr, "/"},
             Row{16, mgNoErr, "/c/ql-rt/system"},
             Row{17, mgNoErr, "/c/ql-rt/rvi"},
             Row{18, mgNoErr, "/c/ql-rt/examples"},
             Row{19, mgNoErr, "/c/ql-rt/system/PlugInControls"},
             Row{21, mgNoErr, "/c/ql-rt/Zembrol Data"},
             Row{22, mgNotSupported, "(not a path)"},
             Row{23, mgNoErr, "/c"},
             Row{24, mgNoErr, "/c"},
             Row{25, mgNoErr, "/c/ql-rt"},
             Row{26, mgNoErr, "/"},
             Row{27, mgNoErr, "/c/tmp"},
         }) {
        SCOPED_TRACE(r.selector);
        EXPECT_EQ(Special(r.selector), std::make_pair(r.err, std::string(r.text)));
    }
    AutoPath volume(FEmptyPath(nullptr));
    ASSERT_EQ(FGetSpecialDir(23, volume.Get()), mgNoErr);
    EXPECT_TRUE(FIsAbsPath(volume.Get()));
    // One element is what sets the volume "/c" apart from the bare root "/", which other selectors
    // give.
    EXPECT_EQ(FDepth(volume.Get()), 1);
}

TEST_F(SpecialDirsTest, ASelectorWithoutAFolderIsReportedAndGives1) {
    for (int32_t selector : {2, 11, 12, 13, 20, 29, 1000, -1}) {
        SCOPED_TRACE(selector);
        // Without this, the report of an earlier selector would satisfy the check for the next
        // one.
        m_reports.clear();
        EXPECT_EQ(Special(selector), std::make_pair(MgErr{mgArgErr}, std::string("(not a path)")));
        EXPECT_TRUE(m_reports.contains("FGetSpecialDir: Invalid Special Path Requested"));
    }
    // Selector 1 is valid, so the error comes from the missing output path alone.
    EXPECT_EQ(FGetSpecialDir(1, nullptr), mgArgErr);
}

TEST_F(SpecialDirsTest, ConfiguredFoldersAndTheSharedFolderAreFollowed) {
    // Selector 26 depends on this folder being there: without it the answer is "/", as in the
    // table test above.
    MakeFolder("/c/ql-rt/system/shared");
    m_config.SetPath("token345", "/c/myrvi");
    m_config.SetPath("token364", "/c/data");
    m_config.SetPath("token1", "/c/tmp2");
    MakeFolder("/c/tmp2");
    // SetUp has already built the paths from the defaults, so they are built again to take in the
    // values just set. "/c/myrvi" and "/c/data" are followed although the test never creates them.
    ASSERT_EQ(InitAppPaths(), mgNoErr);
    EXPECT_EQ(Special(17).second, "/c/myrvi");
    EXPECT_EQ(Special(21).second, "/c/data");
    EXPECT_EQ(Special(26).second, "/c/ql-rt/system/shared");
    EXPECT_EQ(Special(27).second, "/c/tmp2");
}

TEST_F(SpecialDirsTest, TheTopVIFolderIsThatOfTheLoadUnderWay) {
    LoadState* const saved = gLoadState;
    LoadState load(0);
    load.SetFolder(FromText("/c/project/vis"));
    // Selector 6 reads the folder through this global. It must point away from the local load
    // before the test returns, and the result is kept as text so that the check can wait until
    // then.
    gLoadState = &load;
    auto const during = Special(6);
    gLoadState = saved;
    EXPECT_EQ(during, std::make_pair(MgErr{mgNoErr}, std::string("/c/project/vis")));
}

TEST_F(SpecialDirsTest, AUniqueTemporaryNameCarriesTheProcessId) {
    // The id fills the "%ld" of the pattern: an id of 4711 would give "/c/tmp/uarc4711.tmp".
    std::string const expected = "/c/tmp/uarc" + std::to_string(static_cast<long>(gUniqueID)) + ".tmp";
    // With no path passed in, a new one is made and the caller has to destroy it. The second form
    // fills the given path and returns that same pointer.
    Path_t** made = FMakeUniqueTempPath("uarc%ld.tmp", nullptr);
    EXPECT_EQ(Text(made), expected);
    FDestroyPath(&made);
    AutoPath given(FEmptyPath(nullptr));
    EXPECT_EQ(FMakeUniqueTempPath("uarc%ld.tmp", given.Get()), given.Get());
    EXPECT_EQ(Text(given.Get()), expected);
    // Without a pattern the result is null and the given path is overwritten, so the name from the
    // call before cannot be used by mistake.
    EXPECT_EQ(FMakeUniqueTempPath(nullptr, given.Get()), nullptr);
    EXPECT_EQ(Text(given.Get()), "(not a path)");
}

// Dialog archives whose members are the names given.
class DialogVITest : public SpecialFolderFixture {
protected:
    void SetUp() override {
        SpecialFolderFixture::SetUp();
        m_saved = GetShellServices().fileInArchive;
        GetShellServices().fileInArchive = [](Path_t**, ConstPStr name, uint32_t*) {
            // The name is a Pascal string: the first byte is the length and the text follows it.
            // For "Open.vi" that byte is 7.
            std::string const n(reinterpret_cast<char const*>(name + 1), name[0]);
            return Members().count(n) ? MgErr{mgNoErr} : MgErr{fnfErr};
        };
        // The set is static and outlives each test, so names left by an earlier one are dropped
        // here.
        Members().clear();
        // The engine's language as the start-up leaves it without a resource file.
        m_savedLanguage = gZBLanguage;
        std::memcpy(m_savedLanguageName, gZBLanguageStr, sizeof m_savedLanguageName);
        gZBLanguage = 0;
        gZBLanguageStr[0] = 0;
    }
    void TearDown() override {
        // The language and the lookup are put back before the base fixture takes its sandbox
        // apart.
        gZBLanguage = m_savedLanguage;
        std::memcpy(gZBLanguageStr, m_savedLanguageName, sizeof m_savedLanguageName);
        GetShellServices().fileInArchive = m_saved;
        SpecialFolderFixture::TearDown();
    }
    static std::set<std::string>& Members() {
        static std::set<std::string> s_members;
        return s_members;
    }
    std::pair<MgErr, std::string> Find(char const* name) {
        AutoPath p(FEmptyPath(nullptr));
        MgErr const err = FFindDialogVI(p.Get(), PName(name));
        return {err, Text(p.Get())};
    }
    decltype(ShellServices::fileInArchive) m_saved = nullptr;
    int32_t m_savedLanguage = 0;
    char m_savedLanguageName[sizeof gZBLanguageStr] = {};
};

// The language's prefix is tried first, then "rtd_" alone, then "en_rtd_". Each step below offers
// only some of these names, so the one that is found shows the order.
TEST_F(DialogVITest, TheLanguagesNameComesFirstThenThePlainOneThenTheEnglishOne) {
    // At this point there is no archive file at all; further down the file exists but has no
    // members. Both give fnfErr and not-a-path.
    EXPECT_EQ(Find("Open.vi"), std::make_pair(MgErr{fnfErr}, std::string("(not a path)")));
    MakeFolder("/c/ql-rt/system/English");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next search.
    std::ofstream(m_root.Host("/c/ql-rt/system/English/rvidialogs.rsc")) << "archive";
    std::string const archive = "/c/ql-rt/system/English/rvidialogs.rsc/";
    EXPECT_EQ(Find("Open.vi"), std::make_pair(MgErr{fnfErr}, std::string("(not a path)")));
    Members() = {"en_rtd_Open.vi"};
    // The archive counts as a folder in the result: the member's name follows the archive's own
    // path.
    EXPECT_EQ(Find("Open.vi"), std::make_pair(MgErr{mgNoErr}, archive + "en_rtd_Open.vi"));
    Members() = {"en_rtd_Open.vi", "rtd_Open.vi"};
    // English is the language here, so its own name is tried first.
    EXPECT_EQ(Find("Open.vi"), std::make_pair(MgErr{mgNoErr}, archive + "en_rtd_Open.vi"));
    Members() = {"rtd_Open.vi"};
    EXPECT_EQ(Find("Open.vi"), std::make_pair(MgErr{mgNoErr}, archive + "rtd_Open.vi"));

    // From here the language's prefix is "fr_rtd_", and it wins while all three names are present.
    // The archive is still the one in the English folder.
    gZBLanguage = 1;
    Members() = {"fr_rtd_Open.vi", "rtd_Open.vi", "en_rtd_Open.vi"};
    auto const own = Find("Open.vi");
    // With only this name left, the search has to pass over both the language's own name and the
    // plain one before it succeeds.
    Members() = {"en_rtd_Open.vi"};
    auto const english = Find("Open.vi");
    EXPECT_EQ(own, std::make_pair(MgErr{mgNoErr}, archive + "fr_rtd_Open.vi"));
    EXPECT_EQ(english, std::make_pair(MgErr{mgNoErr}, archive + "en_rtd_Open.vi"));
}

}  // namespace ZB_FILE_LOCAL
