/*
 * Checks the two factories that turn bytes into descriptor objects: one reads a flat descriptor
 * through an iterator, the other reads saved records from a stream. The flat tests go over type
 * codes, flavors and refnum kinds, and check the class or the report each one gives, the handling
 * of typedef wrappers and the limit on nesting. The saved tests depend on order, since a record
 * refers to others by the index they got when they were read.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Holds its own copy of the bytes, because the iterator points into them for the whole call.
TDImpPtr Build(Bytes bytes, uint32_t version = kFlatTDCurrentVersion) {
    TDIter at = It(bytes);
    // The result starts as a valid descriptor, so a failed build that left it untouched would be
    // noticed by the tests that expect null.
    TDImpPtr out(FromFlat(I32()).GetTDImpPtr());
    ConstructEltTD(out, &at, 0, version);
    // The factory leaves the caller's iterator at the start of the descriptor; stepping on to the
    // next one is up to the caller.
    EXPECT_EQ(at.Ptr(), bytes.data());
    return out;
}

TEST(FlatFactoryTest, AttributeCodesGiveThePlainClasses) {
    struct Case {
        Bytes withAttribute;
        uint8_t plain;
    } const cases[] = {
        {Desc(0x15, U16(0)), 0x05}, {Desc(0x16, U16(0)), 0x06}, {Desc(0x17, U16(0)), 0x07},
        {Desc(0x19, U16(0)), 0x09}, {Desc(0x1A, U16(0)), 0x0A}, {Desc(0x1B, U16(0)), 0x0B},
        {Desc(0x1C, U16(0)), 0x0C}, {Desc(0x1D, U16(0)), 0x0D}, {Desc(0x1E, U16(0)), 0x0E},
    };
    for (Case const& c : cases) {
        TDImpPtr const td = Build(c.withAttribute);
        TDImpPtr const plain = Build(Num(c.plain));
        ASSERT_TRUE(td) << int(c.plain);
        // The class is the one for the plain code, but the object keeps the code it was read with,
        // for example 0x15 and not 0x05. Code that switches on the type code has to allow for
        // both.
        EXPECT_EQ(typeid(*td), typeid(*plain)) << int(c.plain);
        EXPECT_EQ(td->GetTypeCode(), c.plain | 0x10);
        EXPECT_EQ(td->DataSizeCore(0), plain->DataSizeCore(0));
        EXPECT_TRUE(td->IsBasicNumeric());
        EXPECT_TRUE(td->HasEnum() || td->HasUnits());
    }
}

TEST(FlatFactoryTest, InvalidCodesAreReported) {
    // The messages print numbers in decimal and signed: code 0x18 appears as 24, and refnum kind
    // 0xFFFF as -1.
    struct Case {
        Bytes flat;
        char const* text;
    } const cases[] = {
        {Num(0x18), "ConstructEltTD(): type code 24 is invalid."},
        {Num(0x1F), "ConstructEltTD(): type code 31 is invalid."},
        {Num(0x10), "ConstructEltTD(): type code 16 is invalid."},
        {Desc(0x51, U16(0)), "ConstructEltTD(): type code 81 is invalid."},
        {Num(0xF3), "ConstructEltTD(): type code 243 is invalid."},
        {MeasureData(4, Cluster({})), "ConstructEltTD(): MDT flavor 4 is invalid."},
        {MeasureData(21, Cluster({})), "ConstructEltTD(): MDT flavor 21 is invalid."},
        {MeasureData(0, Cluster({})), "ConstructEltTD(): MDT flavor 0 is invalid."},
        {Refnum(6), "ConstructEltTD(): refnum kind 6 is invalid."},
        {Refnum(35), "ConstructEltTD(): refnum kind 35 is invalid."},
        {Refnum(0xFFFF), "ConstructEltTD(): refnum kind -1 is invalid."},
        {Desc(0x84, U16(0)), "ConstructEltTD(): ExtData type kind 0 is invalid."},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        EXPECT_FALSE(Build(c.flat)) << c.text;
        EXPECT_TRUE(reports.contains(c.text)) << c.text;
        EXPECT_EQ(reports.last().file, "typedesc/TDUtility") << c.text;
    }
}

TEST(FlatFactoryTest, EveryFlavorAndKindHasAClass) {
    for (int16_t flavor = 1; flavor <= 20; ++flavor) {
        // Flavor 4 is refused, as the reports above show.
        if (flavor == 4)
            continue;
        TDImpPtr const td = Build(MeasureData(flavor, Cluster({I32()})));
        ASSERT_TRUE(td) << flavor;
        EXPECT_EQ(td->GetFlavor(), flavor);
        // The size is that of the one int32 in the cluster body, whatever the flavor.
        EXPECT_EQ(td->DataSizeCore(0), 4);
    }
    EXPECT_TRUE(Build(MeasureData(20, Cluster({})))->IsAnalogWaveform());
    EXPECT_TRUE(Build(MeasureData(6, Cluster({})))->IsTimestamp());
    // The bytes after the kind word differ by kind, so each entry brings its own body; the one for
    // kind 23 has the form of a four-byte flat descriptor.
    struct Kind {
        uint16_t kind;
        Bytes body;
    } const kinds[] = {{0, {}},        {1, {}},         {2, {}},           {3, {}},  {4, {}},  {5, {}},
                       {7, {0, 0}},    {8, {0, 0, 0, 0}}, {9, {}},         {11, {0, 0}}, {13, {}}, {14, {0, 0}},
                       {15, {0, 0}},   {16, {}},        {17, {}},          {18, {}}, {19, {}}, {20, {0, 0, 0, 0}},
                       {21, {0, 0, 0, 0}}, {23, {0, 4, 0, 0}}, {24, {0, 0}}, {25, {}}, {27, {0, 0}}, {29, {0, 0, 0, 0}},
                       {31, {}},       {33, {}},        {34, {}}};
    for (Kind const& k : kinds) {
        TDImpPtr const td = Build(Refnum(k.kind, k.body));
        ASSERT_TRUE(td) << k.kind;
        EXPECT_EQ(td->GetRIDoKind(), k.kind);
        // The datum of a refnum takes four bytes whatever its kind or body.
        EXPECT_EQ(td->DataSizeCore(0), 4);
    }
    for (int16_t kind = 1; kind <= 3; ++kind)
        EXPECT_TRUE(Build(Desc(0x84, U16(static_cast<uint16_t>(kind))))) << kind;
    EXPECT_TRUE(Build(Desc(0x84, U16(1)))->IsOleVariant());
    EXPECT_TRUE(Build(Desc(0x84, U16(2)))->IsIDispatch());
    EXPECT_TRUE(Build(Desc(0x84, U16(3)))->IsIUnknown());
}

TEST(FlatFactoryTest, TheSamplixClassNameMakesKind21ASamplixRefnum) {
    Bytes const didoz = Refnum(21, Cat({{5, 'D', 'I', 'D', 'O', 'Z'}, {0, 0}}));
    TDImpPtr const samplix = Build(didoz);
    ASSERT_TRUE(samplix);
    EXPECT_TRUE(samplix->IsSamplixRef());
    EXPECT_TRUE(samplix->IsUserDefinedTagRef()) << "every tag test accepts it";
    // One letter of the class name decides: the same kind 21 with DIDOY stays an ordinary tag
    // refnum.
    TDImpPtr const tag = Build(Refnum(21, Cat({{5, 'D', 'I', 'D', 'O', 'Y'}, {0, 0}})));
    EXPECT_TRUE(tag->IsUserDefinedTagRef());
    EXPECT_FALSE(tag->IsSamplixRef());
    // The saved form builds the tag class, which checks in as the equal
    // descriptor interned first: here the flat one (with a class, which
    // both forms keep alike).
    TDR const interned = FromFlat(Refnum(21, Cat({{5, 'D', 'I', 'D', 'O', 'Z'}, {1, 'T'}})));
    // This handle has to exist before the saved form is read, because the descriptor checked in
    // first is the one that an equal descriptor resolves to.
    ASSERT_TRUE(interned.IsSamplixRef());
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(SavedOf({interned}), &back), mgNoErr);
    EXPECT_EQ(back.at(0), interned);
}

TEST(FlatFactoryTest, WrappersAreSkippedToTheInnermostCode) {
    Bytes const twice = Typedef(Typedef(Num(0x0A), 2, "inner.ctl"), 1, "outer.ctl");
    TDImpPtr const td = Build(twice);
    ASSERT_TRUE(td);
    // The code comes from the innermost descriptor, while the typedef value and name checked below
    // come from the outer wrapper.
    EXPECT_EQ(td->GetTypeCode(), 0x0A);
    // The constructor sees the outermost wrapper.
    ASSERT_TRUE(td->HasTypedef());
    EXPECT_EQ(td->GetTypedefImpPtr()->GetValue(), 1u);
    EXPECT_EQ(Text(td->GetTypedefImpPtr()->GetQualifiedName()[0]), "outer.ctl");
}

TEST(FlatFactoryTest, TheInnerNameServesWhenTheWrapperHasNone) {
    TDR const td = FromFlat(Typedef(Named(String(), "s"), 3, "str.ctl"));
    EXPECT_EQ(Text(td.GetName()), "s");
    // Writing it back puts the name on the wrapper, so the bytes differ from those read although
    // the descriptor is the same.
    EXPECT_EQ(FlatOf(td), Named(Typedef(String(), 3, "str.ctl"), "s"));
}

TEST(FlatFactoryTest, Code0x31IsAnUnnamedVariableString) {
    // The code turns into 0x30, the size field 7 is replaced by -1, and the name in the input is
    // dropped.
    TDImpPtr const td = Build(Named(Desc(0x31, U16(7)), "name"));
    ASSERT_TRUE(td);
    EXPECT_EQ(td->GetTypeCode(), 0x30);
    EXPECT_EQ(td->GetSizeField(), -1);
    EXPECT_FALSE(td->HasName());
    EXPECT_FALSE(td->HasTypedef());
}

TEST(FlatFactoryTest, NoResultForNoOrBadBytes) {
    TDImpPtr out(FromFlat(I32()).GetTDImpPtr());
    EXPECT_FALSE(ConstructEltTD(out, nullptr, 0, 0));
    TDIter none;
    // Filled again so that the second call also starts from a valid descriptor.
    out = FromFlat(I32()).GetTDImpPtr();
    EXPECT_FALSE(ConstructEltTD(out, &none, 0, 0));
    // A cluster whose element cannot be built is not built.
    CapturedReports reports;
    // A bad element fails the whole container. The same invalid code is tried as a cluster
    // element, an array element and the type inside a refnum.
    EXPECT_FALSE(Build(Cluster({I32(), Num(0x18)})));
    EXPECT_FALSE(Build(Array({-1}, Num(0x18))));
    EXPECT_FALSE(Build(Refnum(18, Num(0x18))));
}

// n type blocks around an int32.
Bytes Nest(int n) {
    Bytes b = I32();
    for (int i = 0; i < n; ++i)
        b = Desc(0x61, b);
    return b;
}

TEST(FlatFactoryTest, NestingIsBounded) {
    // The limit itself is still accepted; one level more is refused with a report.
    EXPECT_TRUE(Build(Nest(kMaxNestingDepth)));
    CapturedReports reports;
    EXPECT_FALSE(Build(Nest(kMaxNestingDepth + 1)));
    EXPECT_TRUE(reports.contains("Flat type descriptors nest too deeply."));
    // The count starts afresh for the next descriptor.
    EXPECT_TRUE(Build(Nest(kMaxNestingDepth)));
}

TEST(SavedFactoryTest, ASavedVariableStringIsInvalid) {
    Bytes const record = {0x00, 0x04, 0x00, 0x31};
    MemInputBuf in(record.data(), static_cast<uint32_t>(record.size()));
    TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
    CapturedReports reports;
    // The flat factory accepts code 0x31, but a saved record with it sets the reader's error and
    // adds nothing to its list of records.
    EXPECT_FALSE(ConstructEltTD(&reader));
    EXPECT_EQ(reader.GetError(), bogusError);
    EXPECT_EQ(reader.GetNumTDs(), 0);
}

TEST(SavedFactoryTest, RecordsAreCheckedInAndAppended) {
    Bytes const records = {0x00, 0x04, 0x00, 0x03, 0x00, 0x08, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00};
    MemInputBuf in(records.data(), static_cast<uint32_t>(records.size()));
    TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
    TDImpPtr const first = ConstructEltTD(&reader);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsCheckedIn());
    // Checking in makes it the very object that the flat form of int32 gives, so comparing
    // pointers is enough.
    EXPECT_EQ(first, FromFlat(I32()).GetTDImpPtr());
    // An array record refers to record 0 after an empty dimension list.
    TDImpPtr const second = ConstructEltTD(&reader);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetTypeCode(), 0x40);
    EXPECT_EQ(second->GetEltTDImp(), first.get());
    EXPECT_EQ(reader.GetNumTDs(), 2);
    EXPECT_EQ(reader.GetTDImpPtr(1), second);
    // At the end of the input there is no further record, and the result is null, as it is for a
    // null reader.
    EXPECT_FALSE(ConstructEltTD(&reader));
    EXPECT_FALSE(ConstructEltTD(nullptr));
}

// The ephemeral bit of a saved record belongs to every kind but function
// signatures, which are never ephemeral: such a record reads as the signature
// without it, and saves back as the record its writer gives.
TEST(SavedFactoryTest, AFunctionRecordIsNeverEphemeral) {
    // Two records with 0x02 in the flag byte: a function signature of 12 bytes with an all-zero
    // body, then an int32 of 4 bytes.
    Bytes const records = {0x00, 0x0C, 0x02, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x04, 0x02, 0x03};
    MemInputBuf in(records.data(), static_cast<uint32_t>(records.size()));
    TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
    TDImpPtr const function = ConstructEltTD(&reader);
    ASSERT_TRUE(function);
    EXPECT_FALSE(function->UnephemeralizeTD(1));
    TDR const plain = FromFlat(Function({}));
    EXPECT_EQ(function, plain.GetTDImpPtr());
    // Even a handle made with 1 as its second argument saves the signature in the same bytes as
    // the plain one.
    EXPECT_EQ(SavedOf({TDR(function, 1)}), SavedOf({plain}));
    TDImpPtr const integer = ConstructEltTD(&reader);
    ASSERT_TRUE(integer);
    // The int32 read from the same stream has kept the bit, so it is the function code that drops
    // it and not the reader.
    EXPECT_TRUE(integer->UnephemeralizeTD(1));
}

}  // namespace ZB_FILE_LOCAL
