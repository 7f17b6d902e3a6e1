// The rewrite of older flat descriptors: each rule in both directions,
// measured first and then applied on a copy with room for the measured peak,
// and the refusal of descriptors that do not fit or nest too deeply.
#include "data/mutation/TypeMutationCore.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/mutation/TypeMutation.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "support/CapturedReports.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

constexpr int32_t kCurrent = kTypeMutationCurrentVersion;

struct Outcome {
    MgErr err = 0;
    int32_t changed = 0;
    int32_t change = 0;
    int32_t peak = 0;
    Bytes bytes;
};

// Measures, then applies on a copy grown by the peak; the applied sizes must
// match the measured ones.
Outcome Mutate(Bytes const& td, int32_t toPrevious, int32_t version, int32_t saturate = 0) {
    Outcome o;
    Bytes measured = td;
    unsigned char* p = measured.data();
    unsigned char* end = p + measured.size();
    o.err = TypeMutationCoreBefore80(&p, &end, end, toPrevious, 0, 0, version, &o.changed, &o.change, &o.peak, 0, 0);
    EXPECT_EQ(measured, td) << "measuring writes nothing";
    if (o.err)
        return o;
    Bytes buffer = td;
    buffer.resize(td.size() + static_cast<size_t>(std::max(o.peak, 0)), 0xEE);
    p = buffer.data();
    end = p + td.size();
    int32_t changed = 0, change = 0, peak = 0;
    MgErr const err = TypeMutationCoreBefore80(&p, &end, p + buffer.size(), toPrevious, 1, saturate, version,
                                               &changed, &change, &peak, 0, 0);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(change, o.change) << "applied and measured size changes agree";
    EXPECT_LE(peak, o.peak);
    EXPECT_EQ(end - p, static_cast<std::ptrdiff_t>(td.size()) + change);
    o.bytes.assign(p, end);
    return o;
}

Bytes Sized(uint8_t code, Bytes const& parts) {
    return Desc(code, parts);
}

// The descriptor with extra bytes before its end.
Bytes Extended(Bytes d, Bytes const& extra) {
    d.insert(d.end(), extra.begin(), extra.end());
    PutU16(d, 0, static_cast<uint32_t>(d.size()));
    return d;
}

Bytes OldString() {
    return Desc(0x30);
}

