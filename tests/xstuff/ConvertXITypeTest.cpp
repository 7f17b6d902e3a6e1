// The conversions of the interface values: a round trip of random content
// for every type, the rearranged and carried values, empty and null forms,
// shared and copied parts, and memory running out in the middle.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "manager/format/ZBExcept.h"
#include "support/LiveHandles.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/string/TDStringHandles.h"
#include "xstuff/ConvertXIType.h"
#include "xstuff/XStuffTestSupport.h"

namespace ZB_FILE_LOCAL {

class ConvertXITypeTest : public XStuffTest {
protected:
    void TearDown() override {
        MemInjectAllocFailures(0);
        XStuffTest::TearDown();
    }
};

Path_t** NewPath(char const* name) {
    Path_t** const path = FEmptyPath(nullptr);
    FAppendCStrName(path, name);
    return path;
}

LStrHandle NewText(char const* text) {
    LStrHandle h = nullptr;
    ConvertXIType(h, std::string(text));
    return h;
}

int32_t Count(UHandle array) {
    return ArrayLengthWord(array);
}

// Random plug-in values.
class Random {
public:
    explicit Random(uint32_t seed) : m_rng(seed) {}

    uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(m_rng); }

    void Fill(bool& b) { b = Below(2); }
    void Fill(uint16_t& v) { v = static_cast<uint16_t>(Below(65536)); }
    void Fill(int32_t& v) { v = static_cast<int32_t>(Below(2000)) - 1000; }
    void Fill(uint32_t& v) { v = Below(1000) + 1; }
    void Fill(xiPicture& p) { p = reinterpret_cast<xiPicture>(static_cast<uintptr_t>(Below(1000) + 1) * 16); }
    void Fill(std::string& s) {
        s.clear();
        for (uint32_t n = Below(6); n > 0; --n)
            s.push_back(static_cast<char>(Below(256)));
    }
    void Fill(cxiPath& path) {
        path.Set(Below(3) ? NewPath(Below(2) ? "a" : "bc") : nullptr, false);
    }
    void Fill(ZbVariant& v) {
        v = ZbVariant();
        if (Below(2)) {
            int32_t value = 0;
            Fill(value);
            v.SetContents(&value, TDRInt32(), 1, 0, 0);
        }
    }
    void Fill(TDR& td) {
        uint32_t const pick = Below(3);
        td = pick == 0 ? GetBuiltInTD(0) : pick == 1 ? TDR(TDRInt32()) : TDR(TDRString(nullptr, kTDUnboundedSize));
    }
    template <class Items>
    void Fill(cxiEnumOf<Items>& e) {
        e.value = Below(12);
    }
    void Fill(cxiPoint& p) { Fill(p.first), Fill(p.second); }
    void Fill(cxiRect& r) { Fill(r.v1), Fill(r.v2), Fill(r.v3), Fill(r.v4); }
    template <class T>
        requires requires(T t) { t.Members(); }
    void Fill(T& record) {
        std::apply([this](auto&... member) { (Fill(member), ...); }, record.Members());
    }
    template <class T>
    void Fill(std::vector<T>& v) {
        v.clear();
        v.resize(Below(4));
        for (T& e : v)
            Fill(e);
    }

private:
    std::mt19937 m_rng;
};

// Plug-in values compared element by element.
bool Same(bool a, bool b) {
    return a == b;
}
bool Same(uint16_t a, uint16_t b) {
    return a == b;
}
bool Same(int32_t a, int32_t b) {
    return a == b;
}
bool Same(uint32_t a, uint32_t b) {
    return a == b;
}
bool Same(xiPicture a, xiPicture b) {
    return a == b;
}
bool Same(std::string const& a, std::string const& b) {
    return a == b;
}
bool Same(cxiPath const& a, cxiPath const& b) {
    if (!a.Get() || !b.Get())
        return !a.Get() && !b.Get();
    return a.Get() != b.Get() && FPathEqual(a.Get(), b.Get());
}
bool Same(TDR const& a, TDR const& b) {
    return a.CmpTD(b, 0) == 0;
}
bool Same(ZbVariant const& a, ZbVariant const& b) {
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() && b.IsEmpty();
    int32_t x = 0, y = 0;
    return Same(a.GetType(), b.GetType()) && a.GetContents(&x, TDRInt32(), 0, 0) == mgNoErr &&
           b.GetContents(&y, TDRInt32(), 0, 0) == mgNoErr && x == y;
}
template <class Items>
bool Same(cxiEnumOf<Items> a, cxiEnumOf<Items> b) {
    return a.value == b.value;
}
bool Same(cxiPoint a, cxiPoint b) {
    return a.first == b.first && a.second == b.second;
}
bool Same(cxiRect a, cxiRect b) {
    return a.v1 == b.v1 && a.v2 == b.v2 && a.v3 == b.v3 && a.v4 == b.v4;
}
template <class T>
bool Same(std::vector<T> const& a, std::vector<T> const& b);
template <class T>
    requires requires(T t) { t.Members(); }
