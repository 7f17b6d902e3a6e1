// A sandbox host root with folders and files for the locators, a resolver of
// pseudo paths over it, a search path of the test's own and fake archives:
// a plain file "<name>.llb" whose lines name its members.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "context/dirchain/DirChain.h"
#include "context/dirchain/ShellServices.h"
#include "linker/LinkGraphFixture.h"
#include "linker/base/LoadState.h"
#include "linker/locate/FileLocator.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/files/FileManager.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "manager/report/FourCharCode.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/HObjList.h"
#include "platform/HostRootSandbox.h"

// An engine path ("/c/x/y") as a path handle.
inline OwnedPath EnginePath(std::string const& text) {
    Path_t** p = nullptr;
    EXPECT_EQ(FTextToPath(text.data(), static_cast<int32_t>(text.size()), &p), mgNoErr);
    return OwnedPath(p);
}

// The engine text of a path.
inline std::string PathText(Path_t** p) {
    char text[kFileSystemStringSize];
    if (!p || FPathToFileSystemCStr(p, text))
        return "<" + (p ? std::to_string((*p)->count) : std::string("null")) + ">";
    return text;
}

// A chain whose parent and folder the test gives; pseudo paths resolve to
// its folder through the test's resolver.
class TestDirChain : public DirChain {
public:
    TestDirChain(Path_t** folder, DirChain* parent) : DirChain(folder), m_parent(parent) {}
    DirChain* GetParentChain() const override { return m_parent; }
    MgErr FLibDir(Path_t** out) const override { return FPathCpy(out, GetPath()); }
    Path_t** FLibDir() const override { return GetPath(); }

private:
    DirChain* m_parent;
};

struct LocateShell {
    // Marker ("<vilib>") to engine folder, when no chain is given.
    static std::map<std::string, std::string>& Markers() {
        static std::map<std::string, std::string> markers;
        return markers;
    }
    // Every path the archive-aware existence test was asked about.
    static std::vector<std::string>& Asked() {
        static std::vector<std::string> asked;
        return asked;
    }
    static MgErr Resolve(Path_t** path, DirChain const* chain);
    static MgErr EntryInfo(RsrcFile_t* archive, ConstPStr name, uint32_t*, int32_t*, uint32_t*);
    static int32_t ArchiveAwareExists(Path_t** path);
    static MgErr ResolveMember(Path_t** path, Path_t** extractTo, RsrcFile_t** refOut, uint32_t*, int16_t*);
    // The members of the built application's archive, by its refnum.
    static std::map<uintptr_t, std::vector<std::string>>& AppArchives() {
        static std::map<uintptr_t, std::vector<std::string>> archives;
        return archives;
    }
    static HostRootSandbox*& Box() {
        static HostRootSandbox* box = nullptr;
        return box;
    }
};

class LocateTest : public LinkGraphTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the file (and its folders) with the text.
    void Put(std::string const& enginePath, std::string const& text = "x");
    void Folder(std::string const& enginePath);
    void Link(std::string const& enginePath, std::string const& target);
    // A fake archive holding the members.
    void Archive(std::string const& enginePath, std::vector<std::string> const& members);
    // The search path: engine paths, "*" components and markers as written.
    void SearchPath(std::vector<std::string> const& entries);

    LinkIdentity Id(std::string const& name, std::string const& path, ZBContext* context = nullptr) {
        OwnedPath p = EnginePath(path);
        return Ident(name, context ? context : A(), p.get());
    }

    HostRootSandbox m_box;

private:
    void DropSearchPath();

    UHandle m_savedSearchPath = nullptr;
    int32_t m_savedFoundIndex = -1;
};
