/*
 * Checks the descriptor helpers: hash and alignment arithmetic, packing of Boolean arrays, default
 * descriptors, conversion between Boolean styles, and the type held by a variant. Most descriptors
 * are built from flat bytes: FromFlat gives an interned one, Private a copy that may be changed,
 * and the Boolean conversion works on private ones and refuses the interned. The fixtures replace
 * entries of the global service table with fakes and put the saved table back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

TEST(TDUtilityTest, RotateLeftTakesTheCountModulo32) {
    // The top bit wraps round to bit 0, so 0x80000001 becomes 2 + 1 = 3. A count of 36 acts as 36
    // - 32 = 4.
    EXPECT_EQ(TDUtilityRotateLeft(0x80000001u, 1), 0x00000003u);
    EXPECT_EQ(TDUtilityRotateLeft(0x12345678u, 32), 0x12345678u);
    EXPECT_EQ(TDUtilityRotateLeft(0x12345678u, 36), TDUtilityRotateLeft(0x12345678u, 4));
}

TEST(TDUtilityTest, StringHashes) {
    // Each character is added and the sum rotated left by the character's position, counted from
    // 1: 65 rotated by 1 is 130, then 130 + 66 = 196 rotated by 2 is 784. An empty and a null
    // string both give 0.
    EXPECT_EQ(HashCString("A"), 130u);
    EXPECT_EQ(HashCString("AB"), 784u);
    EXPECT_EQ(HashCString(""), 0u);
    EXPECT_EQ(HashCString(nullptr), 0u);
    unsigned char const ab[] = {2, 'A', 'B'};
    EXPECT_EQ(HashPString(ab), 784u);
    // The Pascal form stops at a zero byte.
    unsigned char const withZero[] = {3, 'A', 0, 'B'};
    EXPECT_EQ(HashPString(withZero), 130u);
    unsigned char const leadingZero[] = {2, 0, 'A'};
    EXPECT_EQ(HashPString(leadingZero), 0u);
    EXPECT_EQ(HashPString(nullptr), 0u);
}

TEST(TDUtilityTest, AlignOffset) {
    // The offset is rounded up to a multiple of a, with a limited to max: {8, 9, 4} takes 9 to 12
    // and not to 16. An alignment of 0 or 1 leaves the offset as it is.
    struct Case {
        int32_t a, offset, max, expected;
    } const cases[] = {
        {16, 13, 8, 16}, {0, 13, 8, 13}, {1, 13, 8, 13}, {4, 13, 8, 16}, {4, 16, 8, 16}, {2, 0, 8, 0}, {8, 9, 4, 12},
    };
    for (Case const& c : cases)
        EXPECT_EQ(AlignOffset(c.a, c.offset, c.max), c.expected) << c.a << " " << c.offset << " " << c.max;
}

TEST(ConvertBoolArrayEltsTest, PackingStartsEveryRowOnAFreshWord) {
    std::vector<uint8_t> bytes(18, 1);
    bytes[1] = 0;
    bytes[17] = 0;
    uint16_t words[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    // Type 0x20 packs bytes into words, the first element in the highest bit. The first row, 1 0
    // and seven more ones, gives 0xBF80 with the unused low bits cleared; the second lacks only
    // its last element and gives 0xFF00. The third word shows that nothing is written past the two
    // rows.
    EXPECT_EQ(ConvertBoolArrayElts(words, bytes.data(), 18, 9, 0x20), mgNoErr);
    EXPECT_EQ(words[0], 0xBF80);
    EXPECT_EQ(words[1], 0xFF00);
    EXPECT_EQ(words[2], 0xFFFF);
}

TEST(ConvertBoolArrayEltsTest, UnpackingReadsWholeWordsPerRow) {
    // With rows of 17, element 16 is the top bit of 0xC000, the rest of that word is skipped and
    // element 17 comes from 0x8000. With rows of 16, elements 16 and 17 are the top two bits of
    // 0xC000.
    uint16_t const words[3] = {0x8001, 0xC000, 0x8000};
    struct Case {
        int32_t rowLength;
        uint32_t n;
        std::vector<uint8_t> ones;  // the elements that come out 1
    } const cases[] = {
        {16, 32, {0, 15, 16, 17}},
        // A row of 17 takes two words; the next starts on the third.
        {17, 18, {0, 15, 16, 17}},
    };
    for (Case const& c : cases) {
        // The fill of 7 shows that zeros are written too, not just ones.
        std::vector<uint8_t> bytes(c.n, 7);
        uint16_t copy[3] = {words[0], words[1], words[2]};
        EXPECT_EQ(ConvertBoolArrayElts(copy, bytes.data(), c.n, c.rowLength, 0x21), mgNoErr);
        std::vector<uint8_t> expected(c.n, 0);
        for (uint8_t i : c.ones)
            expected[i] = 1;
        EXPECT_EQ(bytes, expected) << c.rowLength;
    }
}

TEST(ConvertBoolArrayEltsTest, BadCodesAndEmptyCounts) {
    CapturedReports reports;
    uint16_t word = 0x1234;
    uint8_t byte = 1;
    EXPECT_EQ(ConvertBoolArrayElts(&word, &byte, 1, 1, 0x22), mgArgErr);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "ConvertBoolArrayElts bad type=0x22");
    // A count of 0 returns before the type is looked at, so 0x22 goes unreported here. The count
    // 0x80000000 is negative as a signed number and converts nothing either.
    EXPECT_EQ(ConvertBoolArrayElts(&word, &byte, 0, 1, 0x22), mgNoErr);
    EXPECT_EQ(ConvertBoolArrayElts(&word, &byte, 0x80000000u, 1, 0x20), mgNoErr);
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(reports.count(), 1u);
}

// Built-in descriptors made from flat numbers, noting the entries asked for.
class BuiltInTable : public ::testing::Test {
protected:
    // The service table is global, so all of it is saved here for TearDown; otherwise later tests
    // would get the fake descriptors. The list of entries is static because a lambda without
    // captures cannot reach the fixture object, and so it has to be cleared for each test.
    void SetUp() override {
        s_asked.clear();
        m_saved = GetTDServices();
        GetTDServices().builtInTD = [](int32_t entry) {
            s_asked.push_back(entry);
            // Entries up to 14 give a number whose type code is the entry itself. Higher ones all
            // give a Boolean, so for them a test can check just that a descriptor came back and
            // which entry was asked for.
            return entry <= 14 ? FromFlat(Num(static_cast<uint8_t>(entry))) : FromFlat(Bool());
        };
    }
    void TearDown() override { GetTDServices() = m_saved; }

    static std::vector<int32_t> s_asked;
    TDServices m_saved;
};
std::vector<int32_t> BuiltInTable::s_asked;

TEST_F(BuiltInTable, DefaultDescriptorsByTypeCode) {
    EXPECT_EQ(GetDefaultTDForTypeCode(0x17).GetTypeCode(), 0x07);
    EXPECT_EQ(GetDefaultTDForTypeCode(0x03).GetTypeCode(), 0x03);
    for (int32_t code : {0x21, 0x30, 0x32, 0x33, 0x37, 0x3F, 0x53})
        EXPECT_FALSE(GetDefaultTDForTypeCode(code).IsEmpty()) << code;
    // Entries in the order of the calls: 0x17 loses bit 0x10 and asks for 7, 0x03 asks for 3, 0x21
    // for 16, and so on to 0x53, which asks for 279.
    EXPECT_EQ(s_asked, (std::vector<int32_t>{7, 3, 16, 15, 31, 33, 80, 382, 279}));
    CapturedReports reports;
    EXPECT_TRUE(GetDefaultTDForTypeCode(0x20).IsEmpty());
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "MakeDefault for type 0x20 not supported yet");
    // Bit 0x10 is cleared only for low bytes 1 to 30.
    EXPECT_TRUE(GetDefaultTDForTypeCode(0x40).IsEmpty());
    EXPECT_EQ(reports.last().text, "MakeDefault for type 0x40 not supported yet");
}

TEST_F(BuiltInTable, MakeDefaultGivesAPrivateCopy) {
    TDW w;
    MakeDefaultTD(&w, 0x05);
    ASSERT_FALSE(w.IsEmpty());
    EXPECT_EQ(w.GetTypeCode(), 0x05);
    EXPECT_FALSE(w.GetTDImpPtr()->IsCheckedIn());
    CapturedReports reports;
    // A type code without a default must not leave the old descriptor behind: the handle that held
    // type 0x05 ends up empty.
    MakeDefaultTD(&w, 0x31);
    EXPECT_TRUE(w.IsEmpty());
}

TEST(ConvertBooleanTDsTest, SixteenBitBooleansOfAPrivateClusterBecomePlain) {
    TDW const w = Private(Cluster({Named(Desc(0x20), "flag"), Array({-1}, Desc(0x20)), I32()}));
    TDImpPtr td = w.GetTDImpPtr();
    ASSERT_TRUE(td);
    // The second argument is the wanted style: 0 turns type 0x20 into plain 0x21, and 1 goes the
    // other way. The result is 1 when something changed. The walk reaches the element type of an
    // array inside the cluster, and names are kept.
    EXPECT_EQ(ConvertBooleanTDs(td, 0), 1);
    TDImp const* first = td->GetEltTDImpAt(0);
    EXPECT_EQ(first->GetTypeCode(), 0x21);
    EXPECT_EQ(Text(first->GetName()), "flag");
    EXPECT_EQ(td->GetEltTDImpAt(1)->GetEltTDImp()->GetTypeCode(), 0x21);
    EXPECT_EQ(td->GetEltTDImpAt(2)->GetTypeCode(), 0x03);
    // Plain Booleans take the 16-bit form when asked to.
    EXPECT_EQ(ConvertBooleanTDs(td, 1), 1);
    EXPECT_EQ(td->GetEltTDImpAt(0)->GetTypeCode(), 0x20);
    // Nothing to convert.
    TDImpPtr number = Private(I32()).GetTDImpPtr();
    EXPECT_EQ(ConvertBooleanTDs(number, 0), 0);
}

// A Boolean switched into 16-bit style is still a Boolean: it changes style
// in place, when it is not in the style asked for already, and keeps its
// other flags, the marker among them.
TEST(ConvertBooleanTDsTest, ABooleanOfSixteenBitStyleKeepsItsFlags) {
    struct Case {
        int32_t u16Style;
        int32_t target;
        int32_t changed;
        int32_t styleAfter;
    } const cases[] = {{1, 0, 1, 0}, {1, 1, 0, 1}, {0, 1, 1, 1}, {0, 0, 0, 0}};
    for (Case const& c : cases) {
        TDWBoolean w;
        w.SetU16Style(c.u16Style);
        ASSERT_EQ(w.SetMarked(1), mgNoErr);
        TDImpPtr td = w.GetTDImpPtr();
        TDImp const* const before = td.get();
        EXPECT_EQ(ConvertBooleanTDs(td, c.target), c.changed) << c.u16Style << c.target;
        EXPECT_EQ(td.get(), before) << c.u16Style << c.target;
        TDWBoolean const after(td, 1);
        // A mark set with SetMarked(1) reads back as 2, so 2 means that it survived.
        EXPECT_EQ(after.IsMarked(), 2) << c.u16Style << c.target;
        EXPECT_EQ(after.IsU16Style(), c.styleAfter) << c.u16Style << c.target;
    }
}

TEST(ConvertBooleanTDsTest, CheckedInDescriptorsAreLeftAlone) {
    CapturedReports reports;
    TDImpPtr td = FromFlat(Desc(0x20)).GetTDImpPtr();
    TDImp const* const before = td.get();
    // An interned descriptor is shared between equal handles, so a change to it would show in all
    // of them. The call reports the misuse, returns 0 and leaves the pointer as it was.
    EXPECT_EQ(ConvertBooleanTDs(td, 0), 0);
    EXPECT_EQ(td.get(), before);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "What are you doing?  This TDImpPtr is readonly!");
}

// The forms a datalog refnum comes in before its Booleans are converted: read
// from its flat form, and read back from the saved form of its interned
// descriptor, each as a private copy.
struct BooleanForm {
    char const* what;
    TDW (*privateOf)(Bytes const& flat);
};

// Interns the flat form, writes the saved form and reads that back. A read error, or a list of
// other than one type, gives an empty handle, which the caller has to check.
TDW PrivateFromSaved(Bytes const& flat) {
    std::vector<TDR> back;
    if (TypesOf(SavedOf({FromFlat(flat)}), &back) != mgNoErr || back.size() != 1)
        return TDW();
    return TDW(back[0]);
}

BooleanForm const kBooleanForms[] = {
    {"flat", [](Bytes const& flat) { return Private(flat); }},
    {"saved", PrivateFromSaved},
};

TEST(ConvertBooleanTDsTest, TheRecordTypeOfADataLogRefnumIsConverted) {
    struct Case {
        char const* what;
        Bytes before;
        int32_t target;
        int32_t changed;
        Bytes after;
    } const cases[] = {
        {"old Booleans of a record become plain",
         Refnum(1, Cluster({Named(Desc(0x20), "flag"), Array({-1}, Desc(0x20)), I32()})), 0, 1,
         Refnum(1, Cluster({Named(Bool(), "flag"), Array({-1}, Bool()), I32()}))},
        {"a record that is an old Boolean", Refnum(1, Named(Desc(0x20), "b")), 0, 1, Refnum(1, Named(Bool(), "b"))},
        {"plain Booleans take the 16-bit form", Refnum(1, Cluster({Bool(), I32()})), 1, 1,
         Refnum(1, Cluster({Desc(0x20), I32()}))},
        {"a datalog refnum inside a cluster", Cluster({I32(), Refnum(1, Desc(0x20))}), 0, 1,
         Cluster({I32(), Refnum(1, Bool())})},
        {"a record without Booleans", Refnum(1, Cluster({I32(), String()})), 0, 0,
         Refnum(1, Cluster({I32(), String()}))},
        {"a record without Booleans, to the 16-bit form", Refnum(1, Cluster({I32(), String()})), 1, 0,
         Refnum(1, Cluster({I32(), String()}))},
        {"a datalog refnum without a record type", Refnum(1), 0, 0, Refnum(1)},
        {"a queue is no datalog", Refnum(18, Desc(0x20)), 0, 0, Refnum(18, Desc(0x20))},
    };
    for (BooleanForm const& form : kBooleanForms) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(form.what) + ": " + c.what);
            TDR const expected = FromFlat(c.after);
            TDW const w = form.privateOf(c.before);
            ASSERT_FALSE(w.IsEmpty());
            TDImpPtr td = w.GetTDImpPtr();
            // The hashes are cached before the conversion, as interning would.
            td->GetHashValue();
            CapturedReports reports;
            EXPECT_EQ(ConvertBooleanTDs(td, c.target), c.changed);
            EXPECT_EQ(reports.count(), 0u);
            ASSERT_TRUE(td);
            EXPECT_FALSE(td->IsCheckedIn());
            EXPECT_EQ(FlatOf(TDW(td, 1)), c.after);
            // It is the descriptor of the converted form, its hashes too (the
            // 16-bit style is another descriptor than the old Boolean it
            // flattens as).
            if (c.target == 0) {
                EXPECT_EQ(td->GetHashValue(), expected.GetTDImpPtr()->GetHashValue());
                EXPECT_TRUE(td->IsSameAs(*expected.GetTDImpPtr()));
                // Interning the converted copy must end at the object that the converted flat form
                // gives. A hash left over from before the conversion would miss it and leave two
                // equal descriptors.
                EXPECT_EQ(CheckInTD(td.get()), expected.GetTDImpPtr());
            }
            // The saved form writes the converted record type.
            std::vector<TDR> back;
            ASSERT_EQ(TypesOf(SavedOf({TDW(td, 1)}), &back), mgNoErr);
            ASSERT_EQ(back.size(), 1u);
            // This holds for target 1 too: the 16-bit style is saved as the old Boolean and so
            // reads back equal to expected.
            EXPECT_EQ(back[0], expected);
        }
    }
}

TEST(ConvertBooleanTDsTest, AnInternedDataLogRefnumIsLeftAlone) {
    Bytes const flat = Refnum(1, Cluster({Desc(0x20), I32()}));
    CapturedReports reports;
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(SavedOf({FromFlat(flat)}), &back), mgNoErr);
    ASSERT_EQ(back.size(), 1u);
    for (TDR const& interned : {FromFlat(flat), back[0]}) {
        TDImpPtr td = interned.GetTDImpPtr();
        EXPECT_EQ(ConvertBooleanTDs(td, 0), 0);
        EXPECT_EQ(td, interned.GetTDImpPtr());
        EXPECT_EQ(FlatOf(interned), flat);
    }
    ASSERT_EQ(reports.count(), 2u);
    EXPECT_EQ(reports.last().text, "What are you doing?  This TDImpPtr is readonly!");
}

TEST(TDUtilityTest, RawPointerConversions) {
    TDR const interned = FromFlat(I32());
    TDR out;
    EXPECT_EQ(TDRFromTDImp(&out, GetTDImp(interned)), &out);
    EXPECT_EQ(out, interned);
    TDW const priv = Private(I32());
    // An interned handle does not take a private descriptor: the target, which held one until now,
    // is emptied.
    TDRFromTDImp(&out, GetTDImp(priv));
    EXPECT_TRUE(out.IsEmpty());
    out = interned;
    ClearTDR(&out);
    EXPECT_TRUE(out.IsEmpty());
    ClearTDR(nullptr);
    EXPECT_EQ(GetTDImp(TDR()), nullptr);
}

// A variant as the variant services below see it.
struct FakeVariant {
    TDImpPtr type;
};

class VariantTypeTest : public BuiltInTable {
protected:
    void SetUp() override {
        // The base has to run first: it saves the table before the variant services are replaced,
        // so the inherited TearDown restores those as well.
        BuiltInTable::SetUp();
        GetTDServices().variantType = [](ZbVariant const* v) {
            return reinterpret_cast<FakeVariant const*>(v)->type;
        };
        GetTDServices().setVariantType = [](ZbVariant* v, TDR const& type) {
            reinterpret_cast<FakeVariant*>(v)->type = type.GetTDImpPtr();
            return MgErr(mgNoErr);
        };
    }
    static ZbVariant* AsVariant(FakeVariant* v) { return reinterpret_cast<ZbVariant*>(v); }
};

TEST_F(VariantTypeTest, TheFlatTypeOfAVariant) {
    EXPECT_EQ(GetTypeFromZbVariant(nullptr), nullptr);
    TDR const cluster = FromFlat(Cluster({I32(), Bool()}));
    FakeVariant v{cluster.GetTDImpPtr()};
    // The flat bytes come in a block that the caller has to free with DSDisposePtr. Their length
    // is read from the flat header.
    uint8_t* flat = GetTypeFromZbVariant(AsVariant(&v));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(Bytes(flat, flat + FlatTDSize(TDIter(flat, kFlatTDHeaderSize))), FlatOf(cluster));
    DSDisposePtr(flat);
    // Without a type: the void descriptor.
    FakeVariant empty;
    flat = GetTypeFromZbVariant(AsVariant(&empty));
    ASSERT_NE(flat, nullptr);
    // The type code is the fourth byte of the flat header, whose first two bytes are the size.
    EXPECT_EQ(flat[3], 0x00);
    DSDisposePtr(flat);
}

TEST_F(VariantTypeTest, ResettingTheType) {
    EXPECT_EQ(ResetTypeInZbVariant(nullptr), mgArgErr);
    FakeVariant v{FromFlat(I32()).GetTDImpPtr()};
    EXPECT_EQ(ResetTypeInZbVariant(AsVariant(&v)), mgNoErr);
    EXPECT_EQ(v.type->GetTypeCode(), 0x00);
    // Without a service to set the type, the call fails with 53, unlike the mgArgErr for a null
    // variant.
    GetTDServices().setVariantType = nullptr;
    EXPECT_EQ(ResetTypeInZbVariant(AsVariant(&v)), 53);
}

}  // namespace ZB_FILE_LOCAL
