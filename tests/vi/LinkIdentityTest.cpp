// Link identities: interning, hash, names, order, changes and the archive state.
#include "vi/LinkIdentity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "manager/format/ZBExcept.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"
#include "support/ZoneTest.h"
#include "vi/LinkIdentityInstance.h"

namespace ZB_FILE_LOCAL {

// Nothing exists at such an address. The tests use these pointers as distinct values to compare.
ZBContext* FakeContext(uintptr_t address) {
    return reinterpret_cast<ZBContext*>(address);
}

// A name list built from texts, passed where a CPStrList is taken.
struct NameList {
    explicit NameList(std::vector<std::string> const& segments) {
        for (std::string const& s : segments)
            EXPECT_EQ(list.Insert(PName(s), -1), mgNoErr);
    }
    // The reference is valid as long as this object. A temporary lasts until the constructor call
    // it is passed to has finished.
    operator CPStrList const&() const { return list; }
    CPStrList list;
};

std::vector<std::string> Segments(CPStrList const& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i)
        out.push_back(FromPStr(list.Get(i)));
    return out;
}

// A missing name gives "<null>", so it cannot be mistaken for an empty one. The length comes from
// cnt and not from a terminator.
std::string QualifiedText(LinkIdentity const& id) {
    LStr const* const s = id.GetQualifiedName();
    return s ? std::string(reinterpret_cast<char const*>(s->str), static_cast<size_t>(s->cnt)) : "<null>";
}

// The name list is a temporary that dies with the return, so the identity has to hold its own
// names. The default state leaves the archive question open until IsArchiveMember is called.
LinkIdentity Id(std::vector<std::string> const& segments, ZBContext* context = nullptr, Path_t** path = nullptr,
                int32_t state = LinkIdentity::kArchiveUnknown) {
    return LinkIdentity(NameList(segments), context, path, state);
}

using LinkIdentityTest = ZoneTest;

// Sharing is stricter than equality. Names must match in case to share an instance, while paths
// may differ in case. Operator == ignores the case of names and leaves the path out, so two equal
// identities can have different instances.
TEST_F(LinkIdentityTest, SameNamesContextAndPathShareOneInstance) {
    // The table may already hold instances from elsewhere, so the test checks differences from
    // this count.
    int32_t const before = LinkIdentity::LIInstance::Count();
    OwnedPath const path = Owned(0, {"c", "vis", "a.vi"});
    OwnedPath const samePath = Owned(0, {"C", "VIS", "a.vi"});
    {
        LinkIdentity const a = Id({"lib.lvlib", "a.vi"}, FakeContext(0x100), path.get());
        LinkIdentity const b = Id({"lib.lvlib", "a.vi"}, FakeContext(0x100), samePath.get());
        ASSERT_EQ(a.Instance(), b.Instance());
        EXPECT_EQ(a.Instance()->RefCount(), 2);
        EXPECT_EQ(LinkIdentity::LIInstance::Count(), before + 1);
        EXPECT_NE(a.GetPath(), path.get()) << "the instance keeps its own copy";

        // The hash has to ignore case because == does; otherwise two equal identities could have
        // different hashes.
        LinkIdentity const variant = Id({"LIB.lvlib", "A.VI"}, FakeContext(0x100), path.get());
        EXPECT_NE(variant.Instance(), a.Instance());
        EXPECT_EQ(variant.GetHash(), a.GetHash());
        EXPECT_TRUE(variant == a);
        EXPECT_EQ(LinkIdentity::LIInstance::Count(), before + 2);

        struct Case {
            char const* what;
            LinkIdentity other;
        } const others[] = {
            {"other context", Id({"lib.lvlib", "a.vi"}, FakeContext(0x200), path.get())},
            {"no path", Id({"lib.lvlib", "a.vi"}, FakeContext(0x100))},
            {"fewer names", Id({"a.vi"}, FakeContext(0x100), path.get())},
        };
        for (Case const& c : others)
            EXPECT_NE(c.other.Instance(), a.Instance()) << c.what;
        // The indexes follow the table above: 1 has no path and 0 has another context.
        EXPECT_TRUE(others[1].other == a) << "the path is not compared";
        EXPECT_FALSE(others[0].other == a);
    }
    EXPECT_EQ(LinkIdentity::LIInstance::Count(), before) << "the last release removes the instance";
}

