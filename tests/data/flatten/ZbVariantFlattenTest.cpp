// The flattened form of variants: the word that leads it at each version,
// the type, datum and attributes, their sizes, reading back into a slot
// with the empty result normalised, and the refusals of bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/core/CompareData.h"
#include "data/core/DefaultData.h"
#include "data/flatten/FlattenVersion.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "data/mutation/TypeMutation.h"
#include "data/support/DataTestSupport.h"
#include "data/support/KeptHandlesTest.h"
#include "data/variant/ZbVariant.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "typedesc/core/flat/TDNesting.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Reads two hex digits at a time and skips spaces between pairs: "08 20" gives the bytes 0x08 and
// 0x20. The body steps over the second digit and the loop over the first. A space inside a pair is
// not looked for, and an odd digit at the end is dropped, so the literals must keep whole pairs.
Bytes Hex(std::string const& text) {
    Bytes out;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == ' ')
            continue;
        out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        ++i;
    }
    return out;
}

// The size counted beforehand, the count the flattening returns and the length of the bytes are
// kept apart, so that tests can hold them against each other.
struct Flattened {
    Bytes bytes;
    int32_t size;  // what VariantFlatSize counts through the same writer
    int32_t written;
    MgErr err;
};

// Sizes and then writes through one writer, so an error raised by either step ends up in err. The
// sizing must add nothing to the buffer, or bytes would come out longer than size.
Flattened Flatten(ZbVariant const* v, uint32_t version) {
    HandleOutputBuf out(0);
    Flattened f{};
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    f.size = VariantFlatSize(v, &writer);
    f.written = ZbVariantFlattenInternal(v, &writer, 0);
    f.err = writer.GetError();
    DSHandle h = out.GetHandle(false);
    // Without a handle there is nothing to copy, and bytes stays empty.
    if (h)
        f.bytes.assign(*h, *h + DSGetHandleSize(h));
    return f;
}

struct Read {
    MgErr err;
    uint32_t consumed;
};

