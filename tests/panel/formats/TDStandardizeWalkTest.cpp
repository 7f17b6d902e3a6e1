#include "panel/formats/TDStandardizeWalk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/core/TDStandardize.h"
#include "data/mutation/TypeMutation.h"
#include "support/CapturedReports.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// A Pascal string padded to even.
Bytes P(std::string const& s) {
    Bytes out;
    out.reserve(s.size() + 2);
    AppendPadded(out, s);
    return out;
}

// The offsets of the converted fields, in the order met.
struct Visits : TDStandardizeVisitor {
    explicit Visits(uint8_t const* base) : base(base) {}
    void Word(unsigned char* field) override { words.push_back(static_cast<uint32_t>(field - base)); }
    void Long(unsigned char* field) override { longs.push_back(static_cast<uint32_t>(field - base)); }
    uint8_t const* base;
    std::vector<uint32_t> words;
    std::vector<uint32_t> longs;
};

struct Walked {
    MgErr err;
    std::vector<uint32_t> words;
    std::vector<uint32_t> longs;
};

Walked Visit(Bytes d, int32_t direction, uint32_t version = 0x08208002) {
    Bytes const before = d;
    Visits v(d.data());
    MgErr const err = TDStandardizeVisit(d.data(), static_cast<uint32_t>(d.size()), direction, version, &v);
    EXPECT_EQ(d, before) << "no byte changes";
    return {err, v.words, v.longs};
}

using Offsets = std::vector<uint32_t>;

struct WalkCase {
    char const* name;
    Bytes descriptor;
    Offsets words;
    Offsets longs;
};

TEST(TDStandardizeWalkTest, EachCodeConvertsItsWordsAndNestedDescriptors) {
    WalkCase const cases[] = {
        {"int32", I32(), {0, 2}, {}},
        {"Boolean", Desc(0x21), {0, 2}, {}},
        {"cluster of two numerics", Desc(0x50, Cat({U16(2), I32(), Desc(0x0A)})), {0, 2, 4, 6, 8, 10, 12}, {}},
        {"empty cluster", Desc(0x50, U16(0)), {0, 2, 4}, {}},
        {"enum", Desc(0x15, Cat({U16(2), P("a"), P("bc")})), {0, 2, 4}, {}},
        {"unit pairs", Desc(0x19, Cat({U16(2), U16(1), U16(2), U16(3), U16(4)})), {0, 2, 4, 6, 8, 10, 12}, {}},
        {"2-d array", Desc(0x40, Cat({U16(2), U32(0xFFFFFFFF), U32(7), I32()})), {0, 2, 4, 14, 16}, {6, 10}},
        {"measurement data", Desc(0x54, Cat({U16(3), I32()})), {0, 2, 4, 6, 8}, {}},
        {"type block", Desc(0x61, I32()), {0, 2, 4, 6}, {}},
        {"pointer-to", Desc(0x83, Desc(0x0A)), {0, 2, 4, 6}, {}},
        {"repeated block", Desc(0x64, Cat({U16(3), I32()})), {0, 2, 4, 6, 8}, {}},
        {"repeated block of none", Desc(0x64, Cat({U16(0), I32()})), {0, 2, 4}, {}},
        {"queue refnum", Desc(0x70, Cat({U16(17), I32()})), {0, 2, 4, 6, 8}, {}},
        {"refnum without element", Desc(0x70, U16(17)), {0, 2, 4}, {}},
        {"basic refnum", Desc(0x70, Cat({U16(3), U16(0)})), {0, 2, 4}, {}},
        {"external data", Desc(0x84, Cat({U16(2), U16(0)})), {0, 2, 4}, {}},
        {"function of two", Desc(0xF0, Cat({U16(2), U16(0), U16(1), U16(2), I32(), Desc(0x0A)})), {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}, {}},
        {"typedef-wrapped refnum of kind 17", Desc(0xF1, Cat({U32(0), P("ab"), Desc(0x70, Cat({U16(17), I32()}))})),
         {0, 2, 12, 14, 16, 18, 20}, {}},
        {"odd name", Desc(0xF1, Cat({U32(0), P("abc"), I32()})), {0, 2, 12, 14}, {}},
        {"unknown code", Desc(0x90, U16(5)), {}, {}},
        {"code above the table", Desc(0xF3), {}, {}},
    };
    for (WalkCase const& c : cases) {
        for (int32_t direction : {kTDToStandard, kTDToNative}) {
            Walked const w = Visit(c.descriptor, direction);
            EXPECT_EQ(w.err, mgNoErr) << c.name;
            EXPECT_EQ(w.words, c.words) << c.name << " direction " << direction;
            EXPECT_EQ(w.longs, c.longs) << c.name;
        }
    }
}

