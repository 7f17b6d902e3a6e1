/*
 * Checks loading and saving of project files inside a sandbox folder that stands for /c/proj. The
 * tests write a file, open it through the document functions and compare result codes, observer
 * events, the folder listing and the bytes on disk. File operations go through a global table of
 * functions, which some tests replace to provoke failures and which must be restored afterwards.
 * The last tests follow item URLs as they change between the relative or pseudo-path form in the
 * file and the form held in memory.
 */
#include "project/document/ProjectDocument.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/HostRootSandbox.h"
#include "context/dirchain/ShellServices.h"
#include "platform/VRQOsDep.h"
#include "project/document/ProjectFileIO.h"
#include "support/PathTestSupport.h"
#include "support/ZoneTest.h"
#include "ProjectXmlTestSupport.h"

namespace ZB_FILE_LOCAL {

class ProjectFiles : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        std::filesystem::create_directories(box.Host("/c/proj"));
    }
    void TearDown() override {
        // The function table is global and outlives the test. Resetting it here also covers a test
        // that left early through a failed ASSERT, so its injected failure does not reach the next
        // one.
        GetProjectFileIO() = ProjectFileIO();
        ZoneTest::TearDown();
    }
    void Put(std::string const& enginePath, std::string const& text) {
        // Binary mode keeps line ends as they are, so that file contents can be compared byte for
        // byte.
        std::ofstream(box.Host(enginePath), std::ios::binary) << text;
    }
    // The names in the project folder.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (auto const& e : std::filesystem::directory_iterator(box.Host("/c/proj")))
            names.push_back(e.path().filename().string());
        // The order of directory iteration is unspecified, so the names are sorted before they are
        // compared with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    HostRootSandbox box;
};

// Releases the document at the end of the scope, also when opening failed, because the open
// functions hand one back in that case too.
struct Opened {
    ~Opened() {
        if (doc)
            doc->Release();
    }
    IzbProjectData* doc = nullptr;
};

// Builds a project with one item, using single quotes and no indentation. The writer uses double
// quotes and indents, so a saved file can be told from this input.
std::string Versioned(char const* version) {
    return std::string("<?xml version='1.0'?>\n<Project Type='Project' ZBVersion='") + version +
           "'><Item Name='a' Type='VI'/></Project>\n";
}

// Reports the error both through errno and as the result, and leaves the file output unwritten.
int DenyOpen(char const*, PlatformFileMode, PlatformFile**) {
    errno = EACCES;
    return EACCES;
}
int FailRename(char const*, char const*) {
    return EIO;
}
std::size_t ShortWrite(PlatformFile*, void const*, std::size_t count) {
    // Claims that half of the bytes were written and writes none, so the caller has to compare the
    // count with what it asked for.
    return count / 2;
}
int FailSync(PlatformFile*) {
    return EIO;
}

// The shell's pseudo-path encoding for the folder "/c/vilib": its marker
// "<vilib>" in its place.
MgErr EncodeVILib(Path_t** path, Path_t** out, int32_t kinds, DirChain const*) {
    std::vector<std::string> names = Names(path);
    // Paths of another kind or outside /c/vilib return without an error and with out untouched, so
    // the caller has to see from out whether an encoding took place.
    if (kinds != 1 || Type(path) != 0 || names.size() < 2 || names[0] != "c" || names[1] != "vilib")
        return mgNoErr;
    // Dropping the first name and replacing the next turns c, vilib, x, a.vi into <vilib>, x,
    // a.vi. The new path is then built by appending one name at a time to an empty path of kind 1.
    names.erase(names.begin());
    names[0] = "<vilib>";
    OwnedPath marked(NewPath(1, {}));
    for (std::string const& n : names) {
        OwnedPath next(NewPath(1, {n}));
        FAddPath(marked.get(), next.get(), marked.get());
    }
    return FPathCpy(out, marked.get());
}