// Reports what UnFlattenZbVariant returns; the error the reader itself holds is taken and dropped.
// The consumed count lets a test check that the read stopped exactly at the end of the variant,
// which matters when other data follow it.
Read Unflatten(Bytes const& bytes, uint32_t version, ZbVariant** slot) {
    MemInputBuf input(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
    MgErr const err = UnFlattenZbVariant(&reader, slot);
    reader.TakeError();
    return {err, input.GetBytesRead()};
}

// Owns the variants that tests pass to Keep and destroys them at the end, whatever assertion
// failed on the way. Handles go to the Keep of the base class instead. The Keep declared here
// hides that one, so calls for handles have to spell out KeptHandlesTest::Keep.
class ZbVariantFlattenTest : public KeptHandlesTest {
protected:
    ZbVariantFlattenTest() { InstallTypeMutationServices(); }
    ~ZbVariantFlattenTest() override {
        for (ZbVariant* v : m_variants)
            ZbVariantDestroy(v);
    }
    // Takes null too, since tests keep the result of a read before they know whether it made a
    // variant.
    ZbVariant* Keep(ZbVariant* v) {
        m_variants.push_back(v);
        return v;
    }
    // A variant of an Int32 with the attributes set in the order given.
    ZbVariant* WithAttributes(int32_t value, std::vector<char const*> const& names) {
        // Attribute i gets the value i + 0.5, so {"b", "a"} stores 0.5 under "b" and 1.5 under
        // "a". Different values let a comparison notice attributes that changed places. An empty
        // list gives a plain Int32 variant.
        ZbVariant* v = Keep(NewZbVariant());
        EXPECT_EQ(v->SetContents(&value, m_i32, 1, 0, 0), mgNoErr);
        for (size_t i = 0; i < names.size(); ++i) {
            double const x = static_cast<double>(i) + 0.5;
            EXPECT_EQ(v->SetAttribute(ZBSubString(names[i]), &x, m_f64, nullptr, 0), mgNoErr);
        }
        return v;
    }
    // Variants nested depth deep, the innermost holding an Int32.
    ZbVariant* Nested(uint32_t depth) {
        // The Int32 variant is itself level 1, so the loop adds depth - 1 wrappers: a depth of 3
        // makes two. Each wrapper is given the address of v, because the datum of a variant type
        // is the pointer to the variant.
        ZbVariant* v = WithAttributes(1, {});
        for (uint32_t i = 1; i < depth; ++i) {
            ZbVariant* outer = Keep(NewZbVariant());
            EXPECT_EQ(outer->SetContents(&v, m_variant, 1, 0, 0), mgNoErr);
            v = outer;
        }
        return v;
    }

    TDR const m_i32 = TD(I32());
    TDR const m_f64 = TD(Num(0x0A));
    TDR const m_variant = TD(Desc(0x53));
    std::vector<ZbVariant*> m_variants;
};

TEST_F(ZbVariantFlattenTest, EmptyAndNullVariants) {
    // Twelve bytes, so the two newer forms take 4 for the version word, 12 for this and 4 for the
    // attribute count: 20 in all. The old form takes 4 + 4 + 4 = 12, and its leading length counts
    // itself.
    Bytes const voidList = Hex("00 00 00 01 00 04 00 00 00 01 00 00");
    ZbVariant const empty;
    struct Case {
        uint32_t version;
        Bytes bytes;
    } const cases[] = {
        {gZBVersion, Cat({Hex("08 20 80 02"), voidList, U32(0)})},
        {0x08002184, Cat({Hex("08 00 21 84"), voidList, U32(0)})},
        // The old form leads with its whole length and holds the old flat void.
        {kLastFlatTDVersion, Cat({U32(12), Hex("00 04 00 00"), U32(0)})},
    };
    for (Case const& c : cases) {
        // A null pointer and a variant without contents must give the same bytes. The cast gives
        // both list entries one type, which the loop needs to deduce its list.
        for (ZbVariant const* v : {static_cast<ZbVariant const*>(nullptr), &empty}) {
            Flattened const f = Flatten(v, c.version);
            EXPECT_EQ(f.err, mgNoErr) << std::hex << c.version;
            EXPECT_EQ(f.bytes, c.bytes) << std::hex << c.version;
            EXPECT_EQ(f.size, static_cast<int32_t>(c.bytes.size())) << std::hex << c.version;
            EXPECT_EQ(f.written, f.size) << std::hex << c.version;
        }
    }
    // Without a writer there is no version to go by, and the answer is the 20 bytes of the newer
    // form.
    EXPECT_EQ(VariantFlatSize(nullptr, nullptr), 20);
    EXPECT_EQ(VariantFlattenToWriter(nullptr, nullptr), 20);
}

// What is written at a version reads back by a reader of that version and,
// for the length form, by one of the current version.
TEST_F(ZbVariantFlattenTest, RoundTripsAtEveryForm) {
    // The outer variant carries v both as its contents and as an attribute, so nested variants are
    // written and read on both paths.
    ZbVariant* const v = WithAttributes(7, {"b", "a"});
    ZbVariant* const outer = Keep(NewZbVariant());
    ASSERT_EQ(outer->SetContents(&v, m_variant, 1, 0, 0), mgNoErr);
    double const x = 2.25;
    ASSERT_EQ(outer->SetAttribute(ZBSubString("nested"), &v, m_variant, nullptr, 0), mgNoErr);
    ASSERT_EQ(outer->SetAttribute(ZBSubString("x"), &x, m_f64, nullptr, 0), mgNoErr);
    struct Case {
        uint32_t written;
        uint32_t reader;
    } const cases[] = {
        {gZBVersion, gZBVersion},          {0x08002184, 0x08002184}, {0x08002184, gZBVersion},
        {kLastFlatTDVersion, gZBVersion},  {kLastFlatTDVersion, kLastFlatTDVersion},
        {0x07108001, 0x07108001},          {0x07108001, gZBVersion},
    };
    for (ZbVariant const* source : {v, outer}) {
        for (Case const& c : cases) {
            Flattened const f = Flatten(source, c.written);
            ASSERT_EQ(f.err, mgNoErr) << std::hex << c.written;
            EXPECT_EQ(f.size, static_cast<int32_t>(f.bytes.size())) << std::hex << c.written;
            ZbVariant* back = nullptr;
            Read const r = Unflatten(f.bytes, c.reader, &back);
            // Kept before the checks, because a failed ASSERT leaves the test at once and the
            // variant would not be destroyed.
            Keep(back);
            EXPECT_EQ(r.err, mgNoErr) << std::hex << c.written << " " << c.reader;
            EXPECT_EQ(r.consumed, f.bytes.size()) << std::hex << c.written << " " << c.reader;
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(ZbVariantCompare(back, source), 0) << std::hex << c.written << " " << c.reader;
        }
    }
}

// The length form is read at kVariantLengthFormVersion, so an older writer
// writes its fields in that form: Booleans stay bytes, Boolean arrays are
// not packed, and the variant reads back at its version and the current one.
TEST_F(ZbVariantFlattenTest, LengthFormFieldsAreWrittenAtTheVersionTheyAreReadAt) {
    TDR const boolean = TD(Desc(0x21));
    uint8_t const yes = 1;
    ZbVariant* const lone = Keep(NewZbVariant());
    ASSERT_EQ(lone->SetContents(&yes, boolean, 1, 0, 0), mgNoErr);
    // The length 13 is 4 for itself, 4 for the descriptor, 1 for the Boolean and 4 for the
    // attribute count. A Boolean written as a word would make it 14.
    EXPECT_EQ(Flatten(lone, kLastWordBooleanVersion).bytes, Cat({U32(13), Hex("00 04 00 21 01"), U32(0)}));

    ZbVariant* const v = Keep(NewZbVariant());
    ASSERT_EQ(v->SetContents(&yes, boolean, 1, 0, 0), mgNoErr);
    DSHandle const bits = KeptHandlesTest::Keep(NewArray<uint8_t>({3}, {1, 0, 1}, 4));
    ASSERT_EQ(v->SetAttribute(ZBSubString("bits"), &bits, TD(Array({-1}, Desc(0x21))), nullptr, 0), mgNoErr);
    // The two values differ, so fields read in the wrong order would show up in the comparison.
    uint8_t const pair[2] = {0, 1};
    ASSERT_EQ(v->SetAttribute(ZBSubString("pair"), pair, TD(Cluster({Desc(0x21), Desc(0x21)})), nullptr, 0), mgNoErr);
    // The reference for the cases marked sameForm, whose bytes must match it exactly. The
    // remaining case is held only to its sizes and to reading back.
    Flattened const form = Flatten(v, kVariantLengthFormVersion);
    ASSERT_EQ(form.err, mgNoErr);
    struct Case {
        uint32_t written;
        bool sameForm;  // as written at kVariantLengthFormVersion
    } const cases[] = {
        {kLastWordBooleanVersion, true}, {kLastZeroVariantVersion, true}, {0x07008000, true},
        {kVariantLengthFormVersion, true}, {kLastFlatTDVersion, false},
    };
    for (Case const& c : cases) {
        Flattened const f = Flatten(v, c.written);
        ASSERT_EQ(f.err, mgNoErr) << std::hex << c.written;
        EXPECT_EQ(f.size, static_cast<int32_t>(f.bytes.size())) << std::hex << c.written;
        EXPECT_EQ(f.written, f.size) << std::hex << c.written;
        if (c.sameForm) {
            EXPECT_EQ(f.bytes, form.bytes) << std::hex << c.written;
        }
        for (uint32_t reader : {c.written, gZBVersion}) {
            ZbVariant* back = nullptr;
            Read const r = Unflatten(f.bytes, reader, &back);
            Keep(back);
            EXPECT_EQ(r.err, mgNoErr) << std::hex << c.written << " " << reader;
            EXPECT_EQ(r.consumed, f.bytes.size()) << std::hex << c.written << " " << reader;
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(ZbVariantCompare(back, v), 0) << std::hex << c.written << " " << reader;
        }
    }
}

TEST_F(ZbVariantFlattenTest, AttributesInNameOrder) {
    // The attributes are set as "b" and then "a", so finding "a" first shows that the order comes
    // from the names and not from the order of setting.
    Bytes const bytes = Flatten(WithAttributes(7, {"b", "a"}), gZBVersion).bytes;
    std::string const text(bytes.begin(), bytes.end());
    // The name is searched for together with its four-byte length, so a stray letter byte
    // elsewhere does not match. The explicit 5 is needed because the string would otherwise end at
    // its first zero byte.
    size_t const a = text.find(std::string("\0\0\0\1a", 5));
    size_t const b = text.find(std::string("\0\0\0\1b", 5));
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
}

TEST_F(ZbVariantFlattenTest, EmptyResultsLeaveNull) {
    Bytes const empty = Flatten(nullptr, gZBVersion).bytes;
    // The slot starts out with a variant, so a null afterwards shows that an empty result replaces
    // what was there. The variant is taken off the fixture's list again because the slot now
    // belongs to the read; the destructor must not destroy it as well.
    ZbVariant* slot = Keep(NewZbVariant());
    m_variants.pop_back();
    EXPECT_EQ(Unflatten(empty, gZBVersion, &slot).err, mgNoErr);
    EXPECT_EQ(slot, nullptr);
    // A variant with only an attribute is not empty.
    ZbVariant* const attributed = Keep(NewZbVariant());
    double const x = 1;
    ASSERT_EQ(attributed->SetAttribute(ZBSubString("k"), &x, m_f64, nullptr, 0), mgNoErr);
    ZbVariant* back = nullptr;
    EXPECT_EQ(Unflatten(Flatten(attributed, gZBVersion).bytes, gZBVersion, &back).err, mgNoErr);
    Keep(back);
    EXPECT_NE(back, nullptr);
    // Without a slot the variant is read and dropped.
    EXPECT_EQ(Unflatten(empty, gZBVersion, nullptr).consumed, empty.size());
}

TEST_F(ZbVariantFlattenTest, BadWordsAreRefused) {
    Bytes const current = Flatten(WithAttributes(3, {}), gZBVersion).bytes;
    Bytes lengthForm = Flatten(WithAttributes(3, {}), kLastFlatTDVersion).bytes;
    Bytes longer = lengthForm;
    // Byte 3 is the low byte of the big-endian length, which is small enough here that adding or
    // taking one does not carry. One byte is appended as well, so the longer length agrees with
    // the input and only the contents fall short of it. The shorter case keeps all its bytes.
    longer[3] = static_cast<uint8_t>(longer[3] + 1);
    longer.push_back(0);
    Bytes shorter = lengthForm;
    shorter[3] = static_cast<uint8_t>(shorter[3] - 1);
    struct Case {
        char const* what;
        Bytes bytes;
        uint32_t reader;
    } const cases[] = {
        {"word 3", Cat({U32(3), Bytes(16, 0)}), gZBVersion},
        {"word 0", Bytes(16, 0), gZBVersion},
        // Not a version to a reader of the old form: a length that is wrong.
        {"version word to an old reader", current, kLastFlatTDVersion},
        {"length one too long", longer, gZBVersion},
        {"length one too short", shorter, gZBVersion},
        {"cut short", Bytes(current.begin(), current.end() - 2), gZBVersion},
    };
    for (Case const& c : cases) {
        ZbVariant* slot = nullptr;
        EXPECT_EQ(Unflatten(c.bytes, c.reader, &slot).err, 74) << c.what;
        // A refused read leaves the slot null, so the caller has nothing half-built to free.
        EXPECT_EQ(slot, nullptr) << c.what;
    }
}

// A type whose datum the rest of the input cannot fill makes no datum.
TEST_F(ZbVariantFlattenTest, DataLargerThanTheInputAreRefused) {
    // A huge fixed array; 60000 bounded strings of 60000 bytes in a block.
    for (TDR const& huge : {TD(Array({int32_t(0x80000000u | 0x10000000u)}, I32())),
                            TD(Desc(0x64, Cat({U16(60000), Cluster({String(60000)})})))}) {
        Bytes const bytes = Cat({U32(gZBVersion), SavedOf({huge}), Bytes(64, 0)});
        uint32_t counters[4] = {};
        MemGetCounters(counters);
        ZbVariant* slot = nullptr;
        EXPECT_EQ(Unflatten(bytes, gZBVersion, &slot).err, 116);
        EXPECT_EQ(slot, nullptr);
        uint32_t after[4] = {};
        MemGetCounters(after);
        // The first memory counter may rise by two at most over the whole refused read. The
        // unsigned difference stays right even if the counter wraps.
        EXPECT_LE(after[0] - counters[0], 2u);
    }
}

TEST_F(ZbVariantFlattenTest, NestingIsLimited) {
    // The limit is inclusive: kMaxNestingDepth levels read back and one more is refused. Only
    // reading is limited, as both depths flatten without error.
    for (uint32_t depth : {kMaxNestingDepth, kMaxNestingDepth + 1}) {
        Flattened const f = Flatten(Nested(depth), gZBVersion);
        ASSERT_EQ(f.err, mgNoErr);
        ZbVariant* back = nullptr;
        Read const r = Unflatten(f.bytes, gZBVersion, &back);
        Keep(back);
        EXPECT_EQ(r.err, depth > kMaxNestingDepth ? 74 : 0) << depth;
        EXPECT_EQ(back != nullptr, depth <= kMaxNestingDepth) << depth;
    }
}

// Application 7 is known; its context is never looked into.
int gAppContext = 0;
ZBContext* KnownApp(uint32_t ref) {
    return ref == 7 ? reinterpret_cast<ZBContext*>(&gAppContext) : nullptr;
}

TEST_F(ZbVariantFlattenTest, ExportedFunctions) {
    ZbVariant* const v = WithAttributes(5, {"a"});
    LStrHandle text = nullptr;
    ASSERT_EQ(ZbVariantFlattenExp(v, &text, gZBVersion), mgNoErr);
    ASSERT_NE(text, nullptr);
    Bytes const bytes((*text)->str, (*text)->str + (*text)->cnt);
    EXPECT_EQ(bytes, Flatten(v, gZBVersion).bytes);
    // A second flatten replaces the string.
    ASSERT_EQ(ZbVariantFlattenExp(nullptr, &text, gZBVersion), mgNoErr);
    // Again 4 + 12 + 4 bytes; the count must shrink to the new contents and not keep the length of
    // the first string.
    EXPECT_EQ((*text)->cnt, 20);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));

    ZbVariant* back = nullptr;
    auto const size = static_cast<int32_t>(bytes.size());
    EXPECT_EQ(ZbVariantUnFlattenExp(&back, size, bytes.data(), gZBVersion, 0), mgNoErr);
    Keep(back);
    EXPECT_EQ(ZbVariantCompare(back, v), 0);
    ZbVariant* none = nullptr;
    // No hook is installed yet, so even application 7 is unknown. Once KnownApp answers, 7 is
    // accepted and 9 is still refused.
    EXPECT_EQ(ZbVariantUnFlattenExp(&none, size, bytes.data(), gZBVersion, 7), kNoSuchApplication);
    SetZbVariantContextHooks(KnownApp, nullptr);
    EXPECT_EQ(ZbVariantUnFlattenExp(&none, size, bytes.data(), gZBVersion, 9), kNoSuchApplication);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(ZbVariantUnFlattenExp(&none, size, bytes.data(), gZBVersion, 7), mgNoErr);
    Keep(none);
    EXPECT_NE(none, nullptr);
    // The hooks outlive the test, so they are taken out again for the tests that follow. No ASSERT
    // may stand between setting and clearing them, since a failing one would return with KnownApp
    // still installed.
    SetZbVariantContextHooks(nullptr, nullptr);
}