TEST_F(LinkIdentityTest, CopiesMovesAndAssignmentsCountTheirShare) {
    LinkIdentity a = Id({"x.vi"});
    // The plain pointer adds no share. It stays valid to the end because a holds the instance
    // throughout.
    LinkIdentity::LIInstance const* const instance = a.Instance();
    {
        LinkIdentity b(a);
        LinkIdentity c;
        c = b;
        // Assigning to itself must neither drop the share nor add one. The three shares are a, b
        // and c.
        c = c;
        EXPECT_EQ(instance->RefCount(), 3);
        // The move hands the share of c to d, so the count stays at 3. Giving d another identity
        // then releases one, and the end of the block releases that of b.
        LinkIdentity d(std::move(c));
        EXPECT_TRUE(c.IsEmpty());
        EXPECT_EQ(instance->RefCount(), 3);
        d = Id({"y.vi"});
        EXPECT_EQ(instance->RefCount(), 2);
    }
    EXPECT_EQ(instance->RefCount(), 1);
}

// Each step multiplies by 16 and adds the upper-cased character, and the buckets match the
// remainder by 751. For "ab" that is 0x452 or 1106, and 1106 - 751 = 355. Upper-casing first is
// what puts "a" and "A" in one bucket.
TEST_F(LinkIdentityTest, BucketIsTheElfHashOfTheUpperCasedLastSegment) {
    struct Case {
        std::string name;
        int32_t bucket;
    } const cases[] = {
        {"", 0},
        {"a", 65},          // 'A'
        {"A", 65},
        {"ab", 355},        // 0x41 * 16 + 0x42 = 0x452
        {"a.vi", 93},       // 0x443A9
        {"Main.vi", 414},   // 0x15E13F9
        {"abcdefgh", 732},  // 0x6789EE8, the top bits folded back in
    };
    for (Case const& c : cases) {
        EXPECT_EQ(LinkIdentity::LIInstance::HashOf(PName(c.name)), c.bucket) << c.name;
        // The outer segment does not change the bucket, since the last segment alone is hashed.
        EXPECT_EQ(Id({"outer", c.name}).GetHash(), c.bucket) << c.name;
    }
    EXPECT_EQ(LinkIdentity::LIInstance::HashOf(nullptr), 0);
    EXPECT_EQ(Id({}).GetHash(), 0) << "no segment at all";
}

// An empty identity has no instance to ask, yet GetName still returns a list that can be counted.
// The name, context and path pointers are null.
TEST_F(LinkIdentityTest, AccessorsOfEmptyAndFullIdentities) {
    LinkIdentity const empty;
    EXPECT_EQ(empty.GetName().Count(), 0);
    EXPECT_EQ(empty.GetQualifiedName(), nullptr);
    EXPECT_EQ(empty.GetQualifiedPName(), nullptr);
    EXPECT_EQ(empty.GetSimpleName(), nullptr);
    EXPECT_EQ(empty.GetContext(), nullptr);
    EXPECT_EQ(empty.GetPath(), nullptr);
    EXPECT_EQ(empty.GetHash(), 0);
    EXPECT_FALSE(empty.IsArchiveMember());
    EXPECT_TRUE(empty.IsPathEmpty());

    OwnedPath const path = Owned(0, {"c", "x.vi"});
    LinkIdentity const id = Id({"lib.lvlib", "x.vi"}, FakeContext(0x10), path.get());
    EXPECT_EQ(QualifiedText(id), "lib.lvlib:x.vi");
    // Empty segments keep their colons, so the number of segments stays visible in the text.
    EXPECT_EQ(QualifiedText(Id({"", "", "x"})), "::x");
    EXPECT_EQ(FromPStr(id.GetQualifiedPName()), "lib.lvlib:x.vi");
    EXPECT_EQ(FromPStr(id.GetSimpleName()), "x.vi");
    EXPECT_EQ(id.GetContext(), FakeContext(0x10));
    EXPECT_EQ(Names(id.GetPath()), (std::vector<std::string>{"c", "x.vi"}));
    EXPECT_FALSE(id.IsPathEmpty());
    // A path without components counts as empty, just as a null path does.
    OwnedPath const none = Owned(0, {});
    EXPECT_TRUE(Id({"a"}, nullptr, none.get()).IsPathEmpty());
}

