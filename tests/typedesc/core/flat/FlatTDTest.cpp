/*
 * Feeds hand-written flat descriptors to the functions that find names, step over wrappers and set
 * names. A descriptor is a big-endian size word that counts itself, a flag byte in which 0x40
 * means named, a code byte, the parts of its kind, and then the name as a length byte and
 * characters, padded to an even length. Finding a name thus means walking the parts first, and
 * most tables here list a descriptor with the offset where its name must be found. Malformed input
 * must give null and a report, not a read past the end.
 */
#include <gtest/gtest.h>

#include "support/CapturedReports.h"
#include "typedesc/support/AttributeTestSupport.h"

namespace ZB_FILE_LOCAL {

// Gives the offset of the name's length byte, or -1 for no name. A real name cannot lie below 4,
// where the header ends, so the two can't be confused.
int32_t NameOffset(Bytes& flat) {
    uint8_t* name = FlatTDNamePtr(It(flat), 0);
    return name ? static_cast<int32_t>(name - flat.data()) : -1;
}

TEST(FlatTDNamePtrTest, NamedAndUnnamedInt32) {
    Bytes named = {0x00, 0x08, 0x40, 0x03, 0x03, 'a', 'b', 'c'};
    EXPECT_EQ(NameOffset(named), 4);
    // Without the 0x40 flag there is no name to look for.
    Bytes unnamed = {0x00, 0x04, 0x00, 0x03};
    EXPECT_EQ(NameOffset(unnamed), -1);
}

// A name at the end, and an unknown code (not fatal), are reported.
TEST(FlatTDNamePtrTest, RefusedNamesAreReported) {
    struct Case {
        Bytes flat;
        char const* text;
    } cases[] = {
        {{0x00, 0x04, 0x40, 0x03}, "TD name can't be located beyond the end of the TDIter!"},
        {{0x00, 0x08, 0x40, 0x36, 0x00, 0x02, 0x00, 0x00}, "unknown type"},
    };
    // Not const, because NameOffset takes its bytes by a mutable reference.
    for (Case& c : cases) {
        CapturedReports reports;
        EXPECT_EQ(NameOffset(c.flat), -1) << c.text;
        ASSERT_EQ(reports.count(), 1u) << c.text;
        EXPECT_EQ(reports.last().text, c.text);
        EXPECT_EQ(reports.last().level, kDWarnInternal) << c.text;
    }
}

TEST(FlatTDNamePtrTest, ANameRunningPastTheEndIsRefused) {
    // The length byte says 5, but the size of 6 leaves only one character after it.
    Bytes flat = {0x00, 0x06, 0x40, 0x03, 0x05, 'a'};
    CapturedReports reports;
    EXPECT_EQ(NameOffset(flat), -1);
    EXPECT_EQ(reports.count(), 1u);
    // A name of length zero counts as no name, even with the flag set.
    Bytes empty = {0x00, 0x06, 0x40, 0x03, 0x00, 0x00};
    EXPECT_EQ(NameOffset(empty), -1);
}

TEST(FlatTDNamePtrTest, NamesFollowTheKindParts) {
    struct Case {
        char const* what;
        Bytes flat;
        // Where the length byte of "nm" stands.
        int32_t offset;
    } cases[] = {
        {"enum, odd item bytes padded",
         {0x00, 0x0E, 0x40, 0x15, 0x00, 0x01, 0x02, 'o', 'n', 0x00, 0x02, 'n', 'm', 0x00},
         10},
        {"units", {0x00, 0x0E, 0x40, 0x19, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x02, 'n', 'm', 0x00}, 10},
        {"string", {0x00, 0x0C, 0x40, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 'n', 'm', 0x00}, 8},
        {"tag", {0x00, 0x0E, 0x40, 0x37, 0, 0, 0, 0, 0, 0, 0x02, 'n', 'm', 0x00}, 10},
        {"array of int32",
         {0x00, 0x12, 0x40, 0x40, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0x00, 0x03, 0x02, 'n', 'm', 0x00},
         14},
        {"cluster of two",
         {0x00, 0x12, 0x40, 0x50, 0x00, 0x02, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x09, 0x02, 'n', 'm', 0x00},
         14},
        {"function of one",
         {0x00, 0x12, 0x40, 0xF0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x03, 0x02, 'n', 'm', 0x00},
         14},
        {"typedef wrapper",
         {0x00, 0x12, 0x40, 0xF1, 0, 0, 0, 0, 0x01, 'c', 0x00, 0x04, 0x00, 0x03, 0x02, 'n', 'm', 0x00},
         14},
        {"repeated block, count 0", {0x00, 0x0A, 0x40, 0x64, 0x00, 0x00, 0x02, 'n', 'm', 0x00}, 6},
    };
    // Traced for the enum: the header ends at 4 and the item count at 6, the item "on" with its
    // length byte takes 3 bytes to 9, and a pad byte brings the name to 10. For the cluster, two
    // 4-byte elements after the count give 6 + 8 = 14.
    for (Case& c : cases)
        EXPECT_EQ(NameOffset(c.flat), c.offset) << c.what;
}

TEST(FlatTDNamePtrTest, PartsRunningPastTheEndAreRefused) {
    struct Case {
        char const* what;
        Bytes flat;
    } cases[] = {
        {"cluster claims more elements", {0x00, 0x0C, 0x40, 0x50, 0x00, 0x09, 0x00, 0x04, 0x00, 0x03, 0x00, 0x00}},
        {"element larger than its container", {0x00, 0x0A, 0x40, 0x50, 0x00, 0x01, 0x00, 0x40, 0x00, 0x03}},
        {"element smaller than a header", {0x00, 0x0A, 0x40, 0x50, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03}},
        {"enum items past the end", {0x00, 0x08, 0x40, 0x15, 0x00, 0x02, 0x05, 'a'}},
        {"negative enum count", {0x00, 0x08, 0x40, 0x15, 0xFF, 0xFF, 0x00, 0x00}},
        {"units past the end", {0x00, 0x08, 0x40, 0x19, 0x00, 0x04, 0x00, 0x00}},
        {"array dimensions past the end", {0x00, 0x08, 0x40, 0x40, 0x7F, 0xFF, 0x00, 0x00}},
        {"function elements past the end", {0x00, 0x08, 0x40, 0xF0, 0x00, 0x03, 0x00, 0x00}},
        {"header only", {0x00, 0x04, 0x40, 0x50}},
        {"aligned block without its parts", {0x00, 0x04, 0x40, 0x63}},
        {"string without its size word", {0x00, 0x06, 0x40, 0x30, 0x00, 0x00}},
        {"polymorphic VI without its value", {0x00, 0x06, 0x40, 0xF2, 0x00, 0x00}},
        {"external data kind", {0x00, 0x08, 0x40, 0x84, 0x00, 0x07, 0x00, 0x00}},
    };
    // An element of size 0 is the case to watch: a walk that trusted it would not move forward.
    // Each case must give exactly one internal warning, so a failure deep in the parts is not
    // reported again on the way out.
    for (Case& c : cases) {
        CapturedReports reports;
        EXPECT_EQ(NameOffset(c.flat), -1) << c.what;
        EXPECT_EQ(reports.count(kDWarnInternal), 1u) << c.what;
    }
}

TEST(FlatTDNamePtrTest, NamesOfRefnumsFollowTheirIdentity) {
    struct Case {
        char const* what;
        Bytes flat;
        int32_t offset;
    } cases[] = {
        {"basic", {0x00, 0x0A, 0x40, 0x70, 0x00, 0x04, 0x02, 'n', 'm', 0x00}, 6},
        {"queue of int32", {0x00, 0x0E, 0x40, 0x70, 0x00, 0x12, 0x00, 0x04, 0x00, 0x03, 0x02, 'n', 'm', 0x00}, 10},
        {"queue of nothing", {0x00, 0x0A, 0x40, 0x70, 0x00, 0x12, 0x02, 'n', 'm', 0x00}, 6},
        {"VISA class", {0x00, 0x0E, 0x40, 0x70, 0x00, 0x0E, 0x03, 'a', 'b', 'c', 0x02, 'n', 'm', 0x00}, 10},
        {"user-defined", {0x00, 0x0E, 0x40, 0x70, 0x00, 0x14, 0x00, 0x00, 0x01, 'c', 0x02, 'n', 'm', 0x00}, 10},
        {"user-defined tag class",
         {0x00, 0x12, 0x40, 0x37, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x05, 0x03, 'a', 'b', 'c', 0x02, 'n', 'm', 0x00},
         14},
        {"function with a time stamp",
         {0x00, 0x1C, 0x48, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0xF2, 0x00, 0x00, 0x00, 0x05,
          0x00, 0x08, 0x00, 0xF2, 0x00, 0x00, 0x00, 0x06, 0x02, 'n', 'm', 0x00},
         24},
    };
    // A queue's element is optional: with an int32 after the refnum kind the name is at 10, with
    // none at 6. In the function case two 8-byte descriptors follow at 8 and 16 although the
    // element count is 0, so the name is at 24.
    for (Case& c : cases)
        EXPECT_EQ(NameOffset(c.flat), c.offset) << c.what;
}

TEST(FlatTDNavigationTest, WholeDescriptorsOnly) {
    // Seven bytes with a size word of 6: 0xCC lies outside the descriptor, and the iterator must
    // be cut to leave it out.
    Bytes flat = {0x00, 0x06, 0x00, 0x03, 0xAA, 0xBB, 0xCC};
    TDIter d = FlatTDWhole(It(flat));
    ASSERT_FALSE(d.IsNull());
    EXPECT_EQ(d.Avail(), 6u);
    EXPECT_EQ(FlatTDEndPtr(It(flat)), flat.data() + 6);
    // Claims 9 bytes where only 4 are there.
    Bytes tooLong = {0x00, 0x09, 0x00, 0x03};
    EXPECT_TRUE(FlatTDWhole(It(tooLong)).IsNull());
    EXPECT_EQ(FlatTDEndPtr(It(tooLong)), nullptr);
    // A size of 2 is less than the 4-byte header, so it can't be a descriptor.
    Bytes tooShort = {0x00, 0x02, 0x00, 0x03};
    EXPECT_TRUE(FlatTDWhole(It(tooShort)).IsNull());
    // One byte can't even hold the size word.
    Bytes partial = {0x00};
    EXPECT_TRUE(FlatTDWhole(It(partial)).IsNull());
    EXPECT_TRUE(FlatTDWhole(TDIter()).IsNull());
}

TEST(FlatTDNavigationTest, SkipTypedefWrappers) {
    // Two nested wrappers around an int32.
    Bytes flat = {0x00, 0x18, 0x00, 0xF1, 0, 0, 0, 1, 0x00, 0x00, 0x00, 0x0E,
                  0x00, 0xF1, 0,    0,    0, 2, 0x00, 0x00, 0x00, 0x04, 0x00, 0x03};
    // Each wrapper puts 10 bytes before what it wraps, so the inner one starts at 10 and the int32
    // at 20.
    TDIter inner = SkipTypedefWrappers(It(flat));
    ASSERT_FALSE(inner.IsNull());
    EXPECT_EQ(inner.Ptr(), flat.data() + 20);
    EXPECT_EQ(FlatTDCode(inner), 3);

    Bytes plain = {0x00, 0x04, 0x00, 0x03};
    // What is not a wrapper comes back unchanged, so callers need not test for one first.
    EXPECT_EQ(SkipTypedefWrappers(It(plain)).Ptr(), plain.data());

    // A wrapper whose last name runs past its end.
    Bytes bad = {0x00, 0x0C, 0x00, 0xF1, 0, 0, 0, 0, 0x20, 'x', 0x00, 0x00};
    EXPECT_TRUE(SkipTypedefWrappers(It(bad)).IsNull());
    // Ends right where the name should start.
    Bytes noName = {0x00, 0x08, 0x00, 0xF1, 0, 0, 0, 0};
    EXPECT_TRUE(SkipTypedefWrappers(It(noName)).IsNull());
}

TEST(FlatTDSetNameTest, AddsAndRemovesAName) {
    // The buffer holds 8 bytes but the descriptor only 4. The rest is the room that the name
    // needs, as the function writes in place.
    Bytes flat(8, 0);
    flat[1] = 4;
    flat[3] = 3;
    TDIter it = It(flat);
    // The length byte and two characters make 3 bytes, padded to 4, so the size word goes from 4
    // to 8 and the flag 0x40 is set.
    FlatTDSetName(&it, P("\2ab"));
    EXPECT_EQ(flat, (Bytes{0x00, 0x08, 0x40, 0x03, 0x02, 'a', 'b', 0x00}));
    // The old name is replaced, not added to, so the size stays 8.
    FlatTDSetName(&it, P("\2xy"));
    EXPECT_EQ(flat, (Bytes{0x00, 0x08, 0x40, 0x03, 0x02, 'x', 'y', 0x00}));
    CapturedReports reports;
    // An empty name removes the old one: size and flag go back to the unnamed state, and this is
    // reported.
    FlatTDSetName(&it, P("\0"));
    EXPECT_EQ(FlatTDSize(it), 4u);
    EXPECT_EQ(flat[2], 0);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "No name");
}

TEST(FlatTDSetNameTest, RefusesANameWithoutRoom) {
    Bytes flat = {0x00, 0x04, 0x00, 0x03, 0x00};
    TDIter it = It(flat);
    CapturedReports reports;
    // The name needs 4 bytes and only one is free. Size and flag must both stay, or the descriptor
    // would claim a name it doesn't have.
    FlatTDSetName(&it, P("\3abc"));
    EXPECT_EQ(FlatTDSize(it), 4u);
    EXPECT_EQ(flat[2], 0);
    EXPECT_EQ(reports.count(), 1u);
}

TEST(FlatTDSetNameTest, PStrCpyPadToEven) {
    uint8_t out[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    // 3 bytes are written and a zero pads them to 4; the result points past the pad, where the
    // next part would go.
    EXPECT_EQ(PStrCpyPadToEven(out, P("\2ab")), out + 4);
    EXPECT_EQ(out[3], 0);
    // 4 bytes are even already, so no pad is written and the filler at out[4] survives.
    EXPECT_EQ(PStrCpyPadToEven(out, P("\3abc")), out + 4);
    EXPECT_EQ(out[3], 'c');
    EXPECT_EQ(out[4], 0xEE);
}

}  // namespace ZB_FILE_LOCAL