// Variants inside other data: sizes equal the bytes written, and the
// data read back compare equal.
TEST_F(ZbVariantFlattenTest, VariantsInsideData) {
    TDR const cluster = TD(Cluster({I32(), Desc(0x53), Array({-1}, Desc(0x53))}));
    size_t const ptr = sizeof(void*);
    ZbVariant* const v = WithAttributes(9, {"z", "y"});
    ZbVariant* elements[2] = {WithAttributes(1, {}), nullptr};
    DSHandle const array = KeptHandlesTest::Keep(
        NewArray<ZbVariant*>({2}, {elements[0], elements[1]}, static_cast<int32_t>(ptr)));
    // Each field starts on a pointer boundary: with 8-byte pointers the Int32 is at 0, the variant
    // at 8 and the array handle at 16, 24 bytes in all. The Int32 is followed by padding there.
    Datum const datum = Datum(3 * ptr).At<int32_t>(0, 4).At<ZbVariant*>(ptr, v).At<DSHandle>(2 * ptr, array);
    for (uint32_t version : {gZBVersion, kLastFlatTDVersion}) {
        HandleOutputBuf out(0);
        ZBDataWriter writer(&out, version, 0, kBigEndianizer);
        writer.WriteData(cluster, datum.Data(), 1);
        ASSERT_EQ(writer.GetError(), mgNoErr);
        EXPECT_EQ(writer.FlatSize(cluster, datum.Data()), static_cast<int32_t>(out.GetBytesWritten()));
        DSHandle h = out.GetHandle(false);
        ASSERT_NE(h, nullptr);
        MemInputBuf input(*h, static_cast<uint32_t>(DSGetHandleSize(h)));
        ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
        // Zero-filled because the reader finds slots here: the variant pointer and the array
        // handle must start as null.
        std::vector<uint8_t> back(3 * ptr, 0);
        reader.ReadData(cluster, back.data(), 1);
        EXPECT_EQ(reader.GetError(), mgNoErr) << std::hex << version;
        EXPECT_EQ(CompareData(cluster, datum.Data(), back.data()), 0) << std::hex << version;
        // The vector frees only its own bytes; the variant and the array that were read into them
        // have to be released through their type.
        DeflateDataTDR(cluster, back.data());
    }
}