// These constructors make one segment whatever they are given. A null name, a null path and a path
// without components give an empty segment, not an empty list.
TEST_F(LinkIdentityTest, OneSegmentConstructors) {
    OwnedPath const path = Owned(0, {"c", "dir", "file.vi"});
    OwnedPath const none = Owned(0, {});
    struct Case {
        char const* what;
        LinkIdentity id;
        std::vector<std::string> names;
    } const cases[] = {
        {"Pascal name", LinkIdentity(PName("v.vi"), nullptr, nullptr, 2), {"v.vi"}},
        {"null name", LinkIdentity(static_cast<unsigned char const*>(nullptr), nullptr, nullptr, 2), {""}},
        {"path", LinkIdentity(path.get(), nullptr, 2), {"file.vi"}},
        {"null path", LinkIdentity(static_cast<Path_t**>(nullptr), nullptr, 2), {""}},
        {"path without components", LinkIdentity(none.get(), nullptr, 2), {""}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Segments(c.id.GetName()), c.names) << c.what;
}

// The joined text has 200 + 1 + 99 = 300 characters. The Pascal form keeps the last 254, so the
// first 46 are cut, and the end with the simple name survives. Length byte, 254 characters and the
// NUL fill 256 bytes.
TEST_F(LinkIdentityTest, LongQualifiedNameKeepsAllButThePascalFormKeepsTheTail) {
    std::string const outer(200, 'o');
    std::string const inner(99, 'i');
    LinkIdentity const id = Id({outer, inner});
    std::string const joined = outer + ":" + inner;
    ASSERT_EQ(joined.size(), 300u);
    EXPECT_EQ(QualifiedText(id), joined);
    unsigned char const* const p = id.GetQualifiedPName();
    ASSERT_EQ(p[0], 254);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(p + 1), 254), joined.substr(46));
    EXPECT_EQ(p[255], 0) << "a NUL follows inside the buffer";

    std::string const exact(254, 'e');
    EXPECT_EQ(FromPStr(Id({exact}).GetQualifiedPName()), exact);
    // At 255 characters one is lost, while the 254 of the line before still fit whole.
    EXPECT_EQ(FromPStr(Id({std::string(255, 'f')}).GetQualifiedPName()), std::string(254, 'f'));
}

TEST_F(LinkIdentityTest, QualifiedNameHandleJoinsTheSegments) {
    struct Case {
        std::vector<std::string> names;
        std::string text;
    } const cases[] = {{{}, ""}, {{"a"}, "a"}, {{"a", "", "b"}, "a::b"}, {{"", "x"}, ":x"}};
    for (Case const& c : cases) {
        // The caller owns the block and frees it with DSDisposePtr. An empty list still gives a
        // block, with length 0.
        UPtr const block = LinkIdentity::GetQualifiedNameHandle(NameList(c.names));
        ASSERT_NE(block, nullptr);
        int32_t length = 0;
        // The block starts with a 4-byte length in host order. Copying it out makes no demand on
        // the alignment of the block.
        std::memcpy(&length, block, sizeof length);
        EXPECT_EQ(std::string(reinterpret_cast<char const*>(block) + sizeof length, size_t(length)), c.text);
        DSDisposePtr(block);
    }
}

