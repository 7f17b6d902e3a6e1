// The string-family base: the size word in the flat and saved forms, hash,
// identity and order; default data, release, shrink, reading flattened data
// and the comparisons every kind calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "typedesc/support/NumericTestSupport.h"
#include "typedesc/support/ScalarTestSupport.h"
#include "typedesc/support/StringTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// The word comes first here although the TDRString constructor takes the name first. Without a
// name the null pointer goes through U, which gives the unnamed strings used in most of the cases
// below.
TDRString StringOf(uint32_t sizeWord, char const* name = nullptr) {
    return TDRString(U(name), sizeWord);
}

class TDStringBaseTest : public StringFamilyTest {};

TEST_F(TDStringBaseTest, SizeWordInFlatAndSavedForms) {
    struct Case {
        // In these cases Bounded(n) is n itself and Fixed(n) is n with the top bit set, so
        // Fixed(5) is 0x80000005. The flat bytes hold it high byte first after the type code 0x30,
        // as 80 00 00 05.
        uint32_t word;
        Bytes flat;
    } const cases[] = {
        {kTDUnboundedSize, {0x00, 0x08, 0x00, 0x30, 0xFF, 0xFF, 0xFF, 0xFF}},
        {Bounded(0), {0x00, 0x08, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00}},
        {Bounded(0x7FFFFFFF), {0x00, 0x08, 0x00, 0x30, 0x7F, 0xFF, 0xFF, 0xFF}},
        {Fixed(5), {0x00, 0x08, 0x00, 0x30, 0x80, 0x00, 0x00, 0x05}},
    };
    for (Case const& c : cases) {
        TDRString const s = StringOf(c.word);
        // GetSizeField is signed: the unbounded word comes back as -1 and a fixed one as a large
        // negative number. The cast brings it back to the unsigned form that the table holds.
        EXPECT_EQ(static_cast<uint32_t>(s.GetSizeField()), c.word);
        EXPECT_EQ(FlatOf(s), c.flat);
        EXPECT_EQ(FromFlat(c.flat), s);
        std::vector<TDR> back;
        // This has to be an ASSERT, as does the size check below it: back[0] on an empty vector
        // would be undefined behaviour, and EXPECT would carry on into it.
        ASSERT_EQ(TypesOf(SavedOf({s}), &back), mgNoErr);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0], s) << std::hex << c.word;
    }
    // Behind a typedef and with a name, the word stays at 4 of the inner one.
    TDRString const named = StringOf(Bounded(7), "s");
    Bytes const wrapped = Typedef(Named(String(7), "s"), 1, "t.ctl");
    TDR const read = FromFlat(wrapped);
    // The descriptor asked here was read from the typedef's bytes, so the 7 has to be found
    // through the wrapper and the name, not at a fixed offset of the outer descriptor.
    EXPECT_EQ(read.GetTDImpPtr()->GetSizeField(), 7);
    EXPECT_EQ(FromFlat(FlatOf(read)), read);
    EXPECT_EQ(FlatOf(named), Named(String(7), "s"));
}

