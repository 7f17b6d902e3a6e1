// Unbounded strings read with their bytes taken in place give what reading
// them value by value gives: the same slots, byte for byte, the same error
// and the same bytes consumed, over good, cut-short and bad inputs, from a
// memory buffer and from one that is read by requests alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "typedesc/string/TDStringRead.h"
#include "typedesc/support/ScalarTestSupport.h"
#include "typedesc/support/StringTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

constexpr int32_t kSlots = 4;
// The error starts with this value so that a reader that never writes it differs from one that
// writes 0.
constexpr int32_t kUntouched = 12345;

// Handles the slots start with: none, too small, exact, too large.
enum class Start { kNull, kSmall, kExact, kLarge };

// Everything a read leaves: the counts and, per slot, its whole block.
struct Outcome {
    int32_t consumed;
    int32_t err;
    uint32_t bytesRead;
    std::vector<std::string> blocks;  // "<null>" for a null slot

    // The defaulted operator compares every member, so one EXPECT_EQ covers the counts, the error
    // and all the blocks.
    bool operator==(Outcome const&) const = default;
};

// A memory buffer over the bytes, or a long-string buffer (read by requests
// alone) holding a copy of them.
std::unique_ptr<InputBuf> BufferOf(Bytes const& in, bool lstr) {
    // The memory buffer is given the address of the caller's bytes, so these have to stay alive
    // and unchanged until reading is done.
    if (!lstr)
        return std::make_unique<MemInputBuf>(in.data(), static_cast<uint32_t>(in.size()));
    LStrHandle text = NewLStr(std::string(in.begin(), in.end()));
    return std::make_unique<LStrInputBuf>(&text);
}

// Runs one reader over fresh slots and a fresh buffer. Blocks are copied into strings before they
// are disposed of, so that two runs compare by content and not by handle address.
template <typename Read>
Outcome ReadWith(Read read, Bytes const& in, Endianizer const& order, int32_t count, Start start, bool lstr) {
    // All four slots exist whatever the count is, so a write past the requested count shows up as
    // a difference and does not run off the array.
    std::vector<LStrHandle> slots(kSlots, nullptr);
    for (int32_t i = 0; i < kSlots; ++i) {
        // Slot i holds i + 1 copies of its own letter: "p", "qq", "rrr", "ssss". Old content left
        // behind or put in the wrong slot can therefore be recognised.
        std::string const text(static_cast<size_t>(i + 1), static_cast<char>('p' + i));
        if (start == Start::kSmall)
            slots[static_cast<size_t>(i)] = NewLStr("");
        else if (start == Start::kExact)
            slots[static_cast<size_t>(i)] = NewLStr(text);
        else if (start == Start::kLarge)
            slots[static_cast<size_t>(i)] = NewLStr(text, -1, 64);
    }
    std::unique_ptr<InputBuf> const buf = BufferOf(in, lstr);
    BinDataReader reader(buf.get(), order);
    Outcome out{0, kUntouched, 0, {}};
    out.consumed = read(&reader, slots.data(), count, &out.err);
    out.bytesRead = buf->GetBytesRead();
    for (LStrHandle& h : slots) {
        // The whole block is taken, count and spare room included, so two readers that agree on
        // the text but size the block differently do not compare equal.
        out.blocks.push_back(h ? std::string(reinterpret_cast<char const*>(*h), static_cast<size_t>(SizeOf(h)))
                               : "<null>");
        if (h)
            Dispose(h);
    }
    return out;
}

// The reference side. The lambda fixes the options of ReadStringsEach, which gives it the same
// four parameters as ReadUnboundedStrings and lets both run through ReadWith.
Outcome Each(Bytes const& in, Endianizer const& order, int32_t count, Start start, bool lstr = false) {
    auto const read = [](BinDataReader* r, LStrHandle* s, int32_t n, int32_t* e) {
        return ReadStringsEach(r, s, n, e, {true, false, 0});
    };
    return ReadWith(read, in, order, count, start, lstr);
}