bool Same(T const& a, T const& b) {
    return std::apply([&](auto const&... x) { return std::apply([&](auto const&... y) { return (Same(x, y) && ...); },
                                                                b.Members()); },
                      a.Members());
}
template <class T>
bool Same(std::vector<T> const& a, std::vector<T> const& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i]))
            return false;
    return true;
}

// Plug-in to engine and back, for random values; nothing is left over.
template <class XI, class CXI>
void RoundTrip(char const* name, uint32_t seed) {
    SCOPED_TRACE(name);
    LiveHandles const live;
    Random random(seed);
    for (int round = 0; round < 12; ++round) {
        CXI from{};
        random.Fill(from);
        XI engine{};
        ConvertXIType(engine, from);
        CXI back{};
        random.Fill(back);  // overwritten whole
        ConvertXIType(back, engine);
        EXPECT_TRUE(Same(from, back)) << "round " << round;
        DisposeXIType(engine);
    }
    EXPECT_EQ(live.Live(), 0);
}

template <class XI>
void RecordRoundTrip(char const* name, uint32_t seed) {
    RoundTrip<XI, CXIOfT<XI>>(name, seed);
}
template <class Elem>
void ArrayRoundTrip(char const* name, uint32_t seed) {
    RoundTrip<xiArrayOf<Elem>, std::vector<CXIOfT<Elem>>>(name, seed);
}

TEST_F(ConvertXITypeTest, EveryTypeComesBackFromARoundTrip) {
    RoundTrip<xiClickType, cxiClickType>("xiClickType", 1);
    RoundTrip<xiTool, cxiTool>("xiTool", 2);
    RoundTrip<xiTermDirection, cxiTermDirection>("xiTermDirection", 3);
    RecordRoundTrip<xiLibVersion>("xiLibVersion", 4);
    RecordRoundTrip<xiBounds>("xiBounds", 5);
    RecordRoundTrip<xiPoint>("xiPoint", 6);
    RecordRoundTrip<xiRect>("xiRect", 7);
    RecordRoundTrip<xiTermType>("xiTermType", 8);
    RecordRoundTrip<xiError2>("xiError2", 9);
    RecordRoundTrip<xiError3>("xiError3", 10);
    RecordRoundTrip<xiTermRef>("xiTermRef", 11);
    RecordRoundTrip<xiTerm>("xiTerm", 12);
    RecordRoundTrip<xiTerm2>("xiTerm2", 13);
    RecordRoundTrip<xiTerm3>("xiTerm3", 14);
    RecordRoundTrip<xiGrowInfo>("xiGrowInfo", 15);
    RecordRoundTrip<xiDiff>("xiDiff", 16);
    RecordRoundTrip<xiStandardHelpInfo>("xiStandardHelpInfo", 17);
    RecordRoundTrip<xiDetailedHelpInfo>("xiDetailedHelpInfo", 18);
    RecordRoundTrip<xiSubitemHelpInfo>("xiSubitemHelpInfo", 19);
    RecordRoundTrip<xiMenuItem>("xiMenuItem", 20);
    RecordRoundTrip<xiMenuItem2>("xiMenuItem2", 21);
    RecordRoundTrip<xiMenuItem3>("xiMenuItem3", 22);
    RecordRoundTrip<xiAutotoolRegion>("xiAutotoolRegion", 23);
    RecordRoundTrip<xiVersionedVariant>("xiVersionedVariant", 24);
    ArrayRoundTrip<xiString>("xiStringArray", 25);
    ArrayRoundTrip<xiPathHandle>("xiPathArray", 26);
    ArrayRoundTrip<xiTermType>("xiTermTypeArray", 27);
    ArrayRoundTrip<xiError2>("xiError2Array", 28);
    ArrayRoundTrip<xiError3>("xiError3Array", 29);
    ArrayRoundTrip<xiTermRef>("xiTermRefArray", 30);
    ArrayRoundTrip<xiTerm>("xiTermArray", 31);
    ArrayRoundTrip<xiTerm2>("xiTerm2Array", 32);
    ArrayRoundTrip<xiTerm3>("xiTerm3Array", 33);
    ArrayRoundTrip<xiDiff>("xiDiffArray", 34);
    ArrayRoundTrip<xiMenuItem>("xiMenuItemArray", 35);
    ArrayRoundTrip<xiMenuItem2>("xiMenuItem2Array", 36);
    ArrayRoundTrip<xiMenuItem3>("xiMenuItem3Array", 37);
    ArrayRoundTrip<xiAutotoolRegion>("xiAutotoolRegionArray", 38);
}