// Compare gives -1 in both directions when one side is empty, so it cannot serve as an order
// there. Operator < has to treat empty identities by itself: they come before named ones and are
// equivalent to each other. An empty identity is not even equal to itself.
TEST_F(LinkIdentityTest, EmptyIdentityEqualsNothingAndSortsFirst) {
    LinkIdentity const empty;
    LinkIdentity const other;
    LinkIdentity const named = Id({"a"});
    EXPECT_FALSE(empty == other);
    EXPECT_FALSE(empty == empty);
    EXPECT_FALSE(empty == named);
    EXPECT_TRUE(empty != named);
    EXPECT_EQ(empty.Compare(named), -1);
    EXPECT_EQ(named.Compare(empty), -1);
    EXPECT_EQ(empty.CompareWithPath(named), -1);
    EXPECT_EQ(named.CompareSimpleName(empty), -1);
    EXPECT_FALSE(named.MatchSimpleNameAndPath(empty));

    EXPECT_TRUE(empty < named);
    EXPECT_FALSE(named < empty);
    EXPECT_FALSE(empty < other);
    std::set<LinkIdentity> set{named, empty, Id({"b"}), other};
    // Four identities go in and three remain, because the two empty ones are equivalent under
    // operator <.
    ASSERT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.begin()->IsEmpty());
}

TEST_F(LinkIdentityTest, SetOrderHoldsForContextsFarApart) {
    // Contexts whose addresses differ by more than 2^31: a difference of
    // addresses cut to 32 bits would order them inconsistently.
    std::vector<uintptr_t> addresses = {0x1000, 0x80001000u, 0x7FFFF000u, 0xFFFFF000u};
    if (sizeof(uintptr_t) > 4)
        addresses.push_back(uintptr_t(0x1000) << (8 * sizeof(uintptr_t) - 8));
    std::vector<LinkIdentity> ids;
    for (uintptr_t a : addresses)
        for (char const* name : {"a.vi", "b.vi"})
            ids.push_back(Id({name}, FakeContext(a)));
    // The loops check what std::set needs from its order: swapped operands give the opposite sign,
    // zero agrees with ==, and x < y with y < z gives x < z.
    for (LinkIdentity const& x : ids)
        for (LinkIdentity const& y : ids) {
            int32_t const xy = x.Compare(y);
            int32_t const yx = y.Compare(x);
            EXPECT_EQ(xy < 0, yx > 0);
            EXPECT_EQ(xy == 0, x == y);
            for (LinkIdentity const& z : ids)
                if (x < y && y < z) {
                    EXPECT_TRUE(x < z);
                }
        }
    std::set<LinkIdentity> set(ids.begin(), ids.end());
    EXPECT_EQ(set.size(), ids.size());
    for (LinkIdentity const& id : ids)
        EXPECT_EQ(set.count(id), 1u);
    // The key is spelled in the other case and still finds its entry, so the order agrees with ==
    // on case.
    EXPECT_EQ(set.count(Id({"A.VI"}, FakeContext(addresses[1]))), 1u) << "ordered ignoring case";
}

