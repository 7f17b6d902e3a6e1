// Sizes of object-id blocks by kind, bounded by the bytes there, and the
// session look-up of generic refnums, which finds no session yet.
#include "objmgr/objectids/ObjectIds.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "objmgr/sessions/GenericSessions.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

// The end pointer is the limit for reading, so a block cut short in a test really ends there.
int32_t SizeOf(Bytes const& b, int32_t version = 0) {
    return RIDoFlatSize(b.data(), version, b.data() + b.size());
}

// The sizes include the two-byte kind word. A class name "ab" takes a length byte and two letters,
// padded to four, so its block is 2 + 4 = 6.
TEST(ObjectIdsTest, BlocksAreSizedByKindWithinTheirBytes) {
    struct Case {
        char const* what;
        Bytes block;
        int32_t version;
        int32_t size;
    } const cases[] = {
        {"basic kind: the kind word alone", {0, 4, 0}, 0, 2},
        {"I/O kind: a padded class name", {0, 11, 2, 'a', 'b', 0}, 0, 6},
        {"IVI in the current form", {0, 15, 4, 2, 'a', 'b', 0, 0}, 0, 8},
        {"event registration: the sized body", {0, 23, 0, 4, 0, 0, 9}, 0, 6},
        {"FIFO without a type: a placeholder", {0, 33, 0, 0}, 0, 4},
        {"I/O-name driver: two padded strings", {0x07, 0xD0, 1, 'k', 0, 0}, 0, 6},
        {"old VISA: a class name", {0, 6, 3, 'a', 'b', 'c'}, 0x08002125, 6},
        {"Sharewire: nothing", {0, 13}, 0, 2},
        {"variant value reference: nothing", {0, 32}, 0, 2},
        {"queue: the sized body", {0, 18, 0, 4, 0, 4, 0, 3}, 0, 6},
        {"user-defined: two padded strings", {0, 20, 1, 'k', 2, 'c', 'l', 0}, 0, 8},
        {".NET without names", {0, 24, 0, 0}, 0, 4},
        {".NET with names", {0, 24, 0, 0x10, 1, 'a', 1, 'b'}, 0, 8},
        {"object reference", {0, 8, 0, 1, 0, 0}, 0, 6},
        {"object reference with a strict type", {0, 8, 0, 1, 0, 1, 0, 4, 0, 3}, 0, 10},
        {"object reference with class names", {0, 8, 0, 1, 0, 2, 0, 0, 0, 1, 1, 'x'}, 0, 12},
        {"old object reference", {0, 8, 0, 1, 0, 4, 0, 3}, 0x08002126, 8},
        {"old object reference without a type", {0, 8, 0, 1, 0, 0}, 0x08002000, 6},
        {"no room for the kind", {0}, 0, -1},
        {"a length past the end", {0, 11, 5, 'a'}, 0, -1},
        {"a contained type past the end is none", {0, 18, 0, 9, 0, 4}, 0, 2},
        {"class names past the end", {0, 8, 0, 1, 0, 2, 0, 0, 0, 9, 1}, 0, -1},
    };
    // The version decides whether a flags word is expected. A strict int32 type gives 2 + 2 + 2 +
    // 4 = 10 bytes in the current form and 2 + 2 + 4 = 8 in the old one. A body that doesn't fit
    // gives -1, but a contained type that doesn't fit counts as absent and leaves the kind word,
    // 2.
    for (Case const& c : cases)
        EXPECT_EQ(SizeOf(c.block, c.version), c.size) << c.what;
    // No bytes at all is the same failure as a block too short for its kind.
    EXPECT_EQ(RIDoFlatSize(nullptr, 0, nullptr), -1);
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (Bytes const& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// High byte first; bits above the low sixteen are dropped.
Bytes Word(uint32_t v) {
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

TEST(ObjectIdsTest, BodiesByKindAsTheEdgeCasesGiveThem) {
    // Three words and four bytes: ten in all.
    Bytes const strict = Cat({Word(10), Word(0), Word(0x03), Bytes(4, 0)});
    Bytes const names = Cat({Bytes{0, 0, 0, 2}, Bytes{4, 0, 0, 0, 1}, Bytes{3, 'a', 'b', 'c'}});
    // The odd length matters: the row for strict type and class names counts 2 + 2 + 10 + 13 and
    // one padding byte to reach 28.
    ASSERT_EQ(names.size(), 13u);
    struct Case {
        char const* what;
        Bytes block;
        int32_t version;
        int32_t body;
    } const cases[] = {
        {"object reference with flags 0", Cat({Word(8), Word(1), Word(0)}), 0, 4},
        {"object reference with a strict type and class names", Cat({Word(8), Word(1), Word(3), strict, names, {0}}), 0,
         28},
        {"user-defined kind and class names padded", Cat({Word(20), Bytes{3, 'a', 'b', 'c', 2, 'x', 'y', 0}}), 0, 8},
        {".NET without names", Cat({Word(24), Word(0x0100)}), 0, 2},
        {".NET with names", Cat({Word(24), Word(0x0110), Bytes{1, 'a', 1, 'b'}}), 0, 6},
        {"Sharewire", Word(13), 0, 0},
        {"value reference", Word(32), 0, 0},
        {"notifier: the contained type's size", Cat({Word(17), Word(6), Word(0), Word(0x03)}), 0, 6},
    };
    for (Case const& c : cases) {
        auto const avail = static_cast<uint32_t>(c.block.size());
        // RIDoBodySize takes a byte count where RIDoFlatSize takes an end pointer, and leaves out
        // the kind word. That is why the next check adds 2.
        EXPECT_EQ(RIDoBodySize(c.block.data(), avail, c.version), c.body) << c.what;
        EXPECT_EQ(SizeOf(c.block, c.version), c.body + 2) << c.what;
    }
}

// In these rows a report comes when a bit of 0x00F0 is set and both bits of 0x0300 are clear:
// 0x0083 is reported through its 0x0080, while 0x0310 and 0x0003 are not.
TEST(ObjectIdsTest, DotNetNamesWithoutAClassBitAreReported) {
    Bytes const names = {1, 'a', 1, 'b'};
    struct Case {
        uint32_t flags;
        bool reported;
    } const cases[] = {
        {0x0010, true}, {0x00F0, true}, {0x0083, true}, {0x0110, false}, {0x0210, false},
        {0x0310, false}, {0x0000, false}, {0x0003, false}, {0x0100, false},
    };
    for (Case const& c : cases) {
        Bytes const block = Cat({Word(24), Word(c.flags), names});
        auto const avail = static_cast<uint32_t>(block.size());
        // Made anew for each row, so the count starts from zero.
        CapturedReports reports;
        SizeOf(block);
        RIDoBodySize(block.data(), avail, 0);
        // Two reports, one from each of the sizing calls above.
        ASSERT_EQ(reports.count(), c.reported ? 2u : 0u) << std::hex << c.flags;
        for (CapturedReport const& r : reports.all()) {
            EXPECT_EQ(r.text, "Error") << std::hex << c.flags;
            EXPECT_EQ(r.level, kDWarnInternal) << std::hex << c.flags;
        }
    }
    // The block is sized all the same.
    EXPECT_EQ(SizeOf(Cat({Word(24), Word(0x0010), names})), 8);
}

TEST(ObjectIdsTest, AccessorsStayInsideTheBlock) {
    CapturedReports reports;
    // Kind 8, class 2, flags 1, then a four-byte type at offset 6: ten bytes.
    Bytes ref = Cat({Word(8), Word(2), Word(1), Word(4), Word(3)});
    auto const n = static_cast<uint32_t>(ref.size());
    // The old form has no flags word, so its container part starts right after the class at 4; in
    // the current form it starts at 6.
    EXPECT_EQ(RIDoContainerPart(ref.data(), n, 0x08002126), ref.data() + 4);
    EXPECT_EQ(RIDoContainerPart(ref.data(), n, 0), ref.data() + 6);
    EXPECT_EQ(RIDoZBObjStrictType(ref.data(), n), ref.data() + 6);
    // Seven bytes include the flags but just one byte of the type, so the flag alone must not
    // yield a pointer.
    EXPECT_EQ(RIDoZBObjStrictType(ref.data(), 7), nullptr) << "a strict type past the block";
    EXPECT_EQ(RIDoZBObjClassID(ref.data(), n), 2);
    // This changes ref itself. The checks that follow depend on it: with flags 0 there is neither
    // a container part nor a class name.
    RIDoSetZBObjFlags(ref.data(), n, 0);
    EXPECT_EQ(RIDoContainerPart(ref.data(), n, 0), nullptr);
    EXPECT_EQ(RIDoZBClassName(ref.data(), n), nullptr);
    EXPECT_TRUE(reports.contains("Called RIDoZBClassName on a non-external class"));

    Bytes queue = Word(18);
    // The block ends after the kind word, so reading a flags word at offset 4 would run past it.
    EXPECT_EQ(RIDoZBObjFlags(queue.data(), 2), 0u) << "another kind reads nothing past the block";
    EXPECT_TRUE(reports.contains("Not a ZBObjRefnumKind"));
    RIDoSetZBObjClassId(queue.data(), 2, 7);
    // The setter reports the wrong kind and leaves the bytes as they were.
    EXPECT_EQ(queue, Word(18));
    EXPECT_TRUE(reports.contains("Not an ZBObjRefnumKind"));
    Bytes visa = {0, 14, 3, 'a', 'b', 'c'};
    // A kind without a container is reported, yet the start of the body is still returned, not
    // null.
    EXPECT_EQ(RIDoContainerPart(visa.data(), 6, 0), visa.data() + 2);
    EXPECT_TRUE(reports.contains("Not a container OIMd"));
    EXPECT_EQ(RIDoClassLen(ref.data(), n), 0);
    EXPECT_TRUE(reports.contains("Cannot Use RIDoClassLen here"));
    EXPECT_EQ(RIDoClassLen(visa.data(), 6), 3);
    // A stated size of 2 leaves out the length byte at offset 2, so the 9 is not stored although
    // the array is longer.
    RIDoSetClassLen(visa.data(), 2, 9);
    EXPECT_EQ(visa[2], 3) << "no byte there to write";
    EXPECT_EQ(RIDoPStrClassName(queue.data(), 2), nullptr);
    EXPECT_TRUE(reports.contains("Should be used only with a PStr RIDO Class"));
    // The pointer is to the first letter, one past the length byte at offset 2.
    EXPECT_EQ(RIDoPStrClassName(visa.data(), 6), visa.data() + 3);

    Bytes ud = Cat({Word(20), Bytes{3, 'a', 'b', 'c', 2, 'x', 'y', 0}});
    // The first string is 1 + 3 = 4 bytes and needs no padding. The second is 1 + 2 = 3, padded to
    // 4, and starts at 2 + 4 = 6.
    EXPECT_EQ(RIDoUDFirstSize(ud.data(), 10), 4u);
    EXPECT_EQ(RIDoUDSecondSize(ud.data(), 10), 4u);
    EXPECT_EQ(RIDoUDSecondPStr(ud.data(), 10), ud.data() + 6);
    // Eight bytes cut the second string after its first letter, and a string that doesn't fit has
    // size 0.
    EXPECT_EQ(RIDoUDSecondSize(ud.data(), 8), 0u);
    EXPECT_TRUE(IsUDOMIdFlat(ud.data(), 10));
    Bytes daq = Cat({Word(20), Bytes{5, 'D', 'I', 'D', 'O', 'Z', 0, 0}});
    EXPECT_TRUE(IsDIDOZFlatRIDo(daq.data(), 10));
    // Six bytes end inside the name, so it can't match.
    EXPECT_FALSE(IsDIDOZFlatRIDo(daq.data(), 6));
}

TEST(ObjectIdsTest, NewBlocksAndAutomationItems) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    unsigned char const body[] = {3, 'a', 'b', 'c'};
    // The kind word is put in front of the four body bytes, giving a block of six that the caller
    // frees.
    unsigned char* p = RIDoNew(body, 4, 14);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Bytes(p, p + 6), (Bytes{0, 14, 3, 'a', 'b', 'c'}));
    unsigned char* dup = RIDoDup(p, 6);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(Bytes(dup, dup + 6), Bytes(p, p + 6));
    // The size must cover the whole block: five bytes don't hold a body of four after the kind
    // word, so no copy is made.
    EXPECT_EQ(RIDoDup(p, 5), nullptr);
    DSDisposePtr(dup);
    DSDisposePtr(p);
    unsigned char const kindName[] = {3, 'a', 'b', 'c'};
    unsigned char const className[] = {2, 'x', 'y'};
    // The class name is passed first but stored second. Both sizes count the length byte, and a
    // padding byte brings 2 + 4 + 3 to 10.
    p = RIDoNewUD(className, 3, kindName, 4, 20);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Bytes(p, p + 10), (Bytes{0, 20, 3, 'a', 'b', 'c', 2, 'x', 'y', 0}));
    EXPECT_EQ(SizeOf(Bytes(p, p + 10)), 10);
    DSDisposePtr(p);
    // An automation id: the outer string holds the class name, a count and the items.
    Bytes autoId = Cat({Word(7), Bytes{10, 2, 'o', 'k', 2}, Word(1), Word(4), Word(9), Word(4)});
    auto const n = static_cast<uint32_t>(autoId.size());
    // The items start at 7, after the kind word, the outer length, the class name's three bytes
    // and the count. Each is four bytes with its id in the second half, so item 1 starts at 11.
    EXPECT_EQ(RIDoAutoItem(autoId.data(), n, 0), autoId.data() + 7);
    EXPECT_EQ(RIDoAutoItemId(autoId.data(), n, 0), autoId.data() + 9);
    EXPECT_EQ(RIDoAutoItem(autoId.data(), n, 1), autoId.data() + 11);
    // The count byte is 2, so index 2 is past the last item.
    EXPECT_EQ(RIDoAutoItem(autoId.data(), n, 2), nullptr);
    // Item 1 takes bytes 11 to 14, so a block of 12 holds just its first byte.
    EXPECT_EQ(RIDoAutoItem(autoId.data(), 12, 1), nullptr);
}

