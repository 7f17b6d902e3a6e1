// A library file of 2,000 members in 50 folders: loading it into a library
// with its member tree, and looking it up again once loaded, each beside
// reading the same file and parsing it with expat into nothing ("ratio" is
// the library's time over that of the bare read and parse).
#include <benchmark/benchmark.h>

#include <expat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchHostRoot.h"
#include "BenchSupport.h"
#include "data/DataTDServices.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/base/LoadState.h"
#include "manager/path/PathText.h"
#include "project/library/ZBLibrary.h"
#include "typedesc/TypeDescFamilies.h"

namespace {

// With 40 VIs in each, the file holds 50 * 40 = 2,000 VIs. The load benchmark compares the
// library's own member count with this number, so it expects the folders there and not the VIs
// inside them.
constexpr int kFolders = 50;
constexpr int kMembersPerFolder = 40;

// VI names carry their folder number, which keeps them unique across the library: folder 3, member
// 7 is "vi 3-7.vi" with the URL "f3/vi 3-7.vi". The text names these VIs, but the fixture writes
// no files for them.
std::string LibraryText() {
    std::string t = "<?xml version='1.0'?>\n<Library Type='Library' ZBVersion='8208001'>\n";
    for (int f = 0; f < kFolders; ++f) {
        t += "   <Item Name=\"folder " + std::to_string(f) + "\" Type=\"Folder\">\n";
        for (int i = 0; i < kMembersPerFolder; ++i) {
            std::string const name = "vi " + std::to_string(f) + "-" + std::to_string(i) + ".vi";
            t += "      <Item Name=\"" + name + "\" Type=\"VI\" URL=\"f" + std::to_string(f) + "/" + name + "\">\n";
            // The scope alternates within a folder: member 0 gets 1, member 1 gets 2, member 2
            // gets 1 again.
            t += "         <Property Name=\"QL.LibItem.Scope\" Type=\"Int\">" + std::to_string(1 + i % 2) +
                 "</Property>\n";
            t += "      </Item>\n";
        }
        t += "   </Item>\n";
    }
    return t + "</Library>\n";
}

// The host root of the run with the library file in it.
struct Fixture {
    Fixture() {
        std::filesystem::create_directories(root.Host("lib"));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it.
        std::ofstream(root.Host("lib/Big.zbl"), std::ios::binary) << LibraryText();
        EnsureStartUpThread();
        RegisterTypeDescFamilies();
        InstallDataTDServices();
        InstallLinkerServices();
        // Each benchmark builds its own fixture in the same process, so buckets that already exist
        // are kept.
        if (!gBuckets)
            CreateLinkBuckets();
        static constexpr char kPath[] = "/c/lib/Big.zbl";
        // sizeof counts the terminating null of the literal, which is not part of the path text.
        FTextToPath(kPath, sizeof kPath - 1, &path);
        // A length-prefixed name: the first byte, 7, is the length of "Big.zbl". The literal is
        // split because B is a hex digit and would otherwise be read as part of the \x escape.
        static unsigned char const kName[] = "\x07" "Big.zbl";
        id = LinkIdentity(kName, nullptr, path, LinkIdentity::kArchiveUnknown);
    }
    ~Fixture() {
        // The identity was built from path, so it is reset while path still exists.
        id = LinkIdentity();
        FDestroyPath(&path);
    }
    // Each call brings a fresh load state but the same identity. That is why a call made while the
    // library is still loaded can return the existing object instead of reading the file.
    ZBLibrary* Load(MgErr* err) const {
        LoadState ls(kLoadNoRefees);
        return ZBLibrary::FindOrLoadLibrary(err, id, &ls, nullptr, nullptr, 0);
    }
    // Reads the file whole and parses it with expat.
    bool ReadAndParse() const {
        std::ifstream in(root.Host("lib/Big.zbl"), std::ios::binary);
        std::string const text((std::istreambuf_iterator<char>(in)), {});
        XML_Parser parser = XML_ParserCreate("utf-8");
        // The final 1 marks this buffer as the last one, so expat also reports an element left
        // open at the end of the text.
        XML_Status const status = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1);
        benchmark::DoNotOptimize(status);
        XML_ParserFree(parser);
        return status == XML_STATUS_OK;
    }

    // Declared first, so the root exists before the constructor body writes into it and outlives
    // the path and the identity.
    BenchHostRoot const root{"zb-bench-"};
    Path_t** path = nullptr;
    LinkIdentity id;
};

// Accepts null, so the result of a failed load can be passed straight in. The purge has to run
// between the start and the finish of the close operation.
void Unload(ZBLibrary* lib) {
    if (!lib)
        return;
    LinkObj::StartCloseOp(0, 0, 0);
    lib->Purge(1, 0);
    LinkObj::FinishCloseOp(0);
}

void BM_LibraryLoadVsReadAndParse(benchmark::State& state) {
    Fixture f;
    if (!Expect(state, f.ReadAndParse(), "expat refused the text"))
        return;
    // The first failure or wrong tree of any run, not only of the last.
    MgErr err = mgNoErr;
    bool whole = true;
    CompareInBatches(
        state, 1,
        [&] {
            MgErr e = mgNoErr;
            ZBLibrary* const lib = f.Load(&e);
            if (err == mgNoErr)
                err = e;
            whole = whole && lib && lib->GetMembers().size() == static_cast<std::size_t>(kFolders);
            // Unloading belongs to the measured step: without it, the next round would find the
            // library still loaded and time a lookup instead of a load.
            Unload(lib);
        },
        [&] { f.ReadAndParse(); });
    if (ExpectNoErr(state, err, "FindOrLoadLibrary"))
        Expect(state, whole, "the library does not hold its folders");
}

void BM_LibrarySecondLookupVsReadAndParse(benchmark::State& state) {
    Fixture f;
    MgErr err = mgNoErr;
    ZBLibrary* const lib = f.Load(&err);
    if (!ExpectNoErr(state, err, "FindOrLoadLibrary") || !Expect(state, f.ReadAndParse(), "expat refused the text"))
        return;
    // Taken after the first load, so a later difference can only come from the lookups below.
    int32_t const reads = ZBLibrary::FileReads();
    bool same = true;
    CompareInBatches(
        state, 100,
        [&] {
            MgErr e = mgNoErr;
            // A failed lookup shows up here too, as a pointer other than lib. Once same is false,
            // the remaining rounds skip the lookup.
            same = same && f.Load(&e) == lib;
        },
        [&] { f.ReadAndParse(); });
    Expect(state, same && ZBLibrary::FileReads() == reads, "the second lookup read the file or found another");
    Unload(lib);
}

BENCHMARK(BM_LibraryLoadVsReadAndParse)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LibrarySecondLookupVsReadAndParse)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