TEST(TDStandardizeWalkTest, AnOddSizeIsCorruptOnlyWhenReading) {
    Bytes odd = {0x00, 0x07, 0x00, 0x03, 0, 0, 0};
    EXPECT_EQ(Visit(odd, kTDToNative).err, kTDStandardizeCorrupt);
    EXPECT_TRUE(Visit(odd, kTDToNative).words.empty()) << "nothing converted";
    EXPECT_EQ(Visit(odd, kTDToStandard).err, mgNoErr);

    Bytes open = {0xFF, 0xFF, 0x00, 0x03};
    EXPECT_EQ(Visit(open, kTDToNative).err, mgNoErr);
    EXPECT_EQ(Visit(open, kTDToNative).words, (Offsets{0, 2}));

    // An odd element stops the cluster's walk when reading.
    Bytes cluster = Desc(0x50, Cat({U16(2), Bytes{0x00, 0x05, 0x00, 0x03, 0x00, 0x00}, I32()}));
    EXPECT_EQ(Visit(cluster, kTDToNative).err, kTDStandardizeCorrupt);
}

TEST(TDStandardizeWalkTest, ANestedErrorEndsAReadButNotAWrite) {
    // An automation refnum at a version whose identities the converter refuses.
    Bytes const automation = Desc(0x70, Cat({U16(7), Bytes{0, 0}}));
    Bytes const cluster = Desc(0x50, Cat({U16(2), automation, I32()}));
    uint32_t const old = 0x05000000;
    Walked const read = Visit(cluster, kTDToNative, old);
    EXPECT_EQ(read.err, mgArgErr);
    EXPECT_EQ(read.words, (Offsets{0, 2, 4}));
    Walked const write = Visit(cluster, kTDToStandard, old);
    EXPECT_EQ(write.err, mgArgErr);
    EXPECT_EQ(write.words, (Offsets{0, 2, 4, 14, 16})) << "the later element is still converted";

    Bytes const function = Desc(0xF0, Cat({U16(2), U16(0), U16(0), U16(0), automation, I32()}));
    EXPECT_EQ(Visit(function, kTDToNative, old).err, mgArgErr);
    EXPECT_EQ(Visit(function, kTDToNative, old).words, (Offsets{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(Visit(cluster, kTDToNative).err, mgNoErr) << "at the current version";
}

TEST(TDStandardizeWalkTest, DescriptorsThatDoNotFitAreCorrupt) {
    struct Case {
        char const* name;
        Bytes descriptor;
    } const cases[] = {
        {"size past the end", Cat({U16(8), Bytes{0, 3}})},
        {"size below the header", Cat({U16(2), Bytes{0, 3}})},
        {"cluster count past the end", Desc(0x50, Cat({U16(3), I32(), I32()}))},
        {"element past the end", Desc(0x50, Cat({U16(1), U16(12), Bytes{0, 3}}))},
        {"dimension sizes past the end", Desc(0x40, Cat({U16(4), U32(1), I32()}))},
        {"unit pairs past the end", Desc(0x1A, Cat({U16(9), U16(1)}))},
        {"function words past the end", Desc(0xF0, Cat({U16(40), U16(0)}))},
        {"wrapper name past the end", Desc(0xF1, Cat({U32(0), P("abcdef")}))},
        {"enum without its count", Desc(0x16)},
        {"array without its element", Desc(0x40, Cat({U16(1), U32(1)}))},
    };
    for (Case const& c : cases)
        for (int32_t direction : {kTDToStandard, kTDToNative})
            EXPECT_EQ(Visit(c.descriptor, direction).err, kTDStandardizeCorrupt) << c.name;
    EXPECT_EQ(TDStandardizeVisit(nullptr, 4, kTDToNative, 0x08208002, nullptr), mgArgErr);
}

TEST(TDStandardizeWalkTest, NestingDeeperThanTheLimitIsRefusedWithoutRecursingOn) {
    Bytes d = I32();
    for (int i = 0; i < 5000; ++i)
        d = Desc(0x61, d);
    d.resize(0xFFF0);
    d[0] = 0xFF;
    d[1] = 0xF0;
    EXPECT_EQ(Visit(d, kTDToNative).err, kTDStandardizeCorrupt);
    Bytes shallow = I32();
    for (int i = 0; i < 60; ++i)
        shallow = Desc(0x61, shallow);
    EXPECT_EQ(Visit(shallow, kTDToNative).err, mgNoErr);
}

TEST(TDStandardizeWalkTest, ExternalDataOfAnUnknownKindFromOutsideIsCorrupt) {
    CapturedReports reports;
    Walked const w = Visit(Desc(0x84, Cat({U16(4), U16(0)})), kTDToNative);
    EXPECT_EQ(w.err, kTDStandardizeCorrupt);
    EXPECT_TRUE(w.words.empty());
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "Invalid ExtDataTypeKind(4)");
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(reports.last().file, "panel/standard");
}

TEST(TDStandardizeWalkDeathTest, ExternalDataOfAnUnknownKindOfTheEnginesOwnAborts) {
    GTEST_FLAG_SET(death_test_style, std::getenv("ZB_EMULATED") ? "fast" : "threadsafe");
    Bytes d = Desc(0x84, Cat({U16(4), U16(0)}));
    EXPECT_DEATH(
        {
            // The stream's own sink, which ends the process at the abort level.
            SetDebugStreamHandler(nullptr);
            TDStandardize(d.data(), static_cast<uint32_t>(d.size()), kTDToStandard);
        },
        "panel/standard\\([0-9]+\\): Invalid ExtDataTypeKind\\(4\\)");
}

// Random well-formed descriptors of every shape the walk knows.
class Generator {
public:
    explicit Generator(uint32_t seed) : m_rng(seed) {}

    Bytes Any(int depth) {
        switch (depth > 0 ? Pick(13) : Pick(3)) {
            case 0: return Desc(static_cast<uint8_t>(Pick(15)));
            case 1: return Desc(0x15 + Pick(3), Cat({U16(1), P("x")}));
            case 2: return Desc(0x84, Cat({U16(1 + Pick(3)), U16(Pick(9))}));
            case 3: {
                uint32_t const n = Pick(3);
                Bytes parts = U16(n);
                for (uint32_t i = 0; i < 2 * n; ++i)
                    parts = Cat({parts, U16(Pick(0x10000))});
                return Desc(0x19 + Pick(6), parts);
            }
            case 4: {
                uint32_t const dims = 1 + Pick(3);
                Bytes parts = U16(dims);
                for (uint32_t i = 0; i < dims; ++i)
                    parts = Cat({parts, U32(m_rng())});
                return Desc(0x40, Cat({parts, Any(depth - 1)}));
            }
            case 5: {
                uint32_t const k = Pick(4);
                Bytes parts = U16(k);
                for (uint32_t i = 0; i < k; ++i)
                    parts = Cat({parts, Any(depth - 1)});
                return Desc(0x50, parts);
            }
            case 6: return Desc(0x54, Cat({U16(Pick(5)), Any(depth - 1)}));
            case 7: return Desc(0x61 + Pick(2), Any(depth - 1));
            case 8: return Desc(0x64, Cat({U16(1 + Pick(4)), Any(depth - 1)}));
            case 9: return Desc(0x70, Cat({U16(17), Any(depth - 1)}));
            case 10: return Desc(0x70, Cat({U16(3), U16(0)}));
            case 11: {
                uint32_t const n = Pick(3);
                Bytes parts = Cat({U16(n), U16(0)});
                for (uint32_t i = 0; i < n; ++i)
                    parts = Cat({parts, U16(Pick(4))});
                for (uint32_t i = 0; i < n; ++i)
                    parts = Cat({parts, Any(depth - 1)});
                return Desc(0xF0, parts);
            }
            default: return Desc(0xF1, Cat({U32(m_rng()), P(std::string(Pick(6), 'n')), Any(depth - 1)}));
        }
    }

private:
    uint32_t Pick(uint32_t n) { return m_rng() % n; }
    std::mt19937 m_rng;
};

TEST(TDStandardizeWalkTest, BothDirectionsLeaveEveryByteOfGeneratedDescriptorsUnchanged) {
    Generator gen(20240601);
    for (int i = 0; i < 2000; ++i) {
        Bytes d = gen.Any(4);
        ASSERT_LE(d.size(), 0xFFFFu);
        for (int32_t direction : {kTDToStandard, kTDToNative}) {
            Bytes copy = d;
            Visits v(copy.data());
            ASSERT_EQ(TDStandardizeVisit(copy.data(), static_cast<uint32_t>(copy.size()), direction, 0x08208002, &v),
                      mgNoErr)
                << i;
            EXPECT_EQ(copy, d) << i;
            EXPECT_EQ(TDStandardize(copy.data(), static_cast<uint32_t>(copy.size()), direction), mgNoErr);
            EXPECT_EQ(copy, d) << i;
            // Every field once, inside the descriptor.
            std::set<uint32_t> const distinct(v.words.begin(), v.words.end());
            EXPECT_EQ(distinct.size(), v.words.size()) << i;
            for (uint32_t at : v.words)
                EXPECT_LE(at + 2, d.size());
            for (uint32_t at : v.longs)
                EXPECT_LE(at + 4, d.size());
        }
    }
}

TEST(TDStandardizeWalkTest, DamagedDescriptorsStayUnchangedAndInsideTheirBytes) {
    CapturedReports reports;
    Generator gen(77);
    std::mt19937 rng(5);
    for (int i = 0; i < 2000; ++i) {
        Bytes d = gen.Any(3);
        d[rng() % d.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
        d.resize(1 + rng() % d.size());
        Bytes const before = d;
        // On the heap at exactly its size, so a read past it is caught.
        std::vector<uint8_t> exact(d.begin(), d.end());
        TDStandardize(exact.data(), static_cast<uint32_t>(exact.size()), kTDToNative);
        EXPECT_EQ(exact, before) << i;
    }
}

TEST(TDStandardizeWalkTest, TheInstalledConversionStandsBehindTheDataLayersHook) {
    Bytes odd = {0x00, 0x07, 0x00, 0x03, 0, 0, 0};
    EXPECT_EQ(TDStandardizeCore(odd.data(), 7, kTDToNative, 0x08208002), mgNoErr) << "nothing installed";
    InstallTDStandardize();
    EXPECT_EQ(TDStandardizeCore(odd.data(), 7, kTDToNative, 0x08208002), kTDStandardizeCorrupt);
    Bytes good = Desc(0x50, Cat({U16(1), I32()}));
    EXPECT_EQ(TDStandardizeCore(good.data(), static_cast<uint32_t>(good.size()), kTDToNative, 0x08208002), mgNoErr);
    SetTDStandardizeCore(nullptr);
}

TEST(TDStandardizeWalkTest, ThePreviousVersionFormReportsExpectationsThatDoNotMatch) {
    Bytes d = I32();
    struct Case {
        int32_t version;
        int32_t oldLayout;
        int32_t newTest;
        bool reported;
    } const cases[] = {
        {0x08208002, 0, 0, false}, {0x08208002, 0, 1, true}, {0x08208002, 1, 0, true},
        {0x04502004, 1, 1, false}, {0x06002010, 0, 1, false}, {0x06002010, 1, 1, true},
    };
    for (Case const& c : cases) {
        PreviousVersionScope scope(c.version);
        CapturedReports reports;
        EXPECT_EQ(TDStandardizePrevVersion(d.data(), 4, kTDToNative, c.oldLayout, c.newTest), mgNoErr);
        EXPECT_EQ(reports.contains("error calculating mutation in TDStandardizePrevVersion"), c.reported)
            << std::hex << c.version;
        if (c.reported) {
            EXPECT_EQ(reports.last().level, kDPrintf);
        }
    }
}

}  // namespace ZB_FILE_LOCAL