TEST_F(TDStringBaseTest, HashIdentityAndOrder) {
    TDRString const unbounded = StringOf(kTDUnboundedSize);
    TDRString const five = StringOf(Bounded(5));
    TDRString const fixed5 = StringOf(Fixed(5));
    EXPECT_NE(unbounded, five);
    EXPECT_EQ(five, StringOf(Bounded(5)));
    // The size word is added into the hash, so for equal kinds the difference of two hashes is the
    // difference of their words. The arithmetic is modulo 2^32: 5 - 0xFFFFFFFF wraps to 6, and the
    // next line gets 0x80000005 - 5 = 0x80000000.
    EXPECT_EQ(five.GetTDImpPtr()->GetHashValue() - unbounded.GetTDImpPtr()->GetHashValue(), 5u - kTDUnboundedSize);
    EXPECT_EQ(fixed5.GetTDImpPtr()->GetHashValue() - five.GetTDImpPtr()->GetHashValue(), 0x80000000u);
    EXPECT_FALSE(five.GetTDImpPtr()->IsSameAs(*unbounded.GetTDImpPtr()));
    // Signed: fixed < unbounded < bounded.
    EXPECT_EQ(unbounded.GetTDImpPtr()->CompareForSorting(five.GetTDImpPtr().get()), -1);
    EXPECT_EQ(five.GetTDImpPtr()->CompareForSorting(unbounded.GetTDImpPtr().get()), 1);
    // As signed numbers the words are -2147483643 for Fixed(5), -1 for unbounded and 5 for
    // Bounded(5). An unsigned comparison would put unbounded last and break this line.
    EXPECT_EQ(fixed5.GetTDImpPtr()->CompareForSorting(unbounded.GetTDImpPtr().get()), -1);
    // The right-hand string is a temporary. It lives until the end of the full expression, so the
    // raw pointer from get() stays valid for the call.
    EXPECT_EQ(five.GetTDImpPtr()->CompareForSorting(StringOf(Bounded(5)).GetTDImpPtr().get()), 0);
    // A writable handle changes the word and the hash follows.
    TDWString w = five.Clone();
    uint32_t const before = w.GetTDImpPtr()->GetHashValue();
    w.SetSizeField(Bounded(9));
    // 9 - 5 = 4, by the same rule as the subtractions above. A hash remembered from before
    // SetSizeField would give 0 here.
    EXPECT_EQ(w.GetTDImpPtr()->GetHashValue() - before, 4u);
    EXPECT_EQ(w.CheckIn(), StringOf(Bounded(9)));
    // A default-constructed handle answers 0, the same number as Bounded(0). A size of 0 therefore
    // does not prove that there is a descriptor behind the handle.
    EXPECT_EQ(TDRStringBase().GetSizeField(), 0);
    EXPECT_TRUE(five.IsStringBase());
    EXPECT_EQ(five.DataShape0(), 2);
    // The data of a string is a slot holding one LStrHandle, so its size and alignment are those
    // of a pointer on the platform and are not written as fixed numbers.
    EXPECT_EQ(five.DataSizeCore(3), static_cast<int32_t>(sizeof(void*)));
    EXPECT_EQ(five.GetTDImpPtr()->GetAlignment(0), static_cast<int32_t>(alignof(void*)));
}

TEST_F(TDStringBaseTest, InflateDefData) {
    struct Case {
        uint32_t word;
        int32_t fill;
        // The block is a four-byte count followed by the room for the text, so a size of 5 gives 4
        // + 5 = 9 bytes. Fixed(5) counts all five bytes at once, while Bounded(5) reserves them
        // with count 0. Where no room is needed, fill 0 allocates nothing and fill 1 makes the
        // bare four-byte block.
        int32_t size;  // -1: the slot stays null
        int32_t count;
    } const cases[] = {
        {kTDUnboundedSize, 0, -1, 0}, {kTDUnboundedSize, 1, 4, 0}, {Fixed(5), 0, 9, 5},
        {Bounded(5), 0, 9, 0},       {Bounded(0), 0, -1, 0},      {Fixed(0), 0, -1, 0},
        {Bounded(0), 1, 4, 0},
    };
    for (Case const& c : cases) {
        LStrHandle slot = nullptr;
        EXPECT_EQ(StringOf(c.word).InflateDefData(&slot, c.fill), mgNoErr);
        EXPECT_EQ(SizeOf(slot), c.size) << std::hex << c.word << " fill " << c.fill;
        if (slot) {
            EXPECT_EQ((*slot)->cnt, c.count);
            // For Fixed(5) this compares five zero bytes, so the text must be cleared and not
            // merely allocated. For the other kinds the count is 0 and the text is empty.
            EXPECT_EQ(TextOf(slot), std::string(static_cast<size_t>(c.count), '\0'));
            Dispose(slot);
        }
    }
    // fill 1 keeps what the slot holds; fill 0 treats it as garbage.
    LStrHandle held = NewLStr("abc");
    LStrHandle const original = held;
    // The held handle is not even resized: "abc" keeps its count of 3 although the type has a
    // fixed size of 5.
    EXPECT_EQ(StringOf(Fixed(5)).InflateDefData(&held, 1), mgNoErr);
    EXPECT_EQ(held, original);
    EXPECT_EQ(TextOf(held), "abc");
    Dispose(held);
    // Without memory: 2, the slot null.
    LStrHandle none = nullptr;
    MemInjectAllocFailures(1);
    EXPECT_EQ(StringOf(Fixed(5)).InflateDefData(&none, 0), mFullErr);
    // The injection is switched off straight after the call under test, so that no later
    // allocation fails because of it.
    MemInjectAllocFailures(0);
    EXPECT_EQ(none, nullptr);
}