TEST_F(ProjectFiles, OpenProjectFromPathMapsFailures) {
    Put("/c/proj/new.zbproj", Versioned("8208003"));
    Put("/c/proj/old.zbproj", Versioned("8000000"));
    Put("/c/proj/good.zbproj", Versioned("8208002"));
    Put("/c/proj/bad.zbproj", "<Project><Item></Project>");
    struct Case {
        char const* name;
        MgErr result;
        bool dirty;
    };
    // The newer version 8208003 is refused with 1125, while the older 8000000 opens but leaves the
    // document dirty at once. A missing file and broken XML have their own codes, 7 and 74.
    Case const cases[] = {{"missing.zbproj", 7, false}, {"bad.zbproj", 74, false}, {"new.zbproj", 1125, false},
                          {"old.zbproj", 0, true},      {"good.zbproj", 0, false}};
    for (Case const& c : cases) {
        OwnedPath path(NewPath(0, {"c", "proj", c.name}));
        Opened opened;
        EXPECT_EQ(OpenProjectFromPath(&opened.doc, path.get(), 1), c.result) << c.name;
        ASSERT_NE(opened.doc, nullptr) << "the document is handed back also on failure";
        // The output is set for failures as well, so a caller owns a reference to release whatever
        // the result.
        int32_t dirty = -1;
        opened.doc->IsDirty(&dirty);
        EXPECT_EQ(dirty != 0, c.dirty) << c.name;
    }
    // The file exists, so the result 8 comes from the denied open alone and differs from the 7 for
    // a missing file. TearDown puts the real function back.
    GetProjectFileIO().open = DenyOpen;
    OwnedPath path(NewPath(0, {"c", "proj", "good.zbproj"}));
    Opened denied;
    EXPECT_EQ(OpenProjectFromPath(&denied.doc, path.get(), 1), 8);
}

TEST_F(ProjectFiles, OpenProjectFromBufferChecksTheVersion) {
    struct Case {
        std::string text;
        MgErr result;
    };
    // A version that cannot be read, such as "zz", gives the same 74 as broken XML, while the
    // dotted "8.5" is accepted. A version that is too new keeps its own code 1125.
    Case const cases[] = {{Versioned("8208002"), 0}, {Versioned("8208003"), 1125}, {Versioned("8.5"), 0},
                          {Versioned("zz"), 74},     {"<Project", 74}};
    for (Case const& c : cases) {
        Opened opened;
        EXPECT_EQ(OpenProjectFromBuffer(&opened.doc, nullptr, c.text.data(), c.text.size()), c.result) << c.text;
    }
    // No file exists at this path. It is not read but becomes the URL of the document, while the
    // content comes from the buffer.
    OwnedPath path(NewPath(0, {"c", "proj", "from.zbproj"}));
    Opened opened;
    std::string const text = Versioned("8208001");
    EXPECT_EQ(OpenProjectFromBuffer(&opened.doc, path.get(), text.data(), text.size()), 0);
    EXPECT_EQ(Impl(opened.doc)->URL().units(), u"/c/proj/from.zbproj");
}

TEST_F(ProjectFiles, LoadingFromAUrlTellsObserversOnce) {
    Put("/c/proj/p.zbproj", Versioned("8208002"));
    HeldDocument d;
    RecordingObserver observer;
    d.doc->AddObserver(&observer);
    EXPECT_EQ(d.doc->LoadFromURL(u"/c/proj/p.zbproj", 0), S_OK);
    // One load gives a single event 1, however many items the file brings in.
    EXPECT_EQ(observer.events, std::vector<uint32_t>{1});
    std::string const text = Versioned("8208002");
    EXPECT_EQ(d.doc->LoadFromBuffer(text.data(), text.size(), 0), S_OK);
    EXPECT_EQ(observer.events, std::vector<uint32_t>{1}) << "a buffer load tells nobody";
    EXPECT_EQ(d.doc->LoadFromURL(nullptr, 0), E_POINTER);
}

