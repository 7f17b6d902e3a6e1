// Opened documents: relative paths made absolute against the working
// directory or the library folder, the context an event names, files by
// their type, and the top-level members of an archive.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "context/dirchain/ShellServices.h"
#include "editor/ShellTestSupport.h"
#include "editor/documents/OpenDocument.h"
#include "manager/path/PathText.h"
#include "manager/report/FourCharCode.h"
#include "support/RsrcTestSupport.h"

namespace ZB_FILE_LOCAL {

using Calls = std::vector<std::string>;

// Log of the opened instruments. The stub installed in SetUp appends path, space, flags and
// semicolon for each call, so one string comparison checks which files were opened, with which
// flags and in which order.
std::string gOpened;

class OpenDocumentTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_EQ(InitResourceManager(), mgNoErr);
        // The working directory belongs to the whole process, so it is remembered here before a
        // test moves it.
        m_cwd = std::filesystem::current_path();
        gOpened.clear();
        gTemplate = 0;
        // The stub has no captures and so writes to the global log. It reports success without
        // loading anything, which lets the tests use paths that have no file behind them.
        GetMainEventServices().openInstrument = [](ZBContext*, Path_t** path, int32_t flags) {
            gOpened += Text(path) + " " + std::to_string(flags) + ";";
            return MgErr{0};
        };
    }
    void TearDown() override {
        // m_box is destroyed only after TearDown has returned, so going back first means the
        // process no longer stands in a sandbox folder by then.
        std::filesystem::current_path(m_cwd);
        GetShellServices() = {};
        gTemplate = 0;
        ShellFixture::TearDown();
    }

    // The caller owns the returned path. It disposes it with FDestroyPath unless the function
    // under test takes the handle over, as OpenArchiveDocument does.
    static Path_t** PathOf(std::string const& text) {
        Path_t** p = nullptr;
        EXPECT_EQ(FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &p), mgNoErr);
        return p;
    }
    // The text is copied by its stored count, not up to a terminator, and before its handle is
    // disposed. The path itself stays with the caller.
    static std::string Text(Path_t** p) {
        LStr** text = nullptr;
        EXPECT_EQ(FPathToAZString(p, &text), mgNoErr);
        std::string s(reinterpret_cast<char const*>((*text)->str), static_cast<size_t>((*text)->cnt));
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
        return s;
    }
    // Takes a path as the engine writes it and creates the file at its place in the sandbox. The
    // parent folders are made first because an ofstream creates none. Without bytes the file is
    // empty, which is enough where only its existence counts.
    void MakeHostFile(std::string const& enginePath, Bytes const& bytes = {}) {
        std::filesystem::create_directories(m_box.Host(enginePath).parent_path());
        std::ofstream out(m_box.Host(enginePath), std::ios::binary);
        out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    HostRootSandbox m_box;
    std::filesystem::path m_cwd;
};

TEST_F(OpenDocumentTest, OutsideTheHostRootThereIsNoWorkingDirectory) {
    Path_t** path = PathOf("docs/a.vi");
    ASSERT_TRUE(FIsAPathOfType(path, 1));
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    // The temporary folder cannot be expressed below the host root, so the conversion fails. The
    // path must come back unchanged and still owned by the caller, which destroys it below.
    EXPECT_EQ(MakeDocumentPathAbsolute(&path), fnfErr);
    EXPECT_EQ(m_reports.last().text, "weOpenDoc: relPath: Couldn't get working dir");
    EXPECT_EQ(Text(path), "docs/a.vi");
    FDestroyPath(&path);
}

TEST_F(OpenDocumentTest, ARelativePathIsTakenFromTheWorkingDirectoryElseTheLibraryFolder) {
    MakeHostFile("/c/work/docs/a.vi");
    std::filesystem::create_directories(m_box.Host("/c/lib"));
    std::filesystem::current_path(m_box.Host("/c/work"));
    Path_t** found = PathOf("docs/a.vi");
    ASSERT_EQ(MakeDocumentPathAbsolute(&found), mgNoErr);
    EXPECT_EQ(Text(found), "/c/work/docs/a.vi");
    FDestroyPath(&found);
    GetShellServices().libDir = [](Path_t** path) {
        Path_t** lib = PathOf("/c/lib");
        // The destination already exists and is filled by copying, so the temporary path made for
        // the source is disposed here on success and failure alike.
        MgErr const err = FPathCpy(path, lib);
        FDestroyPath(&lib);
        return err;
    };
    // docs/b.vi exists in neither folder. The library folder is therefore the fallback without a
    // check that the file is there: the result is /c/lib/docs/b.vi and no error.
    Path_t** missing = PathOf("docs/b.vi");
    ASSERT_EQ(MakeDocumentPathAbsolute(&missing), mgNoErr);
    EXPECT_EQ(Text(missing), "/c/lib/docs/b.vi");
    FDestroyPath(&missing);
}

