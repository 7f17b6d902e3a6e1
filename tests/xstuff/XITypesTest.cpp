// The interface value types: the descriptor of every type (its elements,
// their kinds and places, the enumerations' names and items), interning,
// and the disposal of what a value owns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "data/variant/ZbVariant.h"
#include "support/LiveHandles.h"
#include "support/TestThreads.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/string/TDStringHandles.h"
#include "xstuff/XITypes.h"
#include "xstuff/XStuffTestSupport.h"

namespace ZB_FILE_LOCAL {

using XITypesTest = XStuffTest;

// The descriptor an element code stands for.
TDR ExpectedElement(char code) {
    // The codes are case-sensitive: 'p' is a path and 'P' a picture, 't' the tool enumeration and
    // 'T' a whole xiTerm. So "Rt" reads as a rectangle followed by a tool.
    switch (code) {
    case 'i':
        return TDRInt32();
    case 'u':
        return TDRUInt16();
    case 'b':
        return TDRBoolean(static_cast<unsigned char const*>(nullptr));
    case 's':
        return TDRString(nullptr, kTDUnboundedSize);
    case 'p':
        return TDRPath(nullptr, kTDUnboundedSize);
    case 'P':
        return TDRPict(nullptr, kTDUnboundedSize);
    case 'v':
        return TDRZBVariant(static_cast<unsigned char const*>(nullptr));
    case 'r':
        return GetBuiltInTD(159);
    case 'L':
        return xiLibVersion::GetTDR();
    case 'B':
        return xiBounds::GetTDR();
    case 'R':
        return xiRect::GetTDR();
    case 'T':
        return xiTerm::GetTDR();
    case 'H':
        return xiStandardHelpInfo::GetTDR();
    case 'A':
        return xiTermArray::GetTDR();
    case 'D':
        return xiTermDirection::GetTDR();
    case 't':
        return xiTool::GetTDR();
    default:
        // A code without a case fails the running test but does not stop it, since a fatal
        // assertion cannot be used in a function that returns a value. The empty descriptor only
        // gives the caller something to compare.
        ADD_FAILURE() << "no element code " << code;
        return TDR();
    }
}

struct RecordRow {
    char const* name;
    // Kept as a function, not as a descriptor, so that a test decides when the descriptor is made
    // and can ask for it more than once.
    TDR (*get)();
    // One code an element, in order.
    std::string elements;
    int32_t size;
    // Byte offsets from the start of the record, measured on the compiled struct and not written
    // by hand.
    std::vector<int32_t> offsets;
};

// Builds a row from the C++ type itself, so the descriptor is checked against the layout the
// compiler really uses. Only the element codes are given by hand. They must be as many as
// Members() yields and in the same order, because the layout test uses one index for both.
template <class T>
RecordRow Record(char const* name, char const* elements) {
    T const sample{};
    std::vector<int32_t> offsets;
    // Members() has to yield references to the members: an offset is the member's address less the
    // sample's, which means nothing for a copy. The comma fold runs left to right, so the offsets
    // come out in tuple order. Four adjacent 16-bit members give 0, 2, 4 and 6.
    std::apply(
        [&](auto const&... member) {
            (offsets.push_back(static_cast<int32_t>(reinterpret_cast<char const*>(&member) -
                                                    reinterpret_cast<char const*>(&sample))),
             ...);
        },
        sample.Members());
    // sizeof counts tail padding too, so the descriptor's data size must include it. Otherwise
    // records lying one after another in an array would be stepped through wrongly.
    return {name, &T::GetTDR, elements, static_cast<int32_t>(sizeof(T)), offsets};
}

std::vector<RecordRow> RecordRows() {
    return {
        Record<xiLibVersion>("xiLibVersion", "uuuu"),
        Record<xiBounds>("xiBounds", "ii"),
        Record<xiPoint>("xiPoint", "ii"),
        Record<xiRect>("xiRect", "iiii"),
        Record<xiTermType>("xiTermType", "vs"),
        Record<xiError2>("xiError2", "ssi"),
        Record<xiError3>("xiError3", "ssss"),
        Record<xiTermRef>("xiTermRef", "rs"),
        Record<xiTerm>("xiTerm", "svbbRsbb"),
        Record<xiTerm2>("xiTerm2", "ssvRbbbbb"),
        Record<xiTerm3>("xiTerm3", "ssvRbbbbbD"),
        Record<xiGrowInfo>("xiGrowInfo", "BBiibbbbb"),
        Record<xiDiff>("xiDiff", "sbb"),
        Record<xiStandardHelpInfo>("xiStandardHelpInfo", "sps"),
        Record<xiDetailedHelpInfo>("xiDetailedHelpInfo", "PRA"),
        Record<xiSubitemHelpInfo>("xiSubitemHelpInfo", "Ts"),
        Record<xiMenuItem>("xiMenuItem", "bsbbbb"),
        Record<xiMenuItem2>("xiMenuItem2", "bsbbbbH"),
        Record<xiMenuItem3>("xiMenuItem3", "ssbbbbbH"),
        Record<xiAutotoolRegion>("xiAutotoolRegion", "Rt"),
        Record<xiVersionedVariant>("xiVersionedVariant", "Lv"),
    };
}

TEST_F(XITypesTest, RecordsAreUnnamedClustersOfTheirElementsInTheEnginesLayout) {
    for (RecordRow const& row : RecordRows()) {
        SCOPED_TRACE(row.name);
        TDR const td = row.get();
        // Views the same descriptor as a cluster. The fatal checks on emptiness and element count
        // come before the loop, which would otherwise ask for elements that are not there.
        TDRCluster const cluster(td.GetTDImpPtr(), 1);
        ASSERT_FALSE(cluster.IsEmpty());
        EXPECT_FALSE(td.HasName());
        ASSERT_EQ(cluster.GetNumElts(), static_cast<int32_t>(row.elements.size()));
        for (size_t i = 0; i < row.elements.size(); ++i) {
            TDR const elt = cluster.GetEltTD(static_cast<uint32_t>(i));
            // CmpTD gives 0 for equal descriptors, so this compares what the types are and does
            // not ask for the same object.
            EXPECT_EQ(elt.CmpTD(ExpectedElement(row.elements[i]), 0), 0) << "element " << i;
            EXPECT_EQ(cluster.GetEltOffset(static_cast<uint32_t>(i), 0), row.offsets[i]) << "element " << i;
            // Only the enumerations carry a name.
            EXPECT_EQ(elt.HasName(), row.elements[i] == 'D' || row.elements[i] == 't') << "element " << i;
        }
        EXPECT_EQ(td.DataSizeCore(0), row.size);
    }
}

struct ArrayRow {
    char const* name;
    TDR (*get)();
    TDR (*elt)();
    // The C++ size of one element, which must equal the descriptor's so that both step through the
    // array's data alike.
    int32_t eltSize;
};

template <class Elem>
ArrayRow Array(char const* name, TDR (*elt)()) {
    // The name only labels failures. The type under test is xiArrayOf<Elem>, and the element's
    // expected descriptor is passed separately so that it does not come from the array type being
    // checked.
    return {name, &xiArrayOf<Elem>::GetTDR, elt, static_cast<int32_t>(sizeof(Elem))};
}

// ArrayRow needs a plain function without arguments, which the string descriptor's constructor is
// not, hence this wrapper and the one for paths.
TDR StringTD() {
    return TDRString(nullptr, kTDUnboundedSize);
}
TDR PathTD() {
    return TDRPath(nullptr, kTDUnboundedSize);
}

TEST_F(XITypesTest, ArraysHaveOneVariableDimensionOverTheirElement) {
    ArrayRow const rows[] = {
        Array<xiString>("xiStringArray", &StringTD),
        Array<xiPathHandle>("xiPathArray", &PathTD),
        Array<xiTermType>("xiTermTypeArray", &xiTermType::GetTDR),
        Array<xiError2>("xiError2Array", &xiError2::GetTDR),
        Array<xiError3>("xiError3Array", &xiError3::GetTDR),
        Array<xiTermRef>("xiTermRefArray", &xiTermRef::GetTDR),
        Array<xiTerm>("xiTermArray", &xiTerm::GetTDR),
        Array<xiTerm2>("xiTerm2Array", &xiTerm2::GetTDR),
        Array<xiTerm3>("xiTerm3Array", &xiTerm3::GetTDR),
        Array<xiDiff>("xiDiffArray", &xiDiff::GetTDR),
        Array<xiMenuItem>("xiMenuItemArray", &xiMenuItem::GetTDR),
        Array<xiMenuItem2>("xiMenuItem2Array", &xiMenuItem2::GetTDR),
        Array<xiMenuItem3>("xiMenuItem3Array", &xiMenuItem3::GetTDR),
        Array<xiAutotoolRegion>("xiAutotoolRegionArray", &xiAutotoolRegion::GetTDR),
    };
    for (ArrayRow const& row : rows) {
        SCOPED_TRACE(row.name);
        TDR const td = row.get();
        TDRArray const array(td.GetTDImpPtr(), 1);
        ASSERT_FALSE(array.IsEmpty());
        EXPECT_FALSE(td.HasName());
        EXPECT_EQ(array.GetNumDims(), 1);
        EXPECT_EQ(array.GetEltTD().CmpTD(row.elt(), 0), 0);
        // Taken from the array's own element descriptor, not from the expected one, so a wrong
        // stride shows up here.
        EXPECT_EQ(array.GetEltTD().DataSizeCore(0), row.eltSize);
        // The datum is the handle alone.
        EXPECT_EQ(td.DataSizeCore(0), static_cast<int32_t>(sizeof(xiStringArray)));
        // td still holds the first descriptor at this point, so the second call must find it again
        // instead of making another.
        TDR const again = row.get();
        EXPECT_TRUE(again == td);
    }
}

// Reads a length-prefixed string: the first byte is the count and the text follows without a
// terminator. A count of 4 followed by "Tool" gives "Tool". Null becomes a visible word, so a
// missing name fails a comparison instead of crashing the test.
std::string Text(ConstPStr p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string("(null)");
}

struct EnumRow {
    // The C++ type's name, used only to label failures. The name the descriptor must carry is the
    // separate field below, as with xiClickType and "Click Type".
    char const* typeName;
    TDR (*get)();
    char const* name;
    // In the order of their values, counted from 0: "Up" is item 1 of the term direction.
    std::vector<char const*> items;
};

TEST_F(XITypesTest, EnumerationsAreNamedUnsigned32BitIntegersWithTheirItems) {
    EnumRow const rows[] = {
        {"xiClickType", &xiClickType::GetTDR, "Click Type", {"Operate Click", "Popup Click"}},
        {"xiTool",
         &xiTool::GetTDR,
         "Tool",
         {"Operating Tool", "Placement Tool", "Labelling Tool", "Wiring Tool", "Scroll Tool", "Breakpoint Tool",
          "Probe Tool", "Auto Tool"}},
        {"xiTermDirection",
         &xiTermDirection::GetTDR,
         "Term Direction",
         {"Auto", "Up", "Down", "Left", "Right", "Center"}},
    };
    for (EnumRow const& row : rows) {
        SCOPED_TRACE(row.typeName);
        TDR const td = row.get();
        // The enumeration form of the unsigned 32-bit integer.
        EXPECT_EQ(td.GetTypeCode(), TDRUInt32().GetTypeCode() | 0x10);
        EXPECT_EQ(td.DataSizeCore(0), static_cast<int32_t>(sizeof(uint32_t)));
        EXPECT_EQ(Text(td.GetName()), row.name);
        ASSERT_TRUE(td.HasEnum());
        // The items are reached through the numeric view of the descriptor. The checks before and
        // after are fatal because GetItem below relies on there being items, and as many as the
        // row lists.
        TDREnum const items = TDRNumeric(td.GetTDImpPtr(), 1).GetEnum();
        ASSERT_EQ(items.GetNumItems(), static_cast<int32_t>(row.items.size()));
        for (size_t i = 0; i < row.items.size(); ++i)
            EXPECT_EQ(Text(items.GetItem(static_cast<int32_t>(i))), row.items[i]) << i;
        TDR const again = row.get();
        EXPECT_TRUE(again == td);
    }
}

TEST_F(XITypesTest, TwoCallsGiveTheSameInternedDescriptorWhileTheFirstIsHeld) {
    for (RecordRow const& row : RecordRows()) {
        TDR const first = row.get();
        TDR const second = row.get();
        // Two empty descriptors could also compare equal, so emptiness is ruled out on its own.
        EXPECT_FALSE(first.IsEmpty()) << row.name;
        EXPECT_TRUE(first == second) << row.name;
    }
}

TEST_F(XITypesTest, ThreadsBuildingOneTypeGetTheSameDescriptor) {
    // Held for the whole test, so there is one descriptor that every thread has to be given.
    TDR const held = xiTerm3Array::GetTDR();
    TDR made[4];
    // Each thread writes only its own slot, so the array needs no lock, and it is read after
    // RunOnThreads has returned. Four threads of five rounds make 20 calls; a slot keeps the
    // result of its thread's last round.
    RunOnThreads(4, [&made](int i) {
        for (int round = 0; round < 5; ++round)
            made[i] = xiTerm3Array::GetTDR();
    });
    for (TDR const& td : made)
        EXPECT_TRUE(td == held);
}

TEST_F(XITypesTest, TheLastElementOfTerm3IsTheTermDirection) {
    TDRCluster const cluster(xiTerm3::GetTDR().GetTDImpPtr(), 1);
    // Fatal, because index 9 below is the last element only if there are ten, as in "ssvRbbbbbD".
    ASSERT_EQ(cluster.GetNumElts(), 10);
    TDR const last = cluster.GetEltTD(9);
    EXPECT_EQ(Text(last.GetName()), "Term Direction");
    EXPECT_EQ(TDRNumeric(last.GetTDImpPtr(), 1).GetEnum().GetNumItems(), 6);
}

// Makes a string handle: a 32-bit count, then the bytes without a terminator. "a" takes 4 + 1 = 5
// bytes. The caller owns it until it is put into a value that is disposed.
LStrHandle NewText(char const* text) {
    auto const n = static_cast<int32_t>(std::strlen(text));
    auto* const h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(sizeof(int32_t) + n)));
    (*h)->cnt = n;
    std::memcpy((*h)->str, text, static_cast<size_t>(n));
    return h;
}