TEST_F(ProjectFiles, SaveInPlaceLeavesOnlyTheNewFile) {
    Put("/c/proj/p.zbproj", Versioned("8000000"));
    OwnedPath path(NewPath(0, {"c", "proj", "p.zbproj"}));
    Opened opened;
    ASSERT_EQ(OpenProjectFromPath(&opened.doc, path.get(), 1), 0);
    CProjectData* const doc = Impl(opened.doc);
    RecordingObserver observer;
    doc->AddObserver(&observer);
    // A null URL saves to the place the document was loaded from. The given version is written to
    // the file and stays in the document, so the change event 3 comes before the save event 2.
    EXPECT_EQ(doc->SaveForPrevious(nullptr, 0x08208001u), S_OK);
    EXPECT_EQ(Listing(), std::vector<std::string>{"p.zbproj"});
    EXPECT_EQ(observer.events, (std::vector<uint32_t>{3, 2}));
    EXPECT_FALSE(doc->IsDirty());
    uint32_t version = 0;
    doc->GetVersion(&version);
    EXPECT_EQ(version, 0x08208001u);
    std::string const saved = box.Read("/c/proj/p.zbproj");
    EXPECT_EQ(saved, "<?xml version='1.0'?>\n<Project Type=\"Project\" ZBVersion=\"8208001\">\n"
                     "   <Item Name=\"a\" Type=\"VI\"/>\n</Project>\n");
    // Parsing the saved text again and comparing the trees shows that nothing but the layout and
    // version changed.
    HeldDocument back;
    ASSERT_EQ(back.Parse(saved), S_OK);
    ExpectSameTree(doc->Root(), back.root());

    EXPECT_EQ(doc->Save(u"/c/proj/copy.zbproj"), S_OK);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"copy.zbproj", "p.zbproj"}));
}

TEST_F(ProjectFiles, AFailedSaveKeepsTheOldFile) {
    std::string const old = Versioned("8208002");
    Put("/c/proj/p.zbproj", old);
    struct Case {
        char const* what;
        void (*inject)(ProjectFileIO&);
    };
    Case const cases[] = {
        {"rename", [](ProjectFileIO& io) { io.rename = FailRename; }},
        {"write", [](ProjectFileIO& io) { io.write = ShortWrite; }},
        {"sync", [](ProjectFileIO& io) { io.sync = FailSync; }},
        {"create", [](ProjectFileIO& io) { io.open = DenyOpen; }},
    };
    // A fresh document is loaded for each case while the real functions are in place; the failure
    // is injected after that, because loading uses the same table.
    for (Case const& c : cases) {
        HeldDocument d;
        ASSERT_EQ(d.doc->LoadFromURL(u"/c/proj/p.zbproj", 0), S_OK);
        // The change makes the document dirty before the save, so the check below shows that a
        // failed save does not clear the flag.
        d.root()->SetAttribute(u"Note", u"changed");
        RecordingObserver observer;
        d.doc->AddObserver(&observer);
        c.inject(GetProjectFileIO());
        EXPECT_EQ(d.doc->SaveForPrevious(nullptr, gZBVersion), E_FAIL) << c.what;
        // Restored before the next round, since otherwise the failures would add up and a case
        // could pass because of an earlier one.
        GetProjectFileIO() = ProjectFileIO();
        EXPECT_EQ(box.Read("/c/proj/p.zbproj"), old) << c.what;
        EXPECT_EQ(Listing(), std::vector<std::string>{"p.zbproj"}) << c.what << ": no temporary file is left";
        EXPECT_TRUE(d.doc->IsDirty()) << c.what;
        EXPECT_EQ(std::count(observer.events.begin(), observer.events.end(), 2u), 0) << c.what;
    }
}