// Each identity differs from a in one respect, which shows what each comparison looks at. Compare
// uses all names and the context, the WithPath and AndPath forms add the path, and the SimpleName
// forms skip the outer names.
TEST_F(LinkIdentityTest, ComparisonsByNamesContextAndPath) {
    OwnedPath const p1 = Owned(0, {"c", "one", "x.vi"});
    OwnedPath const p1Case = Owned(0, {"C", "ONE", "x.vi"});
    OwnedPath const p2 = Owned(0, {"c", "two", "x.vi"});
    ZBContext* const ctx = FakeContext(0x40);
    LinkIdentity const a = Id({"lib", "x.vi"}, ctx, p1.get());
    LinkIdentity const sameCase = Id({"LIB", "X.vi"}, ctx, p1Case.get());
    LinkIdentity const otherPath = Id({"lib", "x.vi"}, ctx, p2.get());
    LinkIdentity const otherOuter = Id({"zzz", "x.vi"}, ctx, p1.get());
    LinkIdentity const otherContext = Id({"lib", "x.vi"}, FakeContext(0x80), p1.get());

    EXPECT_EQ(a.Compare(sameCase), 0);
    EXPECT_EQ(a.CompareWithPath(sameCase), 0) << "names and paths ignoring case";
    EXPECT_EQ(a.Compare(otherPath), 0);
    EXPECT_LT(a.CompareWithPath(otherPath), 0);
    EXPECT_LT(a.Compare(otherOuter), 0);
    EXPECT_EQ(a.CompareSimpleName(otherOuter), 0);
    EXPECT_EQ(a.CompareSimpleNameAndPath(otherOuter), 0);
    EXPECT_LT(a.CompareSimpleNameAndPath(otherPath), 0);
    EXPECT_LT(a.Compare(otherContext), 0);
    EXPECT_GT(otherContext.Compare(a), 0);
    // When the shared segments are equal, the list with fewer of them comes first.
    EXPECT_LT(Id({"a"}).Compare(Id({"a", "b"})), 0) << "then by count";

    // The simple name and the path decide here; outer names and context may differ.
    EXPECT_TRUE(a.MatchSimpleNameAndPath(otherOuter));
    EXPECT_TRUE(a.MatchSimpleNameAndPath(otherContext));
    EXPECT_FALSE(a.MatchSimpleNameAndPath(otherPath));
    EXPECT_TRUE(a.IsSameFileInOtherContext(otherContext));
    // This check takes the outer names into account, unlike MatchSimpleNameAndPath above.
    EXPECT_FALSE(a.IsSameFileInOtherContext(otherOuter));
    EXPECT_FALSE(a.IsSameFileInOtherContext(LinkIdentity()));
}

TEST_F(LinkIdentityTest, SortedListSearches) {
    ZBContext* const ctx = FakeContext(0x40);
    OwnedPath const pa = Owned(0, {"c", "a.ctl"});
    OwnedPath const pb = Owned(0, {"c", "b.ctl"});
    LinkIdentity const a = Id({"a.ctl"}, ctx, pa.get());
    LinkIdentity const b = Id({"b.ctl"}, ctx, pb.get());
    // The list holds pointers, so a and b must outlive it. They go in by ascending order of name
    // and of file name, as both searches need a sorted list.
    GenericList<LinkIdentity const*> list;
    list.Insert(&a, GenericList<LinkIdentity const*>::kEnd);
    list.Insert(&b, GenericList<LinkIdentity const*>::kEnd);
    // A hit gives the index and a miss a negative number. The key has no path, so the name and
    // context are enough.
    EXPECT_EQ(IdentSearchByName(list, Id({"B.CTL"}, ctx)), 1);
    EXPECT_LT(IdentSearchByName(list, Id({"c.ctl"}, ctx)), 0);

    OwnedPath const other = Owned(0, {"d", "B.XCTL"});
    // The name "q" of the key plays no part, as the file name is taken from its path. "B.XCTL" has
    // 6 characters and "b.ctl" has 5, and unequal lengths never match.
    EXPECT_LT(IdentSearchByFileName(list, Id({"q"}, ctx, other.get())), 0) << "a name of another length";
    OwnedPath const sameStem = Owned(0, {"d", "B.VIS"});
    EXPECT_EQ(IdentSearchByFileName(list, Id({"q"}, ctx, sameStem.get())), 1) << "the extension is left out";

    // The comparison functions take pointers to list elements. The elements are pointers
    // themselves, hence the extra level.
    LinkIdentity const* const key = &a;
    LinkIdentity const elsewhere = Id({"a.ctl"}, FakeContext(0x50), pa.get());
    LinkIdentity const* const far = &elsewhere;
    // Name and path are the same on both sides, so the lower context address alone gives -1.
    EXPECT_EQ(IdentCompareNameForSearchEx(&key, &far, nullptr), -1);
    EXPECT_EQ(IdentCompareNameForCtlSearchEx(&key, &far, nullptr), -1);

    struct Case {
        std::string x, y;
        bool equal;
    } const names[] = {
        {"abc.vi", "ABC.ctl", false},  // lengths differ
        {"abc.vi", "ABC.vx", true},
        {"ab", "cd", false},           // too short to leave anything out
        {"ab", "AB", true},
        {"x", "xy", false},
    };
    for (Case const& c : names) {
        OwnedPath const px = Owned(0, {c.x});
        OwnedPath const py = Owned(0, {c.y});
        LinkIdentity const ix = Id({"n"}, ctx, px.get());
        LinkIdentity const iy = Id({"n"}, ctx, py.get());
        LinkIdentity const* kx = &ix;
        LinkIdentity const* ky = &iy;
        EXPECT_EQ(IdentCompareNameForCtlSearchEx(&kx, &ky, nullptr) == 0, c.equal) << c.x << " " << c.y;
    }
}