// consumed counts input bytes and size counts bytes of the block, and the two differ when text is
// cut. "abcdef" read as Bounded(3) consumes 4 + 6 = 10 bytes, because the whole element has to be
// passed over, but leaves a block of 4 + 3 = 7.
struct ReadCase {
    char const* what;
    uint32_t word;
    std::string prealloc;  // "" with room 0: a null slot
    size_t room;
    Bytes in;
    int32_t err;
    int32_t consumed;
    int32_t size;  // of the slot's handle after; -1 null
    std::string text;
};

TEST_F(TDStringBaseTest, ReadData) {
    // The count announces 0x300000 bytes and 16 follow. It is refused once its own four bytes are
    // read, so consumed is 4 and the slot stays null.
    Bytes const huge = Cat({U32(0x300000), Bytes(16, 'x')});
    ReadCase const cases[] = {
        {"unbounded into null", kTDUnboundedSize, "", 0, Element("abcdef"), 0, 10, 10, "abcdef"},
        {"bounded 3", Bounded(3), "", 3, Element("abcdef"), 0, 10, 7, "abc"},
        {"fixed 5, longer", Fixed(5), "", 5, Element("abcdef"), 0, 10, 9, "abcde"},
        {"fixed 5, shorter", Fixed(5), "", 5, Element("ab"), 0, 6, 9, std::string("ab\0\0\0", 5)},
        {"unbounded, empty", kTDUnboundedSize, "", 0, Element(""), 0, 4, -1, ""},
        {"bound 0, empty", Bounded(0), "", 0, Element(""), 0, 4, -1, ""},
        {"length -1", kTDUnboundedSize, "", 0, Element("abc", 0xFFFFFFFF), kBadLStrCount, 4, -1, ""},
        {"0x300000, fewer left", kTDUnboundedSize, "", 0, huge, kBadLStrCount, 4, -1, ""},
    };
    for (ReadCase const& c : cases) {
        // Bounded and fixed strings expect a handle whose room already equals their size. Any
        // other slot draws the report tested in ReadDataWarnsOfUnsizedBoundedData.
        LStrHandle slot = c.room ? NewLStr(c.prealloc, 0, c.room) : nullptr;
        ReadResult const r = ReadAtVersion(StringOf(c.word), c.in, 0, 1, &slot);
        EXPECT_EQ(r.consumed, c.consumed) << c.what;
        // The returned count and the buffer's own position must agree on failure too, since a
        // caller reading on relies on either of them.
        EXPECT_EQ(static_cast<uint32_t>(r.consumed), r.bytesRead) << c.what;
        EXPECT_EQ(SizeOf(slot), c.size) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        if (slot) {
            EXPECT_EQ(TextOf(slot), c.text) << c.what;
            Dispose(slot);
        }
    }
}

