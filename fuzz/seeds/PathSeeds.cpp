// Seeds of the path readers: paths of every type written as the engine's
// own text, as platform-independent text and as "PTH0" records in both byte
// orders, and Windows and Macintosh texts, which the engine only reads.
#include <cstdint>
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"

namespace {

// Describes a path as a type and a list of names, from which the real path is built and written
// out in the forms the readers take. Build makes the engine's path, Written turns it into two
// texts and two records, and WritePathSeeds destroys it afterwards. Texts that no path writes are
// added by hand at the end. The first byte given with a text seed picks the reader: 0 engine, 1
// platform-independent, 2 Windows, 3 Macintosh.
struct PathCase {
    char const* name;
    int32_t type;
    std::vector<std::string> names;  // "" is the parent folder
};

// The 255-character name is the longest that the length byte of a Pascal string can state, and
// "deep" has 40 parts, d0 to d39.
std::vector<PathCase> Cases() {
    std::vector<std::string> deep;
    for (int i = 0; i < 40; ++i)
        deep.push_back("d" + std::to_string(i));
    return {
        {"root", fAbsPath, {}},
        {"current", fRelPath, {}},
        {"absolute", fAbsPath, {"c", "ni-rt", "startup", "startup.rtexe"}},
        {"relative", fRelPath, {"", "", "lib", "x.vi"}},
        {"network", fUNCPath, {"\\\\server\\share", "dir", "file.txt"}},
        {"odd-names", fAbsPath, {"a b", "c:d", "e\\f", ".", "..", "~x", "%20"}},
        {"long-name", fAbsPath, {std::string(255, 'n'), "x"}},
        {"deep", fRelPath, deep},
    };
}

// The caller owns the path returned and must pass it to FDestroyPath.
Path_t** Build(PathCase const& c) {
    Path_t** p = FMakePath(nullptr, c.type, static_cast<unsigned char const*>(nullptr));
    for (std::string const& n : c.names) {
        // One length byte and up to 255 characters: "lib" becomes 3, 'l', 'i', 'b', and "" becomes
        // a lone 0. A name in Cases must not be longer, as its length would wrap in the byte.
        unsigned char name[256];
        name[0] = static_cast<unsigned char>(n.size());
        n.copy(reinterpret_cast<char*>(name + 1), 255);
        FAppendName(p, name);
    }
    return p;
}

// Takes over the string handle and disposes of it after copying cnt bytes. A null handle gives
// empty bytes.
Bytes TextOf(LStr** s) {
    Bytes out;
    if (s) {
        out.assign((*s)->str, (*s)->str + (*s)->cnt);
        DSDisposeHandle(reinterpret_cast<UHandle>(s));
    }
    return out;
}

// The path may be null, which is how the "missing" records are made.
Bytes RecordOf(Path_t** p, Endianizer const& order) {
    SeedWriter w(order);
    WriteFlatPath(p, w.Buffer(), &order);
    return w.Take();
}

void Written(SeedCorpus& corpus, char const* name, Path_t** p) {
    LStr** text = nullptr;
    FPathToDSString(p, &text);
    corpus.Add("PathTextFuzz", std::string(name) + "-engine", {0}, TextOf(text));
    // TextOf has disposed of the first handle, so the pointer must be cleared before the next call
    // receives its address.
    text = nullptr;
    PathToPlatformIndependentLStr(p, &text, 1);
    corpus.Add("PathTextFuzz", std::string(name) + "-independent", {1}, TextOf(text));
    corpus.Add("PathRecordFuzz", std::string(name) + "-big", RecordOf(p, kBigEndianizer));
    corpus.Add("PathRecordFuzz", std::string(name) + "-little", RecordOf(p, kLittleEndianizer));
}

}  // namespace

void WritePathSeeds(SeedCorpus& corpus) {
    for (PathCase const& c : Cases()) {
        Path_t** p = Build(c);
        Written(corpus, c.name, p);
        FDestroyPath(&p);
    }
    // This is a real path object of its own type, unlike the null pointer behind the "missing"
    // records, and it goes through the same four forms.
    Path_t** none = FNotAPath(nullptr);
    Written(corpus, "not-a-path", none);
    FDestroyPath(&none);
    // The record of no path at all.
    corpus.Add("PathRecordFuzz", "missing-big", RecordOf(nullptr, kBigEndianizer));
    corpus.Add("PathRecordFuzz", "missing-little", RecordOf(nullptr, kLittleEndianizer));

    // Texts of the engine's own form that no path writes.
    int n = 0;
    // The running number keeps the names apart, from engine-text0 to engine-text4.
    for (char const* text : {"~", "~/x/y", "a//b/./c/", "/a/../../b", "./x"})
        corpus.Add("PathTextFuzz", "engine-text" + std::to_string(n++), {0}, BytesOf(text));
    struct Foreign {
        uint8_t reader;
        char const* name;
        char const* text;
    } const foreign[] = {
        {2, "win-drive", "C:\\dir\\file.txt"},   {2, "win-rooted", "\\dir"},
        {2, "win-relative", ".\\a\\..\\b"},       {2, "win-network", "\\\\server\\share\\x"},
        {2, "win-drive-only", "C:"},              {2, "win-drive-relative", "C:dir"},
        {3, "mac-absolute", "vol:dir:name"},     {3, "mac-relative", ":a:b"},
        {3, "mac-parent", "a::b"},                {3, "mac-volume", "vol:"},
    };
    for (Foreign const& f : foreign)
        corpus.Add("PathTextFuzz", f.name, {f.reader}, BytesOf(f.text));
}