// A variant holding an array of variants, however few, reads back: the
// bytes left for an empty one are only its sizes and the attribute count.
TEST_F(ZbVariantFlattenTest, ArraysOfVariantsReadBack) {
    ZbVariant* const inner = WithAttributes(4, {"a"});
    struct Case {
        char const* what;
        std::vector<ZbVariant*> elts;
    } const cases[] = {
        {"empty", {}},
        {"one null", {nullptr}},
        {"a variant and a null", {inner, nullptr}},
    };
    TDR const array = TD(Array({-1}, Desc(0x53)));
    for (Case const& c : cases) {
        auto const n = static_cast<int32_t>(c.elts.size());
        DSHandle const h = KeptHandlesTest::Keep(NewArray<ZbVariant*>({n}, c.elts, static_cast<int32_t>(sizeof(void*))));
        ZbVariant* const v = Keep(NewZbVariant());
        ASSERT_EQ(v->SetContents(&h, array, 1, 0, 0), mgNoErr) << c.what;
        // Both forms are read by the current reader. In the newer one a null element still takes
        // 20 bytes, while an empty array leaves just 4 bytes of size and 4 of attribute count
        // after the type, so a reader that demanded room for one element would refuse it.
        for (uint32_t version : {gZBVersion, kLastFlatTDVersion}) {
            Flattened const f = Flatten(v, version);
            ASSERT_EQ(f.err, mgNoErr) << c.what;
            ZbVariant* back = nullptr;
            Read const r = Unflatten(f.bytes, gZBVersion, &back);
            Keep(back);
            EXPECT_EQ(r.err, mgNoErr) << c.what << " " << std::hex << version;
            EXPECT_EQ(r.consumed, f.bytes.size()) << c.what << " " << std::hex << version;
            ASSERT_NE(back, nullptr) << c.what;
            EXPECT_EQ(ZbVariantCompare(back, v), 0) << c.what << " " << std::hex << version;
        }
    }
}

}  // namespace ZB_FILE_LOCAL