TEST_F(TDStringBaseTest, ReadDataPastTheInput) {
    // A length the input does not hold, and a length word cut short: the
    // reader's error, never a byte beyond the input.
    for (Bytes const& in : {Element("abc", 8), Bytes{0x00, 0x00}, Cat({Element("a"), Element("bc", 0x1FFFFF)})}) {
        LStrHandle slots[2] = {};
        // The inputs are "abc" announced as 8 bytes, half of a length word, and a good "a"
        // followed by a count of 0x1FFFFF with two bytes behind it. The last can fill slots[0]
        // before it fails, so the loop below disposes of whatever is there.
        ReadResult const r = ReadAtVersion(TDRString(nullptr, kTDUnboundedSize), in, 0, 2, slots);
        EXPECT_NE(r.err, 0);
        EXPECT_LE(r.bytesRead, in.size());
        EXPECT_EQ(static_cast<uint32_t>(r.consumed), r.bytesRead);
        for (LStrHandle& h : slots) {
            if (h)
                Dispose(h);
        }
    }
}

TEST_F(TDStringBaseTest, ReadDataOfSeveral) {
    // A null data pointer skips every element.
    Bytes const two = Cat({Element("abc"), Element("de")});
    // Skipping still walks the lengths: 4 + 3 for "abc" and 4 + 2 for "de" make the 13 bytes
    // expected below.
    ReadResult const skipped = ReadAtVersion(StringOf(kTDUnboundedSize), two, 0, 2, nullptr);
    EXPECT_EQ(skipped.consumed, 13);
    EXPECT_EQ(skipped.err, 0);
    EXPECT_EQ(ReadAtVersion(StringOf(kTDUnboundedSize), two, 0, 0, nullptr).consumed, 0);
    // Elements before a bad length stay stored; the bytes consumed are counted.
    Bytes const bad = Cat({Element("abc"), U32(0xFFFFFFFE), Element("z")});
    LStrHandle slots[3] = {};
    ReadResult const r = ReadAtVersion(StringOf(kTDUnboundedSize), bad, 0, 3, slots);
    EXPECT_EQ(r.err, kBadLStrCount);
    // "abc" takes 7 bytes and the bad length 4, which makes 11. Reading stops there, so the "z"
    // behind it is not reached and slots[2] stays null.
    EXPECT_EQ(r.consumed, 11);
    EXPECT_EQ(TextOf(slots[0]), "abc");
    EXPECT_EQ(slots[1], nullptr);
    EXPECT_EQ(slots[2], nullptr);
    Dispose(slots[0]);
    // A huge count of elements ends at the end of the input.
    ReadResult const many = ReadAtVersion(StringOf(kTDUnboundedSize), Element("a"), 0, 1 << 30, nullptr);
    // The one element takes 4 + 1 = 5 bytes. The next finds no input, and that error has to end
    // the loop long before 2^30 rounds. The null data pointer saves the test from needing that
    // many slots.
    EXPECT_EQ(many.consumed, 5);
    EXPECT_NE(many.err, 0);
}

TEST_F(TDStringBaseTest, ReadDataWarnsOfUnsizedBoundedData) {
    LStrHandle slot = nullptr;
    // Reading is more lenient than CopyData: for a null slot and a Bounded(3) string, CopyData
    // returns mgArgErr in CopyAndReset, while the read reports the problem, allocates the 7 bytes
    // itself and succeeds.
    ReadResult const r = ReadAtVersion(StringOf(Bounded(3)), Element("abcdef"), 0, 1, &slot);
    EXPECT_EQ(r.err, 0);
    EXPECT_TRUE(m_reports.contains("fixed/bounded str was prealloc'd or prealloc'd to wrong size?"));
    EXPECT_EQ(m_reports.last().file, kTDStringBaseModule);
    EXPECT_EQ(SizeOf(slot), 7);
    EXPECT_EQ(TextOf(slot), "abc");
    Dispose(slot);
    // Cleared so that the count of 0 below speaks for the second read alone, whose handle has
    // exactly the room of 3 that the type wants.
    m_reports.clear();
    LStrHandle sized = NewLStr("", 0, 3);
    ReadAtVersion(StringOf(Bounded(3)), Element("ab"), 0, 1, &sized);
    EXPECT_EQ(m_reports.count(), 0u);
    EXPECT_EQ(TextOf(sized), "ab");
    Dispose(sized);
}