TEST_F(ConvertXITypeTest, PointsAndRectanglesRearrangeTheirValuesBoundsDoNot) {
    cxiPoint point{};
    ConvertXIType(point, xiPoint{3, 7});
    EXPECT_EQ(point.first, 7);
    EXPECT_EQ(point.second, 3);
    xiPoint engine{};
    ConvertXIType(engine, point);
    EXPECT_EQ(engine.first, 3);
    EXPECT_EQ(engine.second, 7);

    cxiRect rect{};
    ConvertXIType(rect, xiRect{1, 2, 3, 4});
    EXPECT_EQ(std::vector<int32_t>({rect.v1, rect.v2, rect.v3, rect.v4}), std::vector<int32_t>({2, 1, 4, 3}));
    xiRect back{};
    ConvertXIType(back, rect);
    EXPECT_EQ(std::vector<int32_t>({back.v1, back.v2, back.v3, back.v4}), std::vector<int32_t>({1, 2, 3, 4}));

    cxiBounds bounds{};
    ConvertXIType(bounds, xiBounds{3, 7});
    EXPECT_EQ(bounds.first, 3);
    EXPECT_EQ(bounds.second, 7);
    // Inside a record as well.
    cxiAutotoolRegion region{};
    ConvertXIType(region, xiAutotoolRegion{{1, 2, 3, 4}, {5}});
    EXPECT_EQ(region.bounds.v1, 2);
    EXPECT_EQ(region.bounds.v4, 3);
    EXPECT_EQ(region.tool.value, 5u);
}

TEST_F(ConvertXITypeTest, EnumerationValuesOutsideTheirItemsAreCarriedOver) {
    cxiClickType click{};
    ConvertXIType(click, xiClickType{9});
    EXPECT_EQ(click.value, 9u);
    xiTermDirection direction{};
    ConvertXIType(direction, cxiTermDirection{77});
    EXPECT_EQ(direction.value, 77u);
}

TEST_F(ConvertXITypeTest, BooleanBytesAndEmptyStrings) {
    bool b = false;
    ConvertXIType(b, static_cast<unsigned char>(2));
    EXPECT_TRUE(b);
    ConvertXIType(b, static_cast<unsigned char>(0));
    EXPECT_FALSE(b);
    unsigned char byte = 7;
    ConvertXIType(byte, true);
    EXPECT_EQ(byte, 1);
    ConvertXIType(byte, false);
    EXPECT_EQ(byte, 0);

    LiveHandles const live;
    std::string text = "left over";
    ConvertXIType(text, static_cast<LStr**>(nullptr));
    EXPECT_EQ(text, "");
    LStrHandle empty = NewText("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ((*empty)->cnt, 0);
    text = "left over";
    ConvertXIType(text, empty);
    EXPECT_EQ(text, "");
    // A new handle replaces the one held.
    ConvertXIType(empty, std::string("ab\0c", 4));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ((*empty)->cnt, 4);
    EXPECT_EQ(std::memcmp((*empty)->str, "ab\0c", 4), 0);
    DisposeXIType(empty);
    EXPECT_EQ(live.Live(), 0);
}

TEST_F(ConvertXITypeTest, ANullArrayIsAnEmptyVectorAndAnEmptyVectorACountOfZero) {
    LiveHandles const live;
    std::vector<std::string> strings = {"a", "b"};
    ConvertXIType(strings, xiStringArray{nullptr});
    EXPECT_TRUE(strings.empty());
    xiStringArray array{};
    ConvertXIType(array, strings);
    ASSERT_NE(array.handle, nullptr);
    EXPECT_EQ(Count(array.handle), 0);
    std::vector<cxiTerm3> terms(2);
    ConvertXIType(terms, xiTerm3Array{});
    EXPECT_TRUE(terms.empty());
    DisposeXIType(array);
    EXPECT_EQ(live.Live(), 0);
}

TEST_F(ConvertXITypeTest, ANewArrayReplacesTheOldOneAndItsElements) {
    LiveHandles const live;
    std::vector<cxiError2> five(5, cxiError2{"source", "text", 3});
    xiError2Array array{};
    ConvertXIType(array, five);
    ASSERT_EQ(Count(array.handle), 5);
    int32_t const withFive = live.Live();
    std::vector<cxiError2> const three(3, cxiError2{"s", "", -1});
    ConvertXIType(array, three);
    ASSERT_EQ(Count(array.handle), 3);
    // One handle and two strings an element.
    EXPECT_EQ(live.Live(), withFive - 2 * 2);
    std::vector<cxiError2> back;
    ConvertXIType(back, array);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].s1, "s");
    EXPECT_EQ(back[2].s2, "");
    EXPECT_EQ(back[2].code, -1);
    DisposeXIType(array);
    EXPECT_EQ(live.Live(), 0);
}