TEST(ObjectIdsTest, StandardizeRenumbersAndRepairsFlags) {
    struct Case {
        char const* what;
        Bytes in;
        // 0 is reading and 1 is writing.
        int32_t direction;
        // The version's hex digits are read as they stand: 0x08206014 is 8.2.6014.
        uint32_t version;
        Bytes out;
    } const cases[] = {
        {"16469 read as 122", Cat({Word(8), Word(16469), Word(0)}), 0, 0x08208002, Cat({Word(8), Word(122), Word(0)})},
        {"122 written as 16469 below 8.2.6014", Cat({Word(8), Word(122), Word(0)}), 1, 0x08206013,
         Cat({Word(8), Word(16469), Word(0)})},
        {"122 kept from 8.2.6014", Cat({Word(8), Word(122), Word(0)}), 1, 0x08206014,
         Cat({Word(8), Word(122), Word(0)})},
        {"flags 0x0100 of 8.0.2124 are the old form and stay", Cat({Word(8), Word(5), Word(0x0100)}), 0, 0x08002124,
         Cat({Word(8), Word(5), Word(0x0100)})},
        {"flags 0x0100 of 8.0.2130 for class 1 are swapped", Cat({Word(8), Word(1), Word(0x0100)}), 0, 0x08002130,
         Cat({Word(8), Word(1), Word(0x0001)})},
    };
    for (Case const& c : cases) {
        // Standardizing works in place, so each row runs on a copy.
        Bytes b = c.in;
        EXPECT_EQ(RIDoStandardize(b.data(), static_cast<uint32_t>(b.size()), c.direction, c.version), mgNoErr)
            << c.what;
        EXPECT_EQ(b, c.out) << c.what;
    }
    // The version returned can differ from the one passed in, here an earlier one, because the
    // flags word shows the older layout.
    EXPECT_EQ(RIDoZBObjFormatVersion(Cat({Word(8), Word(5), Word(0x0100)}).data(), 6, 0x08002124), 0x07118000u);
    // This block and the next differ in their last word alone: 4 keeps the version passed in, 3
    // gives 0x08208002.
    EXPECT_EQ(RIDoZBObjFormatVersion(Cat({Word(8), Word(5), Word(0), Word(4)}).data(), 8, 0x08002100), 0x08002100u);
    EXPECT_EQ(RIDoZBObjFormatVersion(Cat({Word(8), Word(5), Word(0), Word(3)}).data(), 8, 0x08002100), 0x08208002u);
    EXPECT_EQ(RIDoZBObjFormatVersion(Cat({Word(8), Word(5), Word(1)}).data(), 6, 0x08002150), 0x08208002u);
    EXPECT_EQ(RIDoStandardize(nullptr, 0, 0, 0), mgArgErr);
}

