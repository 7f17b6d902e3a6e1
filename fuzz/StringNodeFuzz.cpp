// The readers of the string nodes on arbitrary bytes. The first byte picks
// the reader (low three bits) and its flags (the rest); the second splits
// the rest into a head (a pattern, lists or a format) and a subject: a
// regular expression replaced in the subject, a match pattern compiled and
// matched, tokens walked with random lists and a cache kept across two
// walks, a table read into arrays of three ranks and written back, and the
// external-string conversions. None may read past its input, and every
// walk ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FormatNodeFuzzSupport.h"
#include "data/core/ArraySizing.h"
#include "diagram/format/ExternalStrings.h"
#include "diagram/format/MatchPattern.h"
#include "diagram/format/RegExp.h"
#include "diagram/format/Spreadsheet.h"
#include "diagram/format/Tokenize.h"
#include "manager/text/StringLStr.h"
#include "typedesc/container/TDArrayHandles.h"

namespace {

constexpr size_t kMostInput = 2048;
// The order matters: Map adds one entry per element type for each rank, and Table works back from
// an entry number to the type as entry % 3 and to the rank as entry / 3 + 1.
constexpr int32_t kElements[] = {3, 10, 15};

// Arrays of Int32, Float64 and strings of one, two and three dimensions.
DSTM* Map() {
    // Built on the first call and kept for all later inputs. If an entry can't be added the result
    // stays null, and the entry point then returns early for every input.
    static DSTM* const map = [] {
        DSTM* m = StartFormatNodeTarget(nullptr, 0);
        for (int32_t dims = 1; m && dims <= 3; ++dims)
            for (int32_t elt : kElements)
                if (m->AppendEntry(DSTMEntry(TDR(TDRArray(dims, GetBuiltInTD(elt))), 0)) != mgNoErr)
                    return static_cast<DSTM*>(nullptr);
        return m;
    }();
    return map;
}

void Dispose(void* h) { DSDisposeHandle(static_cast<UHandle>(h)); }

// A 0x01 byte in the head separates the pattern from the replacement: "a+\x01b" replaces matches
// of "a+" with "b". Without that byte the whole head is the pattern and the replacement is "$1".
void Regex(std::string const& pattern, std::string const& subject, uint8_t flags) {
    size_t const cut = pattern.find('\x01');
    LStrHandle const p =
        NewFuzzText(reinterpret_cast<unsigned char const*>(pattern.data()), cut < pattern.size() ? cut : pattern.size());
    std::string const replacement = cut < pattern.size() ? pattern.substr(cut + 1) : "$1";
    LStrHandle const r = NewFuzzText(reinterpret_cast<unsigned char const*>(replacement.data()), replacement.size());
    LStrHandle input = NewFuzzText(reinterpret_cast<unsigned char const*>(subject.data()), subject.size());
    int32_t count = 0;
    int32_t past = 0;
    RegExpReplace(p, r, &input, flags & 1, flags & 2, flags & 4, (flags >> 4) & 3, flags & 8, &count, &past);
    // The replacement is made in input itself, so past is measured against the new length, not the
    // subject's. -1 is the one negative value allowed.
    Check(count >= 0 && past >= -1 && past <= LHStrLen(input));
    EscapeRegExp(input);
    UnEscapeRegExp(input);
    Dispose(input);
    Dispose(r);
    Dispose(p);
}

void Pattern(std::string const& pattern, std::string const& subject, uint8_t flags) {
    LStrHandle code = nullptr;
    Check(MakePattern(int32_t(pattern.size()), reinterpret_cast<unsigned char const*>(pattern.data()), &code) ==
          mgNoErr);
    // Bounds the compiled form by the pattern's length: 5 bytes may give at most 20, and an empty
    // pattern at most 10.
    Check(LHStrLen(code) <= 2 * int32_t(pattern.size()) + 10);
    StripSubString parts[3] = {};
    int32_t past = 0;
    // Each output is the address of a StripSubString with its low bit set, not a string handle.
    // MatchPattern reports the pieces through these, so there is no output string to dispose of
    // afterwards.
    auto word = [&parts](int i) { return reinterpret_cast<StripOutput>(&parts[i]) | 1; };
    MatchPattern(code, int32_t(subject.size()), reinterpret_cast<unsigned char const*>(subject.data()), flags % 8,
                 word(0), word(1), word(2), &past);
    Check(past >= -1 && past <= int32_t(subject.size()));
    // The three pieces must cover the subject exactly, with or without a match: for 5 bytes,
    // lengths such as 2, 1 and 2.
    Check(parts[0].length + parts[1].length + parts[2].length == int32_t(subject.size()));
    Dispose(code);
}

// Splits text into at most 16 items and drops what follows. The loop runs to i == text.size() so
// that the end closes the last item; empty text therefore gives one empty item. The limit of 16 is
// what lets Tokens check index < 16.
LStrArrayHandle Lists(std::string const& text, char separator) {
    std::vector<std::string> items;
    size_t start = 0;
    for (size_t i = 0; i <= text.size() && items.size() < 16; ++i)
        if (i == text.size() || text[i] == separator) {
            items.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    auto h = reinterpret_cast<LStrArrayHandle>(DSNewHClr(uint32_t(LStrArraySize(int32_t(items.size()) + 1))));
    (*h)->dimSize = int32_t(items.size());
    // Empty items are stored as null handles, so the tokenizer also meets null elements in its
    // lists.
    for (size_t i = 0; i < items.size(); ++i)
        (*h)->elt[i] = items[i].empty() ? nullptr
                                        : NewFuzzText(reinterpret_cast<unsigned char const*>(items[i].data()),
                                                      items[i].size());
    return h;
}

void DisposeList(LStrArrayHandle h) {
    for (int32_t i = 0; i < (*h)->dimSize; ++i)
        Dispose((*h)->elt[i]);
    Dispose(h);
}

// A 0x02 byte in the head ends the delimiters and starts the operators; within each list 0x03
// separates the items. Flag bits 0 and 1 decide whether each list is passed at all, bit 3 whether
// the cache is used.
void Tokens(std::string const& lists, std::string const& subject, uint8_t flags) {
    size_t const cut = lists.find('\x02');
    LStrArrayHandle delimiters = Lists(lists.substr(0, cut), '\x03');
    LStrArrayHandle operators = Lists(cut < lists.size() ? lists.substr(cut + 1) : "", '\x03');
    TokenizeCache cache{};
    LStrHandle token = nullptr;
    auto const* text = reinterpret_cast<unsigned char const*>(subject.data());
    for (int pass = 0; pass < 2; ++pass) {
        int32_t offset = 0;
        // A negative offset ends the walk. The limit on steps ends it as well when flag bit 2 is
        // set, since the offset may then stay where it is.
        for (size_t step = 0; offset >= 0 && step <= 2 * subject.size() + 2; ++step) {
            int32_t const before = offset;
            int32_t index = 0;
            TokenizeString(text, int32_t(subject.size()), (flags & 1) ? &delimiters : nullptr,
                           (flags & 2) ? &operators : nullptr, &offset, flags & 4, &token, &index,
                           (flags & 8) ? &cache : nullptr);
            Check(index >= -2 && index < 16 && offset >= -1 && offset <= int32_t(subject.size()));
            // Unless the walk is over or flag bit 2 is set, each call must move the offset
            // forward; a token that consumed nothing would otherwise repeat forever.
            Check(offset < 0 || offset > before || (flags & 4));
        }
        // A second walk with a shorter operator list over the same cache.
        if ((*operators)->dimSize > 0)
            --(*operators)->dimSize;
    }
    ++(*operators)->dimSize;
    Dispose(token);
    // The cache's handles outlive the TokenizeString calls and belong to this function, which
    // releases them once both walks are done.
    for (UHandle h : {cache.delimiterOrder, cache.operatorOrder, cache.lookup})
        Dispose(h);
    DisposeList(operators);
    DisposeList(delimiters);
}

void Table(std::string const& format, std::string const& subject, uint8_t flags) {
    // Picks one of Map's nine arrays: flags 14 gives entry 5, which is element 2 (strings) with
    // two dimensions. Bit 4 of the same flags chooses the delimiter, so the two choices are not
    // independent.
    int32_t const entry = int32_t(flags % 9);
    UHandle array = nullptr;
    std::string const delimiter = flags & 0x10 ? ", " : "";
    TableToArray(int32_t(subject.size()), reinterpret_cast<unsigned char const*>(subject.data()),
                 int32_t(format.size()), reinterpret_cast<unsigned char const*>(format.data()), Map(), entry, &array,
                 int32_t(delimiter.size()), delimiter.data(), 0);
    if (array) {
        TDR const elt = GetBuiltInTD(kElements[entry % 3]);
        int32_t const dims = entry / 3 + 1;
        // The array as ArrayToTable takes it: a pointer to the first element, then a count and a
        // byte stride for each dimension, with room for three. The pointer goes straight into the
        // handle's block, so the array must not be resized while the view is in use.
        struct {
            unsigned char* data;
            int32_t pairs[6];
        } view{*array + ArrayHeaderSize(elt, dims), {}};
        int32_t stride = elt.DataSizeCore(0);
        // Works from the last dimension outwards, reading each count from the front of the block.
        // A 2 by 3 array of 4-byte elements gets the pairs (3, 4) and then (2, 12), and stride
        // ends as 24, the size of all the elements, which the check below relies on.
        for (int32_t d = dims; d-- > 0;) {
            std::memcpy(&view.pairs[2 * d], *array + 4 * d, sizeof(int32_t));
            view.pairs[2 * d + 1] = stride;
            stride *= view.pairs[2 * d];
        }
        Check(int64_t(stride) == int64_t(ArrayHandleEltCount(array, dims)) * elt.DataSizeCore(0));
        LStrHandle out = nullptr;
        ArrayToTable(reinterpret_cast<SpreadsheetSubArray const*>(&view), Map(), entry, int32_t(format.size()),
                     reinterpret_cast<unsigned char const*>(format.data()), &out, int32_t(delimiter.size()),
                     reinterpret_cast<unsigned char const*>(delimiter.data()));
        Dispose(out);
        // Reading an empty table into the filled array must leave a null handle. This is also how
        // the array is given up here, so it uses the same entry, which tells the reader the
        // element type and rank.
        TableToArray(0, nullptr, 0, nullptr, Map(), entry, &array, 0, nullptr, 0);
        Check(array == nullptr);
    }
}

void External(std::string const& subject, uint8_t flags) {
    LStrHandle const s = NewFuzzText(reinterpret_cast<unsigned char const*>(subject.data()), subject.size());
    LStrHandle inner = nullptr;
    LStrHandle back = nullptr;
    int32_t const kind = flags & kXStrPascal;
    Check(LStrToInnerLStrXStr(s, &inner, kind) == mgNoErr);
    // The way there and back may lose bytes but must not add any, so only the length is compared,
    // not the content.
    Check(InnerLStrXStrToLStr(inner, &back, kind) == mgNoErr);
    Check(LHStrLen(back) <= LHStrLen(s));
    // The bytes themselves read as an inner string, bounded by their count.
    Check(InnerLStrXStrToLStr(s, &back, kind) == mgNoErr);
    Check(LHStrLen(back) <= LHStrLen(s));
    UHandle ext = nullptr;
    Check(LStrToXStr(s, &ext, kind) == mgNoErr);
    Dispose(ext);
    Dispose(back);
    Dispose(inner);
    Dispose(s);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    // The size is tested first, as both header bytes are read below and the split subtracts 2 from
    // it. Inputs over the limit are skipped, not cut.
    if (size < 2 || size > kMostInput || !Map())
        return 0;
    uint8_t const select = data[0];
    // The head is at most 255 bytes and never more than there is: with 10 bytes of input and a
    // split byte of 200 the head takes all 8 that remain and the subject is empty.
    size_t const split = std::min<size_t>(data[1], size - 2);
    std::string const head(reinterpret_cast<char const*>(data) + 2, split);
    std::string const subject(reinterpret_cast<char const*>(data) + 2 + split, size - 2 - split);
    // The values 5 to 7 wrap round to the first three readers. The upper five bits go on as flags
    // from 0 to 31: a first byte of 0x73 picks Table (3) with flags 14.
    switch ((select & 7) % 5) {
    case 0: Regex(head, subject, uint8_t(select >> 3)); break;
    case 1: Pattern(head, subject, uint8_t(select >> 3)); break;
    case 2: Tokens(head, subject, uint8_t(select >> 3)); break;
    case 3: Table(head, subject, uint8_t(select >> 3)); break;
    default: External(subject, uint8_t(select >> 3)); break;
    }
    return 0;
}