TEST(TypeMutationCoreTest, EachRuleInBothDirections) {
    Bytes const tagNew = Desc(0x37, Cat({U32(0xFFFFFFFF), U16(1)}));
    Bytes const tagOld = Desc(0x37);
    Bytes const variantOld = Desc(0x84, U16(1));
    Bytes const function = Function({I32()}, 0);
    Bytes functionFlags = function;
    PutU16(functionFlags, 8, 0x60E1);
    Bytes functionCleared = function;
    PutU16(functionCleared, 8, 0x0001);
    struct Case {
        char const* what;
        Bytes in;
        int32_t toPrevious;
        int32_t version;
        Bytes out;
        int32_t change;
        int32_t peak;
    } const cases[] = {
        {"string read from 4.5.2004 gets its dimension", OldString(), 0, 0x04502004, String(), 4, 4},
        {"string written for 4.5.2004 loses it", String(), 1, 0x04502004, OldString(), -4, 0},
        {"string from 4.5.2005 only pads", String(), 0, 0x04502005, String(), 0, 0},
        {"Boolean read", Desc(0x20), 0, 0x04502003, Desc(0x21), 0, 0},
        {"Boolean written", Desc(0x21), 1, 0x04502003, Desc(0x20), 0, 0},
        {"tag read from 4.5: dimension and extra word", tagOld, 0, 0x04502000, tagNew, 6, 6},
        {"tag written for 4.5", tagNew, 1, 0x04502000, tagOld, -6, 0},
        {"tag kind swapped back", Desc(0x37, Cat({U32(0xFFFFFFFF), U16(0x0C00)})), 0, 0x07002005,
         Desc(0x37, Cat({U32(0xFFFFFFFF), U16(12)})), 0, 0},
        {"variant written for 6.0.2054", Desc(0x53), 1, 0x06002054, variantOld, 2, 2},
        {"variant read from 6.0.2054", variantOld, 0, 0x06002054, Desc(0x53), -2, 0},
        {"cluster {Boolean, string} from 4.5.2000", Cluster({Bool(), OldString()}), 0, 0x04502000,
         Cluster({Bool(), String()}), 4, 4},
        {"code 0x31 becomes a plain string", Desc(0x31, U16(0)), 0, 0x08002088, String(), 2, 2},
        {"code 0x31 with parts shrinks", Desc(0x31, Cat({U32(0), U32(0)})), 1, 0x08002088, String(), -4, 0},
        {"array dimensions read from 4.5.2007", Array({3}, I32()), 0, 0x04502007, Array({int32_t(0x80000003)}, I32()),
         0, 0},
        {"array dimensions written for 4.5.2007", Array({3}, I32()), 1, 0x04502007, Array({-1}, I32()), 0, 0},
        {"array elements are rewritten", Array({-1}, OldString()), 0, 0x04502004, Array({-1}, String()), 4, 4},
        {"sub-array written as an array", Sized(0x4F, Cat({U16(1), U32(0xFFFFFFFF), I32()})), 1, 0x06001FFF,
         Array({-1}, I32()), 0, 0},
        {"sub-string written for 6.0 as an old string", Desc(0x3F, U32(0xFFFFFFFF)), 1, 0x04502004, OldString(), -4,
         0},
        {"function of 6.1.2006 loses its last 4 bytes", Extended(function, U32(0)), 0, 0x06102006, function, -4, 0},
        {"function flags cleared when written for 6.0.4022", functionFlags, 1, 0x06004022, functionCleared, 0, 0},
        {"function parameters rewritten", Function({OldString()}), 0, 0x04502004, Function({String()}), 4, 4},
        {"named wrapper removed when written for 6.1.2000", Typedef(I32(), 0, "ab"), 1, 0x06102000,
         Named(I32(), "ab"), -8, 0},
        {"wrapper over a rewritten descriptor keeps the choice made before", Typedef(Desc(0x31, {}, 0x60), 0, "ab"),
         1, 0x06102000, String(), -8, 4},
        {"wrapper kept when reading, its inner rewritten", Typedef(OldString(), 0, "ab"), 0, 0x04502004,
         Typedef(String(), 0, "ab"), 4, 4},
        {"refnum contained type rewritten", Refnum(18, OldString()), 0, 0x04502004, Refnum(18, String()), 4, 4},
        {"old VISA kind renumbered", Refnum(6, Bytes{0, 0}), 0, 0x06001FFF, Refnum(14, Bytes{0, 0}), 0, 0},
        {"old IVI read: kind 15 and the longer form", Refnum(10, Bytes{2, 'a', 'b', 0}), 0, 0x06001FFF,
         Refnum(15, Bytes{4, 2, 'a', 'b', 0, 0}), 2, 2},
        {"IVI written for 6.1.2024", Refnum(15, Bytes{4, 2, 'a', 'b', 0, 0}), 1, 0x06102024,
         Refnum(15, Bytes{2, 'a', 'b', 0}), -2, 0},
        {"user-defined identity read: two bytes back", Desc(0x70, Cat({U16(20), U16(0x0100)}), 0x01), 0, 0x08002034,
         Desc(0x70, Cat({U16(20), U32(0x0100)})), 2, 2},
        {"user-defined identity written without them", Desc(0x70, Cat({U16(20), U32(0x0100)})), 1, 0x08002034,
         Desc(0x70, Cat({U16(20), U16(0x0100)}), 0x01), -2, 0},
        {"data-acquisition class name read", Refnum(22, Bytes{5, 'Z', 'B', 'D', 'A', 'Q'}), 0, 0x06502041,
         Refnum(22, Bytes{5, 'D', 'I', 'D', 'O', 'Z'}), 0, 0},
        {"data-acquisition class name written", Refnum(22, Bytes{5, 'D', 'I', 'D', 'O', 'Z'}), 1, 0x06502041,
         Refnum(22, Bytes{5, 'Z', 'B', 'D', 'A', 'Q'}), 0, 0},
        {"class 45 read as 41", Refnum(8, Cat({U16(45), U16(0)})), 0, 0x08002000, Refnum(8, Cat({U16(41), U16(0)})),
         0, 0},
        {"old VI reference's connector pane rewritten", Refnum(8, Cat({U16(2), Function({OldString()})})), 0,
         0x04502004, Refnum(8, Cat({U16(2), Function({String()})})), 4, 4},
        {"current VI reference's strict type rewritten", Refnum(8, Cat({U16(2), U16(1), Function({String()})})), 1,
         0x04502004, Refnum(8, Cat({U16(2), U16(1), Function({OldString()})})), -4, 0},
    };
    for (Case const& c : cases) {
        Outcome const o = Mutate(c.in, c.toPrevious, c.version);
        ASSERT_EQ(o.err, mgNoErr) << c.what;
        EXPECT_EQ(o.changed, 1) << c.what;
        EXPECT_EQ(o.change, c.change) << c.what;
        EXPECT_EQ(o.peak, c.peak) << c.what;
        EXPECT_EQ(o.bytes, c.out) << c.what;
    }
}

