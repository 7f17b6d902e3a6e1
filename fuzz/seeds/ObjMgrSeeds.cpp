// Seeds of the object managers' readers: "STRG" resource data, a big-endian
// count and the text; directory texts of driver registrations; raw event
// blocks of driver libraries (count, element kinds, block bytes); flattened
// sessions (a type selector, then library path, info name, call option and
// data).
#include <cstddef>
#include <string>

#include "SeedCorpus.h"
#include "manager/path/PathManager.h"

namespace {

// Builds inputs for four fuzz targets and hands each to the corpus under a target name and a seed
// name. LongString lays out a count and a text, Session chains three of those with a selector and
// an option word, and WriteObjMgrSeeds adds the results beside hand-written byte blocks and path
// texts. The count is passed apart from the text, which lets a seed claim more or fewer bytes than
// it carries.
constexpr char kTarget[] = "STRGResFuzz";

Bytes LongString(std::string const& text, uint32_t count) {
    Bytes b(4 + text.size());
    // The shift runs 24, 16, 8, 0, so the highest byte comes first on any host: 70000 (0x00011170)
    // becomes 00 01 11 70.
    for (size_t i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(count >> (24 - 8 * i));
    for (size_t i = 0; i < text.size(); ++i)
        b[4 + i] = static_cast<uint8_t>(text[i]);
    return b;
}

// Counts written here match their texts. Session(2, "", "", 1, "") is 17 bytes: the selector, two
// zero counts, the option and a last zero count.
Bytes Session(uint8_t pick, std::string const& path, std::string const& info, uint32_t option,
              std::string const& data) {
    Bytes b{pick};
    for (std::string const& text : {path, info}) {
        Bytes const part = LongString(text, static_cast<uint32_t>(text.size()));
        b.insert(b.end(), part.begin(), part.end());
    }
    for (size_t i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(option >> (24 - 8 * i)));
    Bytes const tail = LongString(data, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

}  // namespace

void WriteObjMgrSeeds(SeedCorpus& corpus) {
    corpus.Add(kTarget, "hello", LongString("hello", 5));
    corpus.Add(kTarget, "empty", LongString("", 0));
    corpus.Add(kTarget, "count-past-bytes", LongString("hi", 9));
    // As a signed 32-bit number this count is -1; as an unsigned one it is far beyond the single
    // byte that follows.
    corpus.Add(kTarget, "negative-count", LongString("x", 0xFFFFFFFF));
    corpus.Add(kTarget, "short", Bytes{0, 0});
    corpus.Add(kTarget, "nothing", Bytes{});
    corpus.Add(kTarget, "count-short-of-bytes", LongString("hello, world", 5));
    corpus.Add(kTarget, "count-one-past", LongString("abc", 4));
    // The length is above 65535, so a count kept in 16 bits would lose its top part.
    corpus.Add(kTarget, "long", LongString(std::string(70000, 'L'), 70000));
    std::string manyParts;
    for (int32_t i = 0; i < kMaxPathComponents; ++i)
        manyParts += "a/";
    struct {
        char const* name;
        std::string text;
    } const dirs[] = {
        {"backslash-up", "lib\\..\\drivers"},
        {"slash-up", "lib/../drivers"},
        {"pseudo", "<vilib>:/sub"},
        {"pseudo-alone", "<instrlib>:"},
        {"leading-slash", "/c/drivers//x/"},
        {"above-root", "../../../x"},
        {"up-through-base", "../../../../../../x/y"},
        {"empty", ""},
        {"ends-at-nul", std::string("lib\0/../../x", 12)},
        {"longest-part", std::string(255, 'p') + "/q"},
        {"part-too-long", "x/" + std::string(256, 'p')},
        {"too-many-parts", manyParts},
    };
    // The text "ends-at-nul" is built with its length, 12; from the bare literal the string would
    // stop after "lib" and lose the parts behind the NUL.
    for (auto const& d : dirs)
        corpus.Add("RCGenPathFuzz", d.name, BytesOf(d.text));
    // Kinds: 0 Int32, 4 Boolean, 5 C string, 6 Pascal string, 7 pointer to Int32.
    struct {
        char const* name;
        // One count byte, that many kind bytes, then the block. "short-block" names an Int32 and a
        // C string but leaves three block bytes, fewer than the Int32 alone takes.
        Bytes bytes;
    } const events[] = {
        {"int-cstr-pstr", {3, 0, 5, 6, 0, 0, 0, 42, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0,
                           'h', 'i', 0}},
        {"null-texts", {2, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"short-block", {2, 0, 5, 1, 2, 3}},
        {"pointed-and-bool", {2, 7, 4, 0, 0, 0, 7, 1}},
        {"standard-only", {0}},
    };
    for (auto const& e : events)
        corpus.Add("RCGenEventDataFuzz", e.name, e.bytes);
    char const kDriver[] = "c/ql-rt/system/drv.so";
    struct {
        char const* name;
        // Session cannot write a false count, so "count-past-bytes" is spelled out: selector 2, a
        // path count of 40 and one byte of path.
        Bytes bytes;
    } const sessions[] = {
        {"null-form", Session(2, "", "", 1, "")},
        {"driver-restores", Session(2, kDriver, "SesDrvInfo", 1, "abc")},
        {"driver-plain-kind", Session(0x10, kDriver, "SesDrvInfo", 3, "")},
        {"outside-folder", Session(0x21, "elsewhere/drv.so", "SesDrvInfo", 1, "kept")},
        {"no-info-name", Session(2, kDriver, "", 1, "data")},
        {"missing-entry", Session(2, kDriver, "NoSuchEntry", 1, "d")},
        {"count-past-bytes", Bytes{2, 0, 0, 0, 40, 'x'}},
    };
    for (auto const& e : sessions)
        corpus.Add("FlattenedSessionFuzz", e.name, e.bytes);
}