TEST_F(TDStringBaseTest, ReadDataOutOfMemory) {
    LStrHandle slot = nullptr;
    MemInjectAllocFailures(1);
    ReadResult const r = ReadAtVersion(StringOf(kTDUnboundedSize), Element("abc"), 0, 1, &slot);
    MemInjectAllocFailures(0);
    // A read gives 1156 when memory runs out, not the mFullErr that InflateDefData returns in the
    // same situation.
    EXPECT_EQ(r.err, 1156);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(TDStringBaseTest, DeflateAndShrink) {
    struct Case {
        uint32_t word;
        std::string text;
        size_t room;
        int32_t release;  // -1: ShrinkData mode 0
        // The result is the number of bytes given back. Emptying an unbounded "abc" cuts 7 bytes
        // to 4 and returns 3, while releasing it returns all 7. Bounded and fixed blocks keep
        // their size unless released. ShrinkData in mode 0 frees an unbounded block that has text,
        // 12 bytes for "abcdefgh", but keeps an empty one.
        int32_t result;
        int32_t size;
        int32_t count;
    } const cases[] = {
        {kTDUnboundedSize, "abc", 0, 0, 3, 4, 0},
        {kTDUnboundedSize, "abc", 0, 1, 7, -1, 0},
        {Bounded(5), "abc", 5, 0, 0, 9, 0},
        {Bounded(5), "abc", 5, 1, 9, -1, 0},
        {Fixed(3), "abc", 3, 0, 0, 7, 3},
        {kTDUnboundedSize, "", 0, -1, 0, 4, 0},
        {kTDUnboundedSize, "abcdefgh", 0, -1, 12, -1, 0},
        {Bounded(8), "abc", 8, -1, 0, 12, 3},
        {Fixed(8), "abcdefgh", 8, -1, 0, 12, 8},
    };
    for (Case const& c : cases) {
        LStrHandle slot = NewLStr(c.text, -1, c.room);
        TDRString const s = StringOf(c.word);
        // The range is half open, from the first slot up to but not including end, so one past the
        // slot covers exactly one handle. Passing the same pointer twice, as further down, is the
        // empty range.
        LStrHandle* const end = &slot + 1;
        int32_t const result = c.release < 0 ? s.GetTDImpPtr()->ShrinkData(&slot, end, 0)
                                             : s.GetTDImpPtr()->DeflateData(&slot, end, c.release);
        EXPECT_EQ(result, c.result) << std::hex << c.word << " " << c.release;
        EXPECT_EQ(SizeOf(slot), c.size) << std::hex << c.word << " " << c.release;
        if (slot) {
            EXPECT_EQ((*slot)->cnt, c.count);
            Dispose(slot);
        }
    }
    // Nothing for a null slot, an empty range or another shrink mode.
    LStrHandle none = nullptr;
    EXPECT_EQ(StringOf(kTDUnboundedSize).GetTDImpPtr()->DeflateData(&none, &none + 1, 1), 0);
    LStrHandle held = NewLStr("abcdefgh");
    EXPECT_EQ(StringOf(kTDUnboundedSize).GetTDImpPtr()->DeflateData(&held, &held, 1), 0);
    EXPECT_EQ(StringOf(kTDUnboundedSize).GetTDImpPtr()->ShrinkData(&held, &held + 1, 1), 0);
    // Still 4 + 8 = 12 bytes, which covers both calls before it: neither the empty range nor
    // shrink mode 1 touched the block.
    EXPECT_EQ(SizeOf(held), 12);
    Dispose(held);
}

TEST_F(TDStringBaseTest, CopyAndReset) {
    LStrHandle src = NewLStr("abcdef");
    struct Case {
        uint32_t word;
        // The room has to equal the bound exactly. Bounded(3) is refused with a room of 5 as well
        // as with no handle at all, although 5 would be enough for the three bytes.
        size_t room;
        bool prealloc;
        MgErr err;
        std::string text;
    } const cases[] = {
        {kTDUnboundedSize, 0, false, mgNoErr, "abcdef"},
        {Bounded(3), 3, true, mgNoErr, "abc"},
        {Fixed(8), 8, true, mgNoErr, std::string("abcdef\0\0", 8)},
        {Bounded(3), 0, false, mgArgErr, ""},
        {Bounded(3), 5, true, mgArgErr, ""},
    };
    for (Case const& c : cases) {
        // A fixed string's count equals its size at any time, so its handle starts with count 8
        // for Fixed(8). A bounded one starts empty with the room set aside.
        LStrHandle dst = c.prealloc ? NewLStr("", (c.word & 0x80000000u) ? static_cast<int32_t>(c.room) : 0, c.room)
                                    : nullptr;
        EXPECT_EQ(StringOf(c.word).CopyData(&src, &dst, nullptr, 0), c.err) << std::hex << c.word;
        if (c.err == mgNoErr) {
            EXPECT_EQ(TextOf(dst), c.text);
        }
        if (dst)
            Dispose(dst);
    }
    // Reset empties in place: unbounded to 4 bytes, bounded to count 0,
    // fixed to N zero bytes.
    LStrHandle u = NewLStr("abc");
    EXPECT_EQ(StringOf(kTDUnboundedSize).ResetToDefaultData(&u), mgNoErr);
    EXPECT_EQ(SizeOf(u), 4);
    EXPECT_EQ((*u)->cnt, 0);
    LStrHandle f = NewLStr("abc", 3, 3);
    EXPECT_EQ(StringOf(Fixed(3)).ResetToDefaultData(&f), mgNoErr);
    EXPECT_EQ(TextOf(f), std::string(3, '\0'));
    LStrHandle null = nullptr;
    // Resetting a null slot succeeds and leaves it null; it does not allocate an empty block as
    // InflateDefData does with fill 1.
    EXPECT_EQ(StringOf(kTDUnboundedSize).ResetToDefaultData(&null), mgNoErr);
    EXPECT_EQ(null, nullptr);
    Dispose(u);
    Dispose(f);
    Dispose(src);
}

TEST_F(TDStringBaseTest, ConversionsInsideTheFamily) {
    LStrHandle src = NewLStr("abc");
    LStrHandle dst = nullptr;
    // String into tag and back.
    TDRTag const tag(4u, nullptr);
    // The descriptor the call is made on describes the source and the first argument the
    // destination. The reports below show it: a picture converted into a string gives tcDst=0x30
    // and tcSrc=0x33.
    EXPECT_EQ(StringOf(kTDUnboundedSize).CopyDataConvert(tag, &src, &dst, 0), mgNoErr);
    EXPECT_EQ(TextOf(dst), "abc");
    LStrHandle back = nullptr;
    EXPECT_EQ(tag.CopyDataConvert(StringOf(kTDUnboundedSize), &dst, &back, 0), mgNoErr);
    EXPECT_EQ(TextOf(back), "abc");
    // A picture only into a picture.
    TDRPict const pict(nullptr, kTDUnboundedSize);
    LStrHandle untouched = nullptr;
    EXPECT_EQ(pict.CopyDataConvert(StringOf(kTDUnboundedSize), &src, &untouched, 0), mgArgErr);
    EXPECT_EQ(m_reports.last().text, "CopyDataConvert tcDst=0x30, tcSrc=0x33");
    EXPECT_EQ(m_reports.last().file, kTDStringBaseModule);
    EXPECT_EQ(m_reports.last().level, kDWarn);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(pict.CopyDataConvert(TDRPict(nullptr, Bounded(2)), &src, &untouched, 0), mgArgErr);
    EXPECT_EQ(m_reports.count(), 1u) << "bounded destination not preallocated: refused without a report";
    LStrHandle room = NewLStr("", 0, 2);
    // With a room equal to the bound the same conversion goes through and cuts "abcdef" to its
    // first two bytes.
    EXPECT_EQ(pict.CopyDataConvert(TDRPict(nullptr, Bounded(2)), &src, &room, 0), mgNoErr);
    EXPECT_EQ(TextOf(room), "ab");
    EXPECT_EQ(StringOf(kTDUnboundedSize).CopyDataConvert(pict, &src, &untouched, 0), mgArgErr);
    EXPECT_EQ(m_reports.last().text, "CopyDataConvert tcDst=0x33, tcSrc=0x30");
    EXPECT_EQ(StringOf(kTDUnboundedSize).CopyDataConvert(TDRPath(nullptr, kTDUnboundedSize), &src, &untouched, 0),
              mgArgErr);
    EXPECT_EQ(m_reports.last().text, "CopyDataConvert tcDst=0x32, tcSrc=0x30");
    Dispose(room);
    Dispose(back);
    Dispose(dst);
    Dispose(src);
}

TEST_F(TDStringBaseTest, StringCmpTD) {
    TDR const str = StringOf(kTDUnboundedSize);
    TDR const sub = TDRSubString(nullptr, kTDUnboundedSize);
    TDR const tag = TDRTag(4u, nullptr);
    TDR const notifier = FromFlat(Refnum(17, I32()));
    struct Case {
        TDR self;
        TDR other;
        // Option 0x10 drops the 8 for a substring against a string and for bounded against
        // unbounded, but not for two different fixed sizes. Option 0x100 turns 256 into 0 for the
        // notifier but not for the number.
        int32_t options;
        // Differences add up: a string against a tag gives 2, and a size word or substring
        // difference on top adds 8 to make 10. A name alone makes no difference.
        int32_t expected;
    } const cases[] = {
        {str, sub, 0, 8},
        {str, sub, 0x10, 0},
        {sub, str, 0, 8},
        {str, StringOf(kTDUnboundedSize, "named"), 0, 0},
        {StringOf(Fixed(4)), StringOf(Fixed(5)), 0, 8},
        {StringOf(Fixed(4)), StringOf(Fixed(5)), 0x10, 8},
        {StringOf(Bounded(4)), str, 0, 8},
        {StringOf(Bounded(4)), str, 0x10, 0},
        {str, tag, 0, 2},
        {sub, tag, 0, 10},
        {str, TDRTag(kTDUnboundedSize, 4u, nullptr), 0, 2},
        {str, TDRTag(Bounded(3), 4u, nullptr), 0, 10},
        {str, TDRPict(nullptr, kTDUnboundedSize), 0, 256},
        {str, FromFlat(I32()), 0x100, 256},
        {str, notifier, 0, 256},
        {str, notifier, 0x100, 0},
        {str, FromFlat(ClassRefnum(29, "k")), 0, 16},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.self.GetTDImpPtr()->CmpTD(c.other.GetTDImpPtr().get(), c.options), c.expected)
            << c.self.GetTypeCode() << " " << c.other.GetTypeCode() << " " << std::hex << c.options;
}

TEST_F(TDStringBaseTest, StringBaseCmpTD) {
    TDR const pict = TDRPict(nullptr, kTDUnboundedSize);
    EXPECT_EQ(pict.GetTDImpPtr()->CmpTD(TDRPict(nullptr, Bounded(0)).GetTDImpPtr().get(), 0), 8);
    EXPECT_EQ(pict.GetTDImpPtr()->CmpTD(pict.GetTDImpPtr().get(), 0x10), 0);
    EXPECT_EQ(pict.GetTDImpPtr()->CmpTD(StringOf(kTDUnboundedSize).GetTDImpPtr().get(), 0), 256);
    TDR const path = TDRPath(nullptr, kTDUnboundedSize);
    // Option 0x10 does not help here: a bounded path against an unbounded one still gives 8, where
    // StringCmpTD gets 0 for strings.
    EXPECT_EQ(path.GetTDImpPtr()->CmpTD(TDRPath(nullptr, Bounded(7)).GetTDImpPtr().get(), 0x10), 8);
    EXPECT_EQ(path.GetTDImpPtr()->CmpTD(StringOf(kTDUnboundedSize).GetTDImpPtr().get(), 0), 256);
    EXPECT_EQ(StringOf(kTDUnboundedSize).GetTDImpPtr()->CmpTD(pict.GetTDImpPtr().get(), 0), 256);
}

}  // namespace ZB_FILE_LOCAL