TEST(TypeMutationCoreTest, ATagKindThatSwapsToNothingKnownStays) {
    Bytes const tag = Desc(0x37, Cat({U32(0xFFFFFFFF), U16(0x0500)}));
    Outcome const o = Mutate(tag, 0, 0x07002005);
    EXPECT_EQ(o.changed, 0);
    EXPECT_EQ(o.bytes, tag);
    EXPECT_EQ(Mutate(tag, 1, 0x07002005).bytes, tag) << "the swap is made only when reading";
}

TEST(TypeMutationCoreTest, TheCurrentVersionChangesNothing) {
    Bytes const td = Cluster({Bool(), OldString(), Refnum(40)});
    Outcome const o = Mutate(td, 0, kCurrent);
    EXPECT_EQ(o.err, mgNoErr);
    EXPECT_EQ(o.changed, 0);
    EXPECT_EQ(o.change, 0);
    EXPECT_EQ(o.bytes, td);
    int32_t const old = SetPreviousVersion(kCurrent);
    EXPECT_EQ(Mutate(td, 0, 0).changed, 0) << "version 0 is the thread's previous one";
    SetPreviousVersion(0x04502004);
    EXPECT_EQ(Mutate(OldString(), 0, 0).bytes, String());
    SetPreviousVersion(old);
}

TEST(TypeMutationCoreTest, RefusesWhatDoesNotFit) {
    Bytes deep = String();
    for (uint32_t i = 0; i <= kMaxNestingDepth; ++i)
        deep = Array({-1}, deep);
    Bytes truncated = Cluster({I32(), I32()});
    truncated.resize(truncated.size() - 2);
    PutU16(truncated, 0, static_cast<uint32_t>(truncated.size()));
    Bytes tooMany = Cluster({I32()});
    PutU16(tooMany, 4, 3);
    Bytes sizeBeyond = I32();
    PutU16(sizeBeyond, 0, 40);
    Bytes arrayDims = Array({-1}, I32());
    PutU16(arrayDims, 4, 0x100);
    Bytes wrapperName = Typedef(I32(), 0, "ab");
    wrapperName[8] = 200;
    struct Case {
        char const* what;
        Bytes td;
        int32_t version;
    } const cases[] = {
        {"nested deeper than the limit", deep, 0x04502004},
        {"elements cut short", truncated, 0x04502004},
        {"an element count past the end", tooMany, 0x04502004},
        {"a size word past the buffer", sizeBeyond, 0x04502004},
        {"dimensions past the end", arrayDims, 0x04502004},
        {"a wrapper's name past the end", wrapperName, 0x04502004},
        {"tags without the dimension word their kind word follows", Cluster({Desc(0x37), Desc(0x37)}), 0x06001FFF},
        {"a refnum kind of 40", Refnum(40), 0x06000000},
        {"a header cut short", Bytes{0, 2}, 0x04502004},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        int32_t changed = 7;
        Bytes b = c.td;
        unsigned char* p = b.data();
        unsigned char* end = p + b.size();
        EXPECT_EQ(TypeMutationCoreBefore80(&p, &end, end, 0, 0, 0, c.version, &changed, nullptr, nullptr, 0, 0),
                  mgArgErr)
            << c.what;
        EXPECT_EQ(changed, 0) << c.what;
        EXPECT_EQ(b, c.td) << c.what;
    }
    unsigned char* none = nullptr;
    Bytes b = I32();
    unsigned char* p = b.data();
    EXPECT_EQ(TypeMutationCoreBefore80(&none, &p, p, 0, 0, 0, 0x04502004, nullptr, nullptr, nullptr, 0, 0), mgArgErr);
    CapturedReports reports;
    EXPECT_EQ(TypeMutationCoreBefore80(&p, &p, p, 0, 0, 0, 0x04502004, nullptr, nullptr, nullptr, 0, 0), mgArgErr);
    EXPECT_TRUE(reports.contains("Insane type descriptor in TypeMutationCoreBefore80"));
}