TEST_F(ConvertXITypeTest, VariantsAndTypes) {
    cxiTermType type;
    ConvertXIType(type, xiTermType{nullptr, nullptr});
    EXPECT_TRUE(type.type == GetBuiltInTD(0));
    EXPECT_EQ(type.name, "");

    cxiTerm term;
    term.value.SetContents(nullptr, TDRInt32(), 1, 0, 0);
    ConvertXIType(term, xiTerm{});
    EXPECT_TRUE(term.value.IsEmpty());

    type.type = TDRInt32();
    xiTermType engine{};
    ConvertXIType(engine, type);
    ASSERT_NE(engine.type, nullptr);
    int32_t value = 5;
    EXPECT_EQ(engine.type->GetContents(&value, TDRInt32(), 0, 0), mgNoErr);
    EXPECT_EQ(value, 0);
    cxiTermType back;
    ConvertXIType(back, engine);
    EXPECT_TRUE(back.type == TDR(TDRInt32()));
    DisposeXIType(engine);

    // A copy of its own on either side.
    ZbVariant held;
    int32_t const seven = 7;
    held.SetContents(&seven, TDRInt32(), 1, 0, 0);
    ZbVariant* variant = nullptr;
    ConvertXIType(variant, held);
    ASSERT_NE(variant, nullptr);
    held = ZbVariant();
    EXPECT_EQ(variant->GetContents(&value, TDRInt32(), 0, 0), mgNoErr);
    EXPECT_EQ(value, 7);
    ZbVariant copy;
    ConvertXIType(copy, variant);
    DisposeXIType(variant);
    EXPECT_EQ(copy.GetContents(&value, TDRInt32(), 0, 0), mgNoErr);
    EXPECT_EQ(value, 7);
}

TEST_F(ConvertXITypeTest, PathsAreCopiedAndANullPathStaysNull) {
    LiveHandles const live;
    cxiPath holder;
    ConvertXIType(holder, static_cast<Path_t**>(nullptr));
    EXPECT_EQ(holder.Get(), nullptr);
    Path_t** back = nullptr;
    ConvertXIType(back, holder);
    EXPECT_EQ(back, nullptr);

    Path_t** path = NewPath("file");
    ConvertXIType(holder, path);
    ASSERT_NE(holder.Get(), nullptr);
    EXPECT_NE(holder.Get(), path);
    FDestroyPath(&path);
    EXPECT_EQ(FDepth(holder.Get()), 1);
    // The very handle held changes nothing.
    Path_t** const held = holder.Get();
    EXPECT_EQ(holder.Set(held, true), mgNoErr);
    EXPECT_EQ(holder.Get(), held);

    ConvertXIType(back, holder);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, holder.Get());
    EXPECT_TRUE(FPathEqual(back, holder.Get()));
    // What the destination held is freed once the copy is made.
    ConvertXIType(back, holder);
    cxiPath const copy(holder);
    EXPECT_NE(copy.Get(), holder.Get());
    EXPECT_TRUE(FPathEqual(copy.Get(), holder.Get()));
    FDestroyPath(&back);
    holder.Set(nullptr, false);
    EXPECT_EQ(live.Live(), 1);  // the copy's
}

