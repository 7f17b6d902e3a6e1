/*
 * Backs the locator tests with a small file world: engine paths are turned into host paths inside
 * a sandbox, and the shell's services for pseudo paths and archives are answered from it. SetUp
 * installs these services and an empty search path, and TearDown removes them and restores the
 * saved configuration. The services are static functions, so they reach the running test's sandbox
 * and tables through the accessors of LocateShell, which must be set before a locator runs. An
 * archive is a text file with one member name per line; the same file is read again at each
 * question, so a test may change it at any time.
 */
#include "linker/locate/LocateFixture.h"

#include <cstring>

namespace {

// A counted string: the first byte is the length and the characters follow without a terminator,
// so the length must be passed on.
std::string Name(ConstPStr p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

// A file that cannot be opened yields no lines, which makes it an archive without members.
std::vector<std::string> Lines(std::filesystem::path const& host) {
    std::ifstream in(host);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Compares whole names with letter case, so "sub.vi" does not match a member "Sub.vi".
bool Holds(std::vector<std::string> const& members, std::string const& name) {
    for (std::string const& m : members)
        if (m == name)
            return true;
    return false;
}

// The extension table: ".llb" files are archives, ".vi" files VIs, ".xml"
// files documents.
UHandle ExtensionTable() {
    unsigned char bytes[40] = {0, 0, 0, 3};
    // Writes one entry of 12 bytes: the type goes 4 bytes after its start and the extension 8
    // bytes after. The entry at 28 thus ends at 40, the size of the array. Shorter extensions stay
    // padded with the zeros the array began with.
    auto put = [&](int at, char const* type, char const* ext) {
        std::memcpy(bytes + at + 4, type, 4);
        std::memcpy(bytes + at + 8, ext, std::strlen(ext));
    };
    put(4, "ZBAR", "llb");
    put(16, "ZBIN", "vi");
    put(28, "TEXT", "xml");
    UHandle h = DSNewHandle(sizeof bytes);
    std::memcpy(*h, bytes, sizeof bytes);
    return h;
}

}  // namespace

// Replaces the first component of the path, in place, by a folder. With a chain that is the
// chain's own folder, whatever the marker says; without one the marker must be in the table. With
// "<vilib>" standing for /c/root/lib, "/<vilib>/Sub.vi" becomes /c/root/lib/Sub.vi.
MgErr LocateShell::Resolve(Path_t** path, DirChain const* chain) {
    unsigned char first[256];
    if (FNthName(path, 0, first) != mgNoErr)
        return fnfErr;
    std::string base;
    if (chain) {
        base = PathText(chain->GetPath());
    } else {
        auto const found = Markers().find(Name(first));
        if (found == Markers().end())
            return fnfErr;
        base = found->second;
    }
    OwnedPath real = EnginePath(base);
    // Starts at 1 because component 0 is the marker, which the folder has replaced.
    for (int32_t i = 1; i < FDepth(path); ++i) {
        unsigned char name[256];
        FNthName(path, i, name);
        FAppendName(real.get(), name);
    }
    return FPathCpy(path, real.get());
}

MgErr LocateShell::EntryInfo(RsrcFile_t* archive, ConstPStr name, uint32_t*, int32_t*, uint32_t*) {
    // The archive pointer carries a plain number here, such as 77, and serves only as a key; it
    // must not be dereferenced.
    auto const found = AppArchives().find(reinterpret_cast<uintptr_t>(archive));
    return found != AppArchives().end() && Holds(found->second, Name(name)) ? mgNoErr : MgErr{fnfErr};
}

// A real file or folder answers with its own kind. Otherwise the last component is taken as a
// member name: /c/s/a/pack.llb/Sub.vi exists if /c/s/a/pack.llb is a plain file with a line
// "Sub.vi". The extension is not looked at, so App.exe works as an archive too.
int32_t LocateShell::ArchiveAwareExists(Path_t** path) {
    // Logged before the answer is known, so paths that do not exist appear as well.
    Asked().push_back(PathText(path));
    if (int32_t kind = FExists(path))
        return kind;
    OwnedPath parent(FEmptyPath(nullptr));
    if (FDirName(path, parent.get()) != mgNoErr || FExists(parent.get()) != kFFile)
        return kFNothing;
    unsigned char name[256];
    FNthName(path, -1, name);
    return Holds(Lines(Box()->Host(PathText(parent.get()))), Name(name)) ? kFFile : kFNothing;
}

MgErr LocateShell::ResolveMember(Path_t** path, Path_t** extractTo, RsrcFile_t** refOut, uint32_t*, int16_t*) {
    // This check also adds the path to the log of paths asked about.
    if (ArchiveAwareExists(path) != kFFile)
        return fnfErr;
    unsigned char name[256];
    FNthName(path, -1, name);
    if (refOut) {
        // The member as a resource file: the file of its name in "<archive>.d".
        OwnedPath parent(FEmptyPath(nullptr));
        FDirName(path, parent.get());
        // For /c/s/a/pack.llb/Sub.vi this opens /c/s/a/pack.llb.d/Sub.vi, which the test must have
        // put there. A caller that wants a resource file gets no extracted copy.
        OwnedPath member = EnginePath(PathText(parent.get()) + ".d/" + Name(name));
        return ROpenFile(member.get(), 1, refOut, nullptr, nullptr);
    }
    if (!extractTo)
        return fnfErr;
    // The copy holds a text made from the member's name, so a test can tell which member was
    // extracted.
    std::ofstream(Box()->Host(PathText(extractTo)), std::ios::trunc) << "<member>" << Name(name) << "</member>";
    return mgNoErr;
}

void LocateTest::SetUp() {
    LinkGraphTest::SetUp();
    ASSERT_EQ(InitResourceManager(), mgNoErr);
    LocateShell::Box() = &m_box;
    LocateShell::Markers().clear();
    LocateShell::Asked().clear();
    LocateShell::AppArchives().clear();
    ShellServices& shell = GetShellServices();
    shell.resolvePseudoPath = LocateShell::Resolve;
    shell.archiveGetEntryInfo = LocateShell::EntryInfo;
    shell.archiveAwareFExists = LocateShell::ArchiveAwareExists;
    shell.archiveResolvePath = LocateShell::ResolveMember;
    SetRezExtensions(ExtensionTable(), nullptr);
    Folder("/c/tmp");
    m_savedSearchPath = gZBConfigSettings.viSearchPath;
    m_savedFoundIndex = gFoundVIPathIndex;
    // The saved list must be detached first, because SearchPath disposes of the current list and
    // would otherwise free the one TearDown puts back.
    gZBConfigSettings.viSearchPath = nullptr;
    SearchPath({});
}

void LocateTest::TearDown() {
    ShellServices& shell = GetShellServices();
    shell.resolvePseudoPath = nullptr;
    shell.archiveGetEntryInfo = nullptr;
    shell.archiveAwareFExists = nullptr;
    shell.archiveResolvePath = nullptr;
    SetRezExtensions(nullptr, nullptr);
    // Frees the test's own list while it is still the current one. It also sets the found index to
    // -1, so the saved values have to be restored after it.
    DropSearchPath();
    gZBConfigSettings.viSearchPath = m_savedSearchPath;
    gFoundVIPathIndex = m_savedFoundIndex;
    LocateShell::Box() = nullptr;
    LinkGraphTest::TearDown();
}

void LocateTest::Put(std::string const& enginePath, std::string const& text) {
    std::filesystem::create_directories(m_box.Host(enginePath).parent_path());
    // Binary mode keeps the text byte for byte, and an existing file is replaced.
    std::ofstream(m_box.Host(enginePath), std::ios::binary | std::ios::trunc) << text;
}

void LocateTest::Folder(std::string const& enginePath) {
    std::filesystem::create_directories(m_box.Host(enginePath));
}

void LocateTest::Link(std::string const& enginePath, std::string const& target) {
    std::filesystem::create_directories(m_box.Host(enginePath).parent_path());
    // Only the folders above the link are created here; the caller provides the target.
    std::filesystem::create_directory_symlink(m_box.Host(target), m_box.Host(enginePath));
}

void LocateTest::Archive(std::string const& enginePath, std::vector<std::string> const& members) {
    std::string text;
    for (std::string const& m : members)
        text += m + "\n";
    Put(enginePath, text);
}

void LocateTest::DropSearchPath() {
    if (UHandle list = gZBConfigSettings.viSearchPath) {
        for (int32_t i = 0; i < HObjListData(list)->count; ++i) {
            // The list holds bare path handles, so each is destroyed before the list that is the
            // only way to reach them. FDestroyPath gets the address of a local copy, and the
            // list's entry is left as it was.
            Path_t** p = static_cast<Path_t**>(HObjListEntries(list)[i]);
            FDestroyPath(&p);
        }
        DSDisposeHandle(list);
    }
    gZBConfigSettings.viSearchPath = nullptr;
    gFoundVIPathIndex = -1;
}

void LocateTest::SearchPath(std::vector<std::string> const& entries) {
    DropSearchPath();
    UHandle list = DSNewHandle(kHObjListHeader);
    ASSERT_NE(list, nullptr);
    // The new handle has room for the header only, and the inserts rely on a valid count, so it is
    // set to 0 first.
    HObjListData(list)->count = 0;
    for (std::string const& e : entries) {
        // Tests for a prefix. The count before the insert is the position the entry will get,
        // since entries are added at the end.
        if (e.rfind("/<foundvi>", 0) == 0)
            gFoundVIPathIndex = HObjListData(list)->count;
        // The list takes over the path, hence the release; DropSearchPath destroys it later.
        ASSERT_EQ(HObjListInsert(list, EnginePath(e).release(), 0x7FFFFFFF), mgNoErr);
    }
    gZBConfigSettings.viSearchPath = list;
}