TEST(TypeMutationCoreTest, ApplyingNeverGrowsPastTheRoomGiven) {
    Bytes b = Cluster({OldString(), OldString()});
    Bytes const before = b;
    b.resize(b.size() + 4);
    unsigned char* p = b.data();
    unsigned char* end = p + before.size();
    EXPECT_EQ(TypeMutationCoreBefore80(&p, &end, p + b.size(), 0, 1, 0, 0x04502004, nullptr, nullptr, nullptr, 0, 0),
              mgArgErr);
}

// A rule that would grow a descriptor past its own end would rewrite the
// next one before it is read: applying must refuse it as measuring does,
// leaving the neighbour as it was.
TEST(TypeMutationCoreTest, ApplyingStaysWithinEachDescriptor) {
    CapturedReports reports;
    Bytes const td = Cluster({Desc(0x37), Desc(0x37)});
    Bytes b = td;
    b.resize(b.size() + 16, 0xEE);
    unsigned char* p = b.data();
    unsigned char* end = p + td.size();
    int32_t changed = 7, change = 7, peak = 7;
    EXPECT_EQ(TypeMutationCoreBefore80(&p, &end, p + b.size(), 0, 1, 0, 0x06001FFF, &changed, &change, &peak, 0, 0),
              mgArgErr);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(change, 0);
    EXPECT_EQ(peak, 0);
    EXPECT_EQ(end, p + td.size());
    EXPECT_EQ(Bytes(p, end), td);
    EXPECT_TRUE(reports.contains("Insane type descriptor in TypeMutationCoreBefore80"));
}

TEST(TypeMutationCoreTest, SaturatesSizesAboveTheLargestWord) {
    Bytes name(65522, 'x');
    Bytes inner = Desc(0x30);
    inner.insert(inner.end(), name.begin(), name.end());
    PutU16(inner, 0, static_cast<uint32_t>(inner.size()));
    Bytes const td = Cluster({inner});
    Outcome const o = Mutate(td, 0, 0x04502004, 1);
    ASSERT_EQ(o.err, mgNoErr);
    ASSERT_GE(o.bytes.size(), 2u);
    EXPECT_EQ(o.bytes[0], 0xFF);
    EXPECT_EQ(o.bytes[1], 0xFF);
}