TEST_F(ConvertXITypeTest, APathHolderOwnsItsPath) {
    LiveHandles const live;
    {
        Path_t** const path = NewPath("taken");
        cxiPath holder;
        EXPECT_EQ(holder.Set(path, false), mgNoErr);
        EXPECT_EQ(holder.Get(), path);
        cxiPath other;
        other = holder;
        EXPECT_NE(other.Get(), path);
        EXPECT_TRUE(FPathEqual(other.Get(), path));
        other = other;
        EXPECT_NE(other.Get(), nullptr);
        cxiPath moved(std::move(other));
        EXPECT_EQ(other.Get(), nullptr);
        EXPECT_NE(moved.Get(), nullptr);
        std::vector<cxiPath> grown(1, holder);
        grown.resize(8);
        EXPECT_TRUE(FPathEqual(grown[0].Get(), path));
        EXPECT_EQ(live.Live(), 3);
    }
    EXPECT_EQ(live.Live(), 0);
}

TEST_F(ConvertXITypeTest, AnEngineVariantThatExistsIsReused) {
    ZbVariant* variant = new ZbVariant;
    ZbVariant* const before = variant;
    ConvertXIType(variant, TDR(TDRString(nullptr, kTDUnboundedSize)));
    EXPECT_EQ(variant, before);
    EXPECT_TRUE(variant->GetType().IsString());
    ZbVariant empty;
    ConvertXIType(variant, empty);
    EXPECT_EQ(variant, before);
    EXPECT_TRUE(variant->IsEmpty());
    DisposeXIType(variant);
    EXPECT_EQ(variant, nullptr);
}

TEST_F(ConvertXITypeTest, PicturesAndRefnumsAreTheSameNumbersOnBothSides) {
    auto* const picture = reinterpret_cast<xiPicture>(static_cast<uintptr_t>(0x1230));
    cxiDetailedHelpInfo help;
    ConvertXIType(help, xiDetailedHelpInfo{picture, {}, {}});
    EXPECT_EQ(help.picture, picture);
    xiDetailedHelpInfo engine{};
    ConvertXIType(engine, help);
    EXPECT_EQ(engine.picture, picture);
    DisposeXIType(engine);

    cxiTermRef ref;
    ConvertXIType(ref, xiTermRef{0x4242, nullptr});
    EXPECT_EQ(ref.ref, 0x4242u);
    xiTermRef engineRef{};
    ConvertXIType(engineRef, ref);
    EXPECT_EQ(engineRef.ref, 0x4242u);
    // Converting releases nothing.
    EXPECT_TRUE(ReleasedRefs().empty());
    DisposeXIType(engineRef);
}

TEST_F(ConvertXITypeTest, MemoryRunningOutInAnArrayLeavesADisposableArray) {
    std::vector<cxiMenuItem2> items(3);
    for (cxiMenuItem2& item : items) {
        item.text = "item";
        item.help.s1 = "help";
        item.help.path.Set(NewPath("p"), false);
        item.help.s2 = "more";
    }
    bool failedInside = false;
    for (uint32_t after = 0; after < 16; ++after) {
        SCOPED_TRACE(after);
        LiveHandles const live;
        xiMenuItem2Array array{};
        MemInjectAllocFailures(1, after);
        try {
            ConvertXIType(array, items);
        } catch (ZBExcept const& e) {
            EXPECT_EQ(e.err(), mFullErr);
            failedInside = failedInside || array.handle;
        }
        MemInjectAllocFailures(0);
        DisposeXIType(array);
        EXPECT_EQ(array.handle, nullptr);
        EXPECT_EQ(live.Live(), 0);
    }
    EXPECT_TRUE(failedInside);
}

TEST_F(ConvertXITypeTest, MemoryRunningOutForAStringOrPathThrowsMemoryFull) {
    LiveHandles const live;
    LStrHandle text = NewText("old");
    MemInjectAllocFailures(1);
    EXPECT_THROW(ConvertXIType(text, std::string("new")), ZBExcept);
    MemInjectAllocFailures(0);
    EXPECT_EQ(text, nullptr);

    cxiPath holder;
    holder.Set(NewPath("p"), false);
    Path_t** kept = NewPath("kept");
    MemInjectAllocFailures(1);
    try {
        ConvertXIType(kept, holder);
        ADD_FAILURE() << "no exception";
    } catch (ZBExcept const& e) {
        EXPECT_EQ(e.err(), mFullErr);
    }
    MemInjectAllocFailures(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(FDepth(kept), 1);
    FDestroyPath(&kept);

    Path_t** source = NewPath("s");
    MemInjectAllocFailures(1);
    EXPECT_THROW(ConvertXIType(holder, source), ZBExcept);
    MemInjectAllocFailures(0);
    EXPECT_EQ(holder.Get(), nullptr);
    FDestroyPath(&source);
    EXPECT_EQ(live.Live(), 0);
}

}  // namespace ZB_FILE_LOCAL