// Starts from an empty path and appends one name, giving a path of a single component that the
// caller owns.
Path_t** NewPath(char const* name) {
    Path_t** const path = FEmptyPath(nullptr);
    FAppendCStrName(path, name);
    return path;
}

// An array handle of n elements after the count, zeroed.
template <class Elem>
Elem* NewElements(xiArrayOf<Elem>& array, int32_t n) {
    // The header size is asked for with the element's descriptor instead of being taken as the
    // size of the count, because where the elements start depends on their type.
    TDR const elt = xiArrayOf<Elem>::GetEltTDR();
    int32_t const header = ArrayHeaderSize(elt, 1);
    // The clearing matters: tests fill in only some fields, and disposal must find null in the
    // rest, not stray bytes. With n = 0 this is still a real handle, holding just the header.
    array.handle = DSNewHClr(static_cast<uint32_t>(header + n * elt.DataSizeCore(0)));
    *reinterpret_cast<int32_t*>(*array.handle) = n;
    // Points into the handle's own block, so it must not be used once the array has been disposed.
    return reinterpret_cast<Elem*>(*array.handle + header);
}

TEST_F(XITypesTest, DisposingFreesEveryHandlePathAndVariantAndClearsThem) {
    // Made before the first allocation, so that everything the test creates is counted and 0 at
    // the end means all of it was freed.
    LiveHandles const live;
    xiDetailedHelpInfo help{};
    // Values nested at several depths: a record holding an array of records, and below it an array
    // whose records hold another record with a path. Disposal has to go through every level.
    xiTerm* const terms = NewElements(help.terms, 2);
    terms[0].s1 = NewText("a");
    terms[0].value = new ZbVariant;
    terms[1].s2 = NewText("b");
    xiMenuItem2Array menu{};
    xiMenuItem2* const items = NewElements(menu, 1);
    items[0].text = NewText("item");
    items[0].help.s1 = NewText("help");
    items[0].help.path = NewPath("file");
    xiTermRefArray refs{};
    xiTermRef* const ref = NewElements(refs, 2);
    // The second element has a reference but no text, so a null string must not keep its reference
    // from being released.
    ref[0] = {7, NewText("t")};
    ref[1] = {9, nullptr};
    EXPECT_GT(live.Live(), 0);

    DisposeXIType(help);
    DisposeXIType(menu);
    DisposeXIType(refs);
    EXPECT_EQ(live.Live(), 0);
    EXPECT_EQ(help.terms.handle, nullptr);
    EXPECT_EQ(menu.handle, nullptr);
    EXPECT_EQ(refs.handle, nullptr);
    // Each reference is released once, in the order of the elements.
    EXPECT_EQ(ReleasedRefs(), (std::vector<uint32_t>{7, 9}));
    // Twice is harmless.
    DisposeXIType(help);
    DisposeXIType(menu);
    DisposeXIType(refs);
    // Still two: the second round found null handles and released nothing again.
    EXPECT_EQ(ReleasedRefs().size(), 2u);
}