TEST_F(ProjectFiles, SavingNeedsADocumentUrl) {
    HeldDocument d;
    // The document was parsed from memory and has no URL. Saving fails even though a full target
    // path is given, and no file is created.
    ASSERT_EQ(d.Parse(Versioned("8208002")), S_OK);
    EXPECT_EQ(d.doc->Save(u"/c/proj/elsewhere.zbproj"), E_FAIL);
    EXPECT_TRUE(Listing().empty());
}

TEST_F(ProjectFiles, ItemUrlsAreRelativeInTheFileAndAbsoluteInMemory) {
    Put("/c/proj/p.zbproj",
        "<Project><Item Name='a' Type='VI' URL='sub/a.vi'/><Item Name='b' Type='VI' URL='../lib/b.vi'/>"
        "<Item Name='c' Type='VI' URL=''/></Project>");
    HeldDocument d;
    // Relative URLs are resolved against the folder of the file, /c/proj: sub/a.vi becomes
    // /c/proj/sub/a.vi, and ../lib/b.vi goes up one level to /c/lib/b.vi. Writing reverses both.
    ASSERT_EQ(d.doc->LoadFromURL(u"/c/proj/p.zbproj", 0), S_OK);
    ql::vrq::WideString url;
    ASSERT_EQ(d.root()->Children()[0]->GetAttribute(u"URL", &url), S_OK);
    EXPECT_EQ(url.units(), u"/c/proj/sub/a.vi");
    ASSERT_EQ(d.root()->Children()[1]->GetAttribute(u"URL", &url), S_OK);
    EXPECT_EQ(url.units(), u"/c/lib/b.vi");
    std::string const written = d.Write();
    EXPECT_NE(written.find("URL=\"sub/a.vi\""), std::string::npos) << written;
    EXPECT_NE(written.find("URL=\"../lib/b.vi\""), std::string::npos) << written;

    // With the conversion off, the writer puts out the absolute form held in memory.
    d.doc->SetAutoUrlConversion(0);
    EXPECT_NE(d.Write().find("URL=\"/c/proj/sub/a.vi\""), std::string::npos) << "kept as it is";
}

TEST_F(ProjectFiles, FoldersOfThePseudoPathTableAreWrittenAsPseudoPaths) {
    // Swaps in the encoder for this scope. The old pointer is saved before it is overwritten, and
    // the destructor puts it back even if an ASSERT leaves the test early.
    struct Installed {
        Installed() : saved(GetShellServices().encodePseudoPath) { GetShellServices().encodePseudoPath = EncodeVILib; }
        ~Installed() { GetShellServices().encodePseudoPath = saved; }
        decltype(ShellServices::encodePseudoPath) saved;
    } const installed;
    // The marker is written as &lt;vilib&gt; because an XML attribute value cannot contain a bare
    // "<". In memory it is the plain <vilib>.
    Put("/c/proj/p.zbproj", "<Project><Item Name='a' Type='VI' URL='&lt;vilib&gt;/x/a.vi'/>"
                            "<Item Name='b' Type='VI' URL='b.vi'/></Project>");
    HeldDocument d;
    ASSERT_EQ(d.doc->LoadFromURL(u"/c/proj/p.zbproj", 0), S_OK);
    ql::vrq::WideString url;
    ASSERT_EQ(d.root()->Children()[0]->GetAttribute(u"URL", &url), S_OK);
    EXPECT_EQ(url.units(), u"<vilib>/x/a.vi") << "left for the linker to resolve";
    // The absolute path in memory must be turned into the marker form on writing. Item b lies in
    // /c/proj, which the encoder passes over, so it gets the ordinary relative form.
    d.root()->Children()[0]->SetAttribute(u"URL", u"/c/vilib/x/a.vi");
    std::string const written = d.Write();
    EXPECT_NE(written.find("URL=\"&lt;vilib&gt;/x/a.vi\""), std::string::npos) << written;
    EXPECT_NE(written.find("URL=\"b.vi\""), std::string::npos) << written;
}

}  // namespace ZB_FILE_LOCAL