Outcome InPlace(Bytes const& in, Endianizer const& order, int32_t count, Start start, bool lstr = false) {
    return ReadWith(ReadUnboundedStrings, in, order, count, start, lstr);
}

Bytes LittleEndian(std::string const& text) {
    auto const n = static_cast<uint32_t>(text.size());
    // The count is written low byte first: "hello" starts with 05 00 00 00.
    Bytes b = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
               static_cast<uint8_t>(n >> 24)};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

class TDStringReadTest : public StringFamilyTest {};

TEST_F(TDStringReadTest, InPlaceReadsAsValueByValue) {
    // The 300 bytes exceed even the room of 64 that kLarge gives, so the third slot has to grow
    // from every start, while the empty and short strings try the opposite.
    Bytes const good = Cat({Element("abc"), Element(""), Element(std::string(300, 'q')), Element("z")});
    struct Case {
        char const* what;
        Bytes in;
        Endianizer const* order;
    } const cases[] = {
        {"four strings", good, &kBigEndianizer},
        {"little-endian counts", Cat({LittleEndian("hello"), LittleEndian(""), LittleEndian("xy")}), &kLittleEndianizer},
        {"nothing", {}, &kBigEndianizer},
        {"a count of -1", Cat({Element("ab"), Element("c", 0xFFFFFFFF)}), &kBigEndianizer},
        {"a count past the unchecked size", Cat({Element("ab"), Element("c", 0x300000)}), &kBigEndianizer},
        {"a count of 2 MiB, not there", Cat({Element("c", 0x200000)}), &kBigEndianizer},
        {"a count just short of the input", Cat({Element("abc", 4)}), &kBigEndianizer},
    };
    // Seven inputs, four starts and four counts make 112 comparisons. Counts larger than the
    // number of strings present also make the reader run out at an element boundary.
    for (Case const& c : cases)
        for (Start start : {Start::kNull, Start::kSmall, Start::kExact, Start::kLarge})
            for (int32_t count : {0, 1, 2, kSlots}) {
                EXPECT_EQ(InPlace(c.in, *c.order, count, start), Each(c.in, *c.order, count, start))
                    << c.what << ", start " << static_cast<int>(start) << ", count " << count;
            }
}

TEST_F(TDStringReadTest, InPlaceReadsEveryCutAsValueByValue) {
    Bytes const good = Cat({Element("abcd"), Element(""), Element("efghij"), Element("k")});
    // The elements take 8 + 4 + 10 + 5 = 27 bytes, so there are 28 inputs, from nothing to the
    // uncut one. A cut at 10 falls inside the second length word, and one at 18 leaves two of the
    // six bytes of "efghij".
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        Bytes const in(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        for (Start start : {Start::kNull, Start::kExact})
            for (bool lstr : {false, true}) {
                Outcome const fast = InPlace(in, kBigEndianizer, kSlots, start, lstr);
                EXPECT_EQ(fast, Each(in, kBigEndianizer, kSlots, start, lstr)) << "cut at " << cut << ", " << lstr;
                // Checking the fast side is enough, since bytesRead is part of the Outcome just
                // found equal.
                EXPECT_LE(fast.bytesRead, in.size());
            }
    }
}

TEST_F(TDStringReadTest, WithoutSlotsOrReaderAsValueByValue) {
    Bytes const in = Cat({Element("abc"), Element("de")});
    // Reading moves a buffer's position, so each side needs its own buffer over the same bytes.
    MemInputBuf a(in.data(), static_cast<uint32_t>(in.size())), b(in.data(), static_cast<uint32_t>(in.size()));
    BinDataReader ra(&a, kBigEndianizer), rb(&b, kBigEndianizer);
    int32_t ea = kUntouched, eb = kUntouched;
    EXPECT_EQ(ReadUnboundedStrings(&ra, nullptr, 2, &ea), ReadStringsEach(&rb, nullptr, 2, &eb, {true, false, 0}));
    EXPECT_EQ(ea, eb);
    // A null reader is accepted and counts as nothing consumed.
    EXPECT_EQ(ReadUnboundedStrings(nullptr, nullptr, 2, &ea), 0);
}

}  // namespace ZB_FILE_LOCAL