TEST(TypeMutationCoreTest, SizeChangeMeasuresWithinTheDescriptor) {
    Bytes b = Cat({Cluster({Bool(), OldString()}), Bytes(8, 0)});
    unsigned char* p = b.data();
    int32_t changed = 0;
    EXPECT_EQ(TypeMutationSizeChange(&p, static_cast<uint32_t>(b.size()), 0, 0x04502000, &changed, 0), 4);
    EXPECT_EQ(changed, 1);
    MgErr err = mgNoErr;
    EXPECT_EQ(TypeMutationSizeChange(&p, 3, 0, 0x04502000, &changed, 0, &err), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(err, mgArgErr) << "a descriptor cut short is no descriptor to measure";
    EXPECT_EQ(TypeMutationSizeChange(&p, static_cast<uint32_t>(b.size()), 0, 0x04502000, &changed, 0, &err), 4);
    EXPECT_EQ(err, mgNoErr);
}

TEST(TypeMutationCoreTest, TheDescriptorServicesBuildOlderDescriptors) {
    DataServicesScope const scope;
    InstallTypeMutationServices();
    Bytes const old = Cluster({Desc(0x20), OldString()});
    TDR const td = FromFlat(old, 0x04502000);
    ASSERT_FALSE(td.IsEmpty());
    EXPECT_EQ(FlatOf(td), Cluster({Bool(), String()}));
}

// An old descriptor that cannot be measured for its conversion is refused,
// with the cause, instead of being built from its old bytes.
TEST(TypeMutationCoreTest, OlderDescriptorsThatCannotBeMeasuredAreRefused) {
    DataServicesScope const scope;
    InstallTypeMutationServices();
    struct Case {
        char const* what;
        Bytes flat;
        uint32_t version;
    } const cases[] = {
        {"a function without its tail", Function({}), 0x06102005},
        {"a cluster of one", Cluster({Function({})}), 0x06102007},
        {"a VI reference's connector pane", Refnum(8, Cat({U16(2), Function({})})), 0x06102006},
    };
    for (Case const& c : cases) {
        Bytes b = c.flat;
        unsigned char* p = b.data();
        int32_t changed = 1;
        MgErr err = mgNoErr;
        EXPECT_EQ(TypeMutationSizeChange(&p, static_cast<uint32_t>(b.size()), 0, static_cast<int32_t>(c.version),
                                         &changed, 0, &err),
                  0)
            << c.what;
        EXPECT_EQ(err, mgArgErr) << c.what;
        EXPECT_EQ(changed, 0) << c.what;
        CapturedReports reports;
        EXPECT_TRUE(FromFlat(c.flat, c.version).IsEmpty()) << c.what;
        EXPECT_TRUE(reports.contains("Old flat type descriptor cannot be measured for conversion (error 1)."))
            << c.what;
        // Where it measures, it converts.
        EXPECT_FALSE(FromFlat(c.flat, 0x06102008).IsEmpty()) << c.what;
    }
}

// A size word beyond the bytes given is refused before the body is read.
TEST(TypeMutationCoreTest, IVIConversionReadsNoBodyPastTheBytesGiven) {
    CapturedReports reports;
    std::vector<unsigned char> b = {0, 40, 0, 0, 0, 0};
    unsigned char* p = b.data();
    unsigned char* end = p + b.size();
    EXPECT_EQ(MutateIVICOMRefNum(&p, &end, end, 1, -2), mCorruptErr);
    EXPECT_TRUE(reports.contains("MutateIVICOMRefNum error: corrupted TD"));
}

TEST(TypeMutationCoreTest, IVIConversionChecksItsLayout) {
    CapturedReports reports;
    Bytes corrupt = Refnum(15, Bytes{9, 2, 'a', 'b', 0, 0});
    Bytes b = corrupt;
    b.resize(b.size() + 2);
    unsigned char* p = b.data();
    unsigned char* end = p + corrupt.size();
    EXPECT_EQ(MutateIVICOMRefNum(&p, &end, p + b.size(), 1, -2), mCorruptErr);
    EXPECT_TRUE(reports.contains("MutateIVICOMRefNum error: corrupted TD"));
    Bytes good = Refnum(10, Bytes{2, 'a', 'b', 0});
    b = good;
    b.resize(b.size() + 2);
    p = b.data();
    end = p + good.size();
    EXPECT_EQ(MutateIVICOMRefNum(&p, &end, p + b.size(), 0, 4), mCorruptErr);
    EXPECT_EQ(MutateIVICOMRefNum(nullptr, &end, nullptr, 0, 2), mgArgErr);
    b = corrupt;
    p = b.data();
    end = p + b.size();
    EXPECT_EQ(TypeMutationCoreBefore80(&p, &end, end, 1, 1, 0, 0x06102024, nullptr, nullptr, nullptr, 0, 0),
              mCorruptErr);
    EXPECT_TRUE(reports.contains("TypeMutationCoreBefore80 - incorrect sizeChange != 2"));
}

}  // namespace ZB_FILE_LOCAL