// A change never touches the shared instance. It moves this identity to an instance with the new
// values, and the copy taken before keeps the old one.
TEST_F(LinkIdentityTest, ChangesMakeOtherInstances) {
    OwnedPath const path = Owned(0, {"c", "old", "a.vi"});
    OwnedPath const moved = Owned(0, {"c", "new", "b.vi"});
    LinkIdentity id = Id({"lib", "a.vi"}, FakeContext(0x10), path.get(), LinkIdentity::kNotArchiveMember);
    LinkIdentity const before = id;

    ASSERT_EQ(id.SetContext(FakeContext(0x20)), mgNoErr);
    EXPECT_EQ(id.GetContext(), FakeContext(0x20));
    EXPECT_EQ(Segments(id.GetName()), (std::vector<std::string>{"lib", "a.vi"}));
    EXPECT_EQ(Segments(before.GetName()), (std::vector<std::string>{"lib", "a.vi"}));
    EXPECT_EQ(before.GetContext(), FakeContext(0x10)) << "copies keep the old instance";

    ASSERT_EQ(id.SetName(NameList({"other", "c.vi"})), mgNoErr);
    EXPECT_EQ(QualifiedText(id), "other:c.vi");
    EXPECT_EQ(FPathCmp(id.GetPath(), path.get()), 0);

    // The second argument says whether the name follows the path. With 0 the name stays
    // "other:c.vi"; with 1 the last segment becomes "b.vi" and the outer one is kept.
    ASSERT_EQ(id.SetPath(moved.get(), 0, 2), mgNoErr);
    EXPECT_EQ(QualifiedText(id), "other:c.vi");
    ASSERT_EQ(id.SetPath(moved.get(), 1, 2), mgNoErr);
    EXPECT_EQ(QualifiedText(id), "other:b.vi") << "renamed after the path";
    EXPECT_EQ(Names(id.GetPath()), (std::vector<std::string>{"c", "new", "b.vi"}));

    LinkIdentity empty;
    // An empty identity has nothing to change, so the setters refuse with mgArgErr and leave it
    // empty.
    EXPECT_EQ(empty.SetName(NameList({"x"})), mgArgErr);
    EXPECT_EQ(empty.SetContext(nullptr), mgArgErr);
    EXPECT_EQ(empty.SetPath(moved.get(), 1, 2), mgArgErr);
    EXPECT_TRUE(empty.IsEmpty());

    LinkIdentity const other(before, NameList({"z.vi"}));
    EXPECT_EQ(other.GetContext(), FakeContext(0x10));
    EXPECT_EQ(Segments(other.GetName()), std::vector<std::string>{"z.vi"});
    // The constructors that derive from another identity give an empty one when the source is
    // empty.
    EXPECT_TRUE(LinkIdentity(LinkIdentity(), FakeContext(0x10)).IsEmpty());
    EXPECT_TRUE(LinkIdentity(LinkIdentity(), moved.get(), 2).IsEmpty());
    EXPECT_EQ(LinkIdentity(before, moved.get(), 2).GetContext(), FakeContext(0x10));
}