TEST_F(XITypesTest, DisposingARecordClearsWhatItFreed) {
    LiveHandles const live;
    xiStandardHelpInfo info{NewText("one"), NewPath("p"), NewText("two")};
    xiTermType type{new ZbVariant, NewText("name")};
    xiTermRef ref{5, NewText("r")};
    DisposeXIType(info);
    DisposeXIType(type);
    DisposeXIType(ref);
    EXPECT_EQ(live.Live(), 0);
    EXPECT_EQ(info.s1, nullptr);
    EXPECT_EQ(info.path, nullptr);
    EXPECT_EQ(info.s2, nullptr);
    EXPECT_EQ(type.type, nullptr);
    EXPECT_EQ(type.name, nullptr);
    // A cleared reference is 0, and that is what keeps the second disposal from releasing 5 once
    // more.
    EXPECT_EQ(ref.ref, 0u);
    DisposeXIType(info);
    DisposeXIType(type);
    DisposeXIType(ref);
    EXPECT_EQ(ReleasedRefs(), (std::vector<uint32_t>{5}));
}

TEST_F(XITypesTest, ArraysWithoutHandleOrElementsFreeOnlyTheirHandle) {
    LiveHandles const live;
    // Two different kinds of nothing: this array has no handle at all, while the next has a handle
    // with a count of 0, which must still be freed.
    xiStringArray none{};
    DisposeXIType(none);
    EXPECT_EQ(none.handle, nullptr);
    xiStringArray empty{};
    NewElements(empty, 0);
    xiPathArray paths{};
    xiPathHandle* const elts = NewElements(paths, 2);
    // Element 0 stays null, so disposal must pass over it and still reach element 1.
    elts[1] = NewPath("x");
    // The empty array's handle, the path array's handle and the one path.
    EXPECT_EQ(live.Live(), 3);
    DisposeXIType(empty);
    DisposeXIType(paths);
    EXPECT_EQ(empty.handle, nullptr);
    EXPECT_EQ(paths.handle, nullptr);
    EXPECT_EQ(live.Live(), 0);
}

TEST_F(XITypesTest, NumbersEnumerationsAndPicturesOwnNothing) {
    LiveHandles const live;
    // Values other than 0 are used so that a disposal which wrongly cleared plain numbers would be
    // seen below.
    xiGrowInfo grow{{1, 2}, {3, 4}, 5, 6, 1, 0, 1, 0, 1};
    xiAutotoolRegion region{{1, 2, 3, 4}, {7}};
    xiLibVersion version{1, 2, 3, 4};
    DisposeXIType(grow);
    DisposeXIType(region);
    DisposeXIType(version);
    EXPECT_EQ(grow.i2, 6);
    // 7 is the last of the eight tools counted from 0, and it must survive disposal.
    EXPECT_EQ(region.tool.value, 7u);
    EXPECT_EQ(version.build, 4);
    EXPECT_EQ(live.Live(), 0);
    EXPECT_TRUE(ReleasedRefs().empty());
}

}  // namespace ZB_FILE_LOCAL