TEST(ObjectIdsTest, NestedTypesGoThroughTheInstalledStandardization) {
    // Static so that the captureless function can reach it, and set to zero separately because a
    // static keeps its value if the test is repeated. It sums bytes, not calls.
    static int calls;
    calls = 0;
    SetTDStandardizeCore([](unsigned char*, uint32_t size, int32_t, uint32_t) -> MgErr {
        calls += static_cast<int>(size);
        return mgNoErr;
    });
    Bytes typed = Cat({Word(8), Word(1), Word(1), Word(4), Word(3)});
    RIDoStandardize(typed.data(), static_cast<uint32_t>(typed.size()), 0, 0x08208002);
    // Just the four bytes of the strict type are passed on, not the kind, class or flags.
    EXPECT_EQ(calls, 4);
    // The body's first word, 16, counts itself. Two four-byte types lie inside, so the sum rises
    // from 4 to 12.
    Bytes reg = Cat({Word(23), Word(16), Word(2), Word(2), Word(4), Word(3), Word(2), Word(4), Word(3)});
    RIDoStandardize(reg.data(), static_cast<uint32_t>(reg.size()), 1, 0x08000000);
    EXPECT_EQ(calls, 12);
    // The hook is shared by the whole process; left in place, it would keep counting in later
    // tests.
    SetTDStandardizeCore(nullptr);
}