// At least one segment has to remain. Removing 2 of 3 leaves "c" when taken from the front and "a"
// when taken from the end. Removing 2 of 2 is refused, and the names stay as they were.
TEST_F(LinkIdentityTest, RemoveNameSegments) {
    struct Case {
        std::vector<std::string> names;
        int32_t n, fromFront;
        MgErr err;
        std::vector<std::string> left;
    } const cases[] = {
        {{"a", "b", "c"}, 2, 1, mgNoErr, {"c"}},
        {{"a", "b", "c"}, 2, 0, mgNoErr, {"a"}},
        {{"a", "b", "c"}, 0, 0, mgNoErr, {"a", "b", "c"}},
        {{"a", "b"}, 2, 1, mgArgErr, {"a", "b"}},
        {{"a", "b"}, 3, 0, mgArgErr, {"a", "b"}},
    };
    for (Case const& c : cases) {
        // Made anew for each case, so a report from a refused case cannot count for the next one.
        CapturedReports reports;
        LinkIdentity id = Id(c.names);
        EXPECT_EQ(id.RemoveNameSegments(c.n, c.fromFront), c.err);
        EXPECT_EQ(Segments(id.GetName()), c.left);
        EXPECT_EQ(reports.contains("too few name segments"), c.err != mgNoErr);
        if (c.err) {
            EXPECT_EQ(reports.last().level, kDWarnInternal);
        }
    }
}

TEST_F(LinkIdentityTest, FailedInstanceNeverEntersTheTable) {
    int32_t const before = LinkIdentity::LIInstance::Count();
    // The list is built before the failure is armed, so the failing allocation falls inside the
    // constructor and not here.
    NameList const names({"lib", "unique-failure.vi"});
    MemInjectAllocFailures(1);
    MgErr thrown = mgNoErr;
    try {
        LinkIdentity const id(names, nullptr, nullptr, 2);
    } catch (ZBExcept const& e) {
        thrown = e.err();
    }
    // Placed after the handler, so allocations work again whether the constructor threw or not.
    MemInjectAllocFailures(0);
    EXPECT_EQ(thrown, mFullErr);
    EXPECT_EQ(LinkIdentity::LIInstance::Count(), before);

    // A one-segment list that cannot be made leaves the identity empty.
    MemInjectAllocFailures(1);
    LinkIdentity const unnamed(PName("unique-failure.vi"), nullptr, nullptr, 2);
    MemInjectAllocFailures(0);
    EXPECT_TRUE(unnamed.IsEmpty());
    EXPECT_EQ(LinkIdentity::LIInstance::Count(), before);
    // The same names can be made once memory is back, so the failed attempt left nothing behind
    // that blocks them.
    EXPECT_FALSE(LinkIdentity(names, nullptr, nullptr, 2).IsEmpty());
}

