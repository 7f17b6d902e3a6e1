// Seeds of the panel data readers: the VI panel data of the target's two
// objects, block lists, user updates and attribute-call records, each behind
// its reader's selector byte; the panel data also through the transfer buffer.
#include <cstdint>
#include <string>

#include "SeedCorpus.h"
#include "manager/numeric/ByteOrder.h"

namespace {

// Puts together small records from 32-bit words and literal bytes and files them under one target,
// where the first byte selects the reader. Values are signed so that negative lengths and counts
// can be written directly. Well-formed records come first, then a table of damaged ones that
// differ from them in a count, a length or a missing end.
Bytes Word(int32_t v) {
    Bytes b(4);
    SetALong(b.data(), v);
    return b;
}

}  // namespace

void WriteRTPanelDataSeeds(SeedCorpus& corpus) {
    Bytes const string = Concat({Word(3), {'a', 'b', 'c'}});
    // After the selector and the count of 2, each object has its index, its byte length and its
    // data. Object 0 holds the four-byte value 7; object 1 has length 7, the string's four-byte
    // length plus three characters.
    corpus.Add("RTPanelDataFuzz", "panel-data",
               Concat({{0}, Word(2), Word(0), Word(4), Word(7), Word(1), Word(7), string}));
    corpus.Add("RTPanelDataFuzz", "panel-data-transfer",
               Concat({{4}, Word(2), Word(0), Word(4), Word(7), Word(1), Word(7), string}));
    // The indices come as 1, 0 instead of 0, 1, while the count and the lengths still fit the
    // data.
    corpus.Add("RTPanelDataFuzz", "panel-data-wrong-index",
               Concat({{0}, Word(2), Word(1), Word(4), Word(7), Word(0), Word(0)}));
    // Object 0 claims 400 bytes and only four follow.
    corpus.Add("RTPanelDataFuzz", "panel-data-lying-length", Concat({{0}, Word(2), Word(0), Word(400), Word(7)}));
    // Three blocks, each a length and its bytes, the middle one empty.
    corpus.Add("RTPanelDataFuzz", "blocks", Concat({{1}, Word(3), {1, 2, 3}, Word(0), Word(2), {4, 5}}));
    corpus.Add("RTPanelDataFuzz", "user-update", Concat({{2}, Word(0), Word(4), Word(1), Bytes(12, 0), Word(9)}));
    corpus.Add("RTPanelDataFuzz", "attr-calls", Concat({{3}, Bytes(64, 0x11), {1, 2}}));
    // Refusals of each reader.
    struct Refused {
        char const* name;
        // The selector is part of these bytes too. In the lying string the object's length of 7 is
        // right and only the inner length, 100 for three characters, is wrong.
        Bytes bytes;
    } const refused[] = {
        {"panel-data-empty", {0}},
        {"panel-data-cut-count", {0, 0, 2}},
        {"panel-data-wrong-count", Concat({{0}, Word(3), Word(0), Word(0)})},
        {"panel-data-negative-length", Concat({{0}, Word(2), Word(0), Word(-4), Word(7)})},
        {"panel-data-lying-string", Concat({{0}, Word(2), Word(0), Word(4), Word(7), Word(1), Word(7), Word(100), {'a', 'b', 'c'}})},
        {"panel-data-transfer-empty", Concat({{4}, Word(2), Word(0), Word(0), Word(1), Word(0)})},
        {"blocks-cut-length", {1, 0, 0, 3}},
        {"blocks-negative", Concat({{1}, Word(-1), Word(0)})},
        {"blocks-past-end", Concat({{1}, Word(100), {1, 2}})},
        {"user-update-past-body", Concat({{2}, Word(0), Word(100), Word(0), Word(9)})},
        {"user-update-negative-count", Concat({{2}, Word(0), Word(4), Word(-1), Word(9)})},
    };
    for (Refused const& r : refused)
        corpus.Add("RTPanelDataFuzz", r.name, r.bytes);
}