TEST_F(OpenDocumentTest, AnEventForAContextThatIsGoneOpensNothing) {
    WEvent e{};
    e.what = kWEvOpenDocument;
    e.who = wAPPWIND;
    e.data[0] = reinterpret_cast<intptr_t>(PathOf("/c/a.vi"));
    e.data[1] = kOpenDocRun;
    // The fourth data word names the context. No live context has this address, so the event has
    // to be turned down before the path in the first word is opened.
    e.data[3] = 0x1230;
    Dispatch(e);
    // Only the beginning of the report is compared, as rfind with position 0 matches nowhere else.
    // The digits after 0x are left open.
    EXPECT_EQ(m_reports.last().text.rfind("weOpenDoc event has invalid ZBContext = 0x", 0), 0u);
    EXPECT_EQ(gOpened, "");
}

// The type the archive stub reports for a file. With 0 the stub returns an error instead, as for a
// file that is in no archive.
uint32_t gArchiveType = 0;

TEST_F(OpenDocumentTest, AFileIsOpenedByItsTypeWithTheRunFlag) {
    GetMainEventServices().fileInArchive = [](Path_t**, uint32_t* type) {
        *type = gArchiveType;
        return gArchiveType ? MgErr{0} : MgErr{1};
    };
    Path_t** path = PathOf("/c/apps/x.vi");
    gArchiveType = FourCharCode("ZBIN");
    EXPECT_EQ(OpenDocumentFile(path, nullptr, 1), mgNoErr);
    EXPECT_EQ(OpenDocumentFile(path, nullptr, 0), mgNoErr);
    // The run flag adds 2 to the flags handed on: 3 for the first call with run, 1 for the second
    // without.
    EXPECT_EQ(gOpened, "/c/apps/x.vi 3;/c/apps/x.vi 1;");
    gOpened.clear();
    gArchiveType = FourCharCode("RMNU");
    // This type never reaches openInstrument. Asking to run it gives error 1, while opening it
    // without run succeeds.
    EXPECT_EQ(OpenDocumentFile(path, nullptr, 1), 1);
    EXPECT_EQ(OpenDocumentFile(path, nullptr, 0), mgNoErr);
    gArchiveType = 0;
    // The stub now fails and no such file was made in the sandbox, so there is no type to go by
    // and the result is fnfErr.
    EXPECT_EQ(OpenDocumentFile(path, nullptr, 0), fnfErr);
    EXPECT_EQ(gOpened, "");
    FDestroyPath(&path);
}

ArchiveMember Member(char const* name, char const* type, uint32_t flags) {
    ArchiveMember m{};
    // The name is stored with its length in the first byte and its characters after it, without a
    // terminator: "a.vi" becomes 4 followed by four characters.
    m.name[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(m.name + 1, name, m.name[0]);
    // FourCharCode takes an array of five characters, which a pointer no longer is, hence the
    // cast. The type passed in must be a literal of exactly four characters and its terminator.
    m.type = FourCharCode(*reinterpret_cast<char const(*)[5]>(type));
    m.flags = flags;
    return m;
}

// How many of the stub's three entries go into the listing. It must stay between 0 and 3, since
// the copy reads that many from a fixed array.
int gMembers = 3;

TEST_F(OpenDocumentTest, TheTopLevelMembersOfAnArchiveAreOpenedWithTheMode) {
    ImageSpec spec;
    // The file has to be a well-formed resource file for the opening to succeed, but its content
    // does not matter: the members come from the archiveListDir stub.
    spec.res = {StringListRes(1, {"x"})};
    MakeHostFile("/c/apps/lib.zar", spec.Build().bytes);
    GetMainEventServices().archiveListDir = [](RsrcFile_t*, int32_t order, UHandle* listing) {
        EXPECT_EQ(order, 2);
        // The two entries with 0x10 are the top-level ones. sub.vi has the same type as a.vi but
        // no such flag, and must be missing from the log.
        ArchiveMember const members[] = {Member("a.vi", "ZBIN", 0x10), Member("t.vit", "sVIN", 0x10),
                                         Member("sub.vi", "ZBIN", 0)};
        *listing = DSNewHandle(static_cast<uint32_t>(gMembers * sizeof(ArchiveMember)));
        if (*listing)
            std::memcpy(**listing, members, static_cast<size_t>(gMembers) * sizeof(ArchiveMember));
        return *listing ? MgErr{0} : MgErr{2};
    };
    Path_t** path = PathOf("/c/apps/lib.zar");
    EXPECT_EQ(OpenArchiveDocument(&path, 3, nullptr), mgNoErr);
    // The call takes the path over and clears the caller's handle, on failure too, as the last
    // case shows. Each further call therefore needs a new path.
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(gOpened, "/c/apps/lib.zar/a.vi 3;/c/apps/lib.zar/t.vit 3;");
    EXPECT_EQ(gTemplate, 3);
    // Nothing to open: the members would be chosen in a dialog, which is cancelled.
    gOpened.clear();
    // An empty listing is a valid handle of size 0, not an error of the stub, so the code goes on
    // to the choice of members and returns 43 from there.
    gMembers = 0;
    path = PathOf("/c/apps/lib.zar");
    EXPECT_EQ(OpenArchiveDocument(&path, 1, nullptr), 43);
    EXPECT_EQ(gOpened, "");
    gMembers = 3;
    // A file that is no resource file opens nothing.
    MakeHostFile("/c/apps/bad.zar", BytesOf("not an archive"));
    path = PathOf("/c/apps/bad.zar");
    EXPECT_NE(OpenArchiveDocument(&path, 1, nullptr), mgNoErr);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(gOpened, "");
}

}  // namespace ZB_FILE_LOCAL