// The first call of IsArchiveMember looks at the disk and stores the answer in the shared
// instance. Here tools.llb is a file, so a path through it leads into an archive, while plain is a
// directory.
TEST_F(LinkIdentityTest, ArchiveStateIsDeterminedOnceAndTheFirstDefiniteStateSticks) {
    HostRootSandbox box;
    std::filesystem::create_directories(box.Host("/c/vis/plain"));
    std::ofstream(box.Host("/c/vis/tools.llb"), std::ios::binary) << "archive";
    OwnedPath const member = Owned(0, {"c", "vis", "tools.llb", "a.vi"});
    OwnedPath const plain = Owned(0, {"c", "vis", "plain", "a.vi"});
    OwnedPath const relative = Owned(1, {"tools.llb", "a.vi"});

    LinkIdentity const inArchive = Id({"a.vi"}, nullptr, member.get());
    EXPECT_EQ(inArchive.Instance()->ArchiveState(), LinkIdentity::kArchiveUnknown);
    EXPECT_TRUE(inArchive.IsArchiveMember());
    EXPECT_EQ(inArchive.Instance()->ArchiveState(), LinkIdentity::kArchiveMember);
    // The same names, context and path lead to the existing instance, which already has a definite
    // state, so the state passed here is ignored.
    LinkIdentity const later = Id({"a.vi"}, nullptr, member.get(), LinkIdentity::kNotArchiveMember);
    EXPECT_EQ(later.Instance(), inArchive.Instance());
    EXPECT_TRUE(later.IsArchiveMember()) << "state 1 does not replace state 0";

    LinkIdentity const inFolder = Id({"a.vi"}, nullptr, plain.get());
    EXPECT_FALSE(inFolder.IsArchiveMember());
    EXPECT_EQ(inFolder.Instance()->ArchiveState(), LinkIdentity::kNotArchiveMember);

    // A relative path names no place on disk to look at. The answer is false, but it is not stored
    // as definite.
    LinkIdentity const rel = Id({"a.vi"}, nullptr, relative.get());
    EXPECT_FALSE(rel.IsArchiveMember());
    EXPECT_EQ(rel.Instance()->ArchiveState(), LinkIdentity::kArchiveUnknown) << "relative paths stay unknown";
    EXPECT_FALSE(Id({"a.vi"}).IsArchiveMember());

    // The name must differ from "a.vi", since inFolder still holds the instance for that name and
    // path with the opposite state. The folder is a plain one, so true can only come from the
    // given state.
    LinkIdentity const known = Id({"b.vi"}, nullptr, plain.get(), LinkIdentity::kArchiveMember);
    EXPECT_TRUE(known.IsArchiveMember()) << "a given state is not asked again";
}

TEST_F(LinkIdentityTest, DebugFormAndLeakReport) {
    CapturedReports reports;
    // Held to the end of the test, so UnInit finds an identity still in use and reports it by
    // name.
    LinkIdentity const held = Id({"lib", "held.vi"});
    DebugStream("test", 1, "", kDPrintf) << held << " " << LinkIdentity();
    EXPECT_EQ(reports.last().text, "[LinkIdentity \"lib:held.vi\" [ NULL Context] [LinkIdentity \"\" [ NULL Context]");
    reports.clear();

    // The shared empty link identity differs from a default LinkIdentity: it has an instance with
    // one empty segment. That is why the leak report can list it with an empty name.
    LinkIdentity const& shared = LinkIdentity::GetEmptyLinkIdentity();
    EXPECT_EQ(&shared, &LinkIdentity::GetEmptyLinkIdentity());
    EXPECT_EQ(Segments(shared.GetName()), std::vector<std::string>{""});
    EXPECT_EQ(shared.GetContext(), nullptr);
    // UnInit reports what remains before it drops the shared empty identity, so that one appears
    // in this report but not in the next. The reference shared must not be used after this call.
    LinkIdentity::UnInit();
    EXPECT_TRUE(reports.contains("Identity remaining: \"lib:held.vi\""));
    EXPECT_TRUE(reports.contains("Identity remaining: \"\""));
    for (CapturedReport const& r : reports.all())
        EXPECT_EQ(r.level, kDPrintf);

    // Cleared so that the check below sees the reports of the second UnInit alone.
    reports.clear();
    LinkIdentity::UnInit();
    EXPECT_FALSE(reports.contains("Identity remaining: \"\"")) << "the empty link identity is gone";
}

}  // namespace ZB_FILE_LOCAL