TEST(ObjectIdsTest, NoGenericRefnumHasASessionYet) {
    // Both start at 9, so the zeros below must have been written by the call.
    uint32_t session = 9;
    int32_t found = 9;
    EXPECT_EQ(GMCookieToSesn(0x100001, &session, &found), mgNoErr);
    EXPECT_EQ(session, 0u);
    EXPECT_EQ(found, 0);
    session = 9;
    EXPECT_EQ(GMCookieToSesn(0x100001, &session, nullptr), mgArgErr);
    // Even the refused call clears the session, so a caller that ignores the error doesn't keep an
    // old one.
    EXPECT_EQ(session, 0u);
    EXPECT_EQ(GMCookieToSesn(0x100001, nullptr, &found), mgArgErr);
}

TEST(ObjectIdsTest, TheInstallersEnterTheServices) {
    // A copy of the whole table, put back at the end because the installers change the services
    // other tests use.
    TDServices const saved = GetTDServices();
    InstallObjectIdServices();
    InstallGenericSessionServices();
    EXPECT_EQ(GetTDServices().flatRIDoSize, &RIDoFlatSize);
    EXPECT_EQ(GetTDServices().cookieToSession, &GMCookieToSesn);
    GetTDServices() = saved;
}

}  // namespace ZB_FILE_LOCAL
