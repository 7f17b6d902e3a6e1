// The small shell services: the history ring, the help table, the warning
// for cross-heap adoption and the exported entries without work here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/shell/CrossHeapAdopt.h"
#include "editor/shell/DialogEntryStubs.h"
#include "editor/shell/HelpLookupTable.h"
#include "editor/shell/HistoryRing.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// The ring's entries, oldest first, as value:name.
std::vector<std::string> Entries(HistoryRing const& ring) {
    std::vector<std::string> out;
    uint32_t value = 0;
    unsigned char name[256];
    // Get answers 0 at the first index past the newest entry, which ends the loop. An entry added
    // with a null name comes back with length byte 0, so value 2 prints as "2:".
    for (int32_t i = 0; ring.Get(i, &value, name); ++i)
        out.push_back(std::to_string(value) + ":" + std::string(reinterpret_cast<char*>(name + 1), name[0]));
    return out;
}

using Names = std::vector<std::string>;

TEST(HistoryRingTest, AddsDropAndReplaceAsTheRingAllows) {
    struct Case {
        char const* what;
        int32_t capacity;
        bool unique;
        std::vector<uint32_t> values;
        Names expected;
    };
    // Values are added left to right with null names. In the first row the second 1 takes the
    // older one out, leaving 2 then 1; in the last, five adds through two slots leave 4 and 5. The
    // value 0x1000000 (16777216 in decimal) is skipped by a unique ring only, while 0x1000002 is
    // skipped even by a ring that keeps repeats.
    Case const cases[] = {
        {"a repeated value moves to the newest end", 3, true, {1, 2, 1}, {"2:", "1:"}},
        {"the oldest drops when full", 3, true, {1, 2, 3, 4}, {"2:", "3:", "4:"}},
        {"a ring that is not unique keeps repeats", 3, false, {1, 2, 1}, {"1:", "2:", "1:"}},
        {"a unique ring ignores 0x1000000", 3, true, {1, 0x1000000, 2}, {"1:", "2:"}},
        {"a ring that is not unique keeps 0x1000000", 3, false, {0x1000000}, {"16777216:"}},
        {"any ring ignores the free-slot value", 3, false, {0x1000002, 5}, {"5:"}},
        {"a ring of no slots holds nothing", 0, false, {1, 2}, {}},
        {"wrapping twice around", 2, false, {1, 2, 3, 4, 5}, {"4:", "5:"}},
    };
    for (Case const& c : cases) {
        HistoryRing ring(c.capacity, c.unique);
        for (uint32_t v : c.values)
            ring.Add(v, nullptr);
        EXPECT_EQ(Entries(ring), c.expected) << c.what;
    }
}

TEST(HistoryRingTest, NamesAreCopiedMovedOnRemovalAndFreedWithTheirSlot) {
    HistoryRing ring(3, false);
    unsigned char name[] = "\x01" "a";
    ring.Add(1, name);
    // The same buffer is changed and used again for the second entry. The first still reads "1:a"
    // afterwards, so the ring holds a copy and not the caller's pointer.
    name[1] = 'b';
    ring.Add(2, name);
    ring.Add(3, reinterpret_cast<unsigned char const*>("\x01" "c"));
    EXPECT_EQ(Entries(ring), (Names{"1:a", "2:b", "3:c"}));
    // A fourth entry in three slots pushes out the oldest, and index 0 then means "2:b".
    ring.Add(4, reinterpret_cast<unsigned char const*>("\x01" "d"));
    EXPECT_EQ(Entries(ring), (Names{"2:b", "3:c", "4:d"}));
    // Remove takes an index counted from the oldest entry, not a value: index 1 is "3:c", and
    // "4:d" moves down into its place together with its name.
    ring.Remove(1);
    EXPECT_EQ(Entries(ring), (Names{"2:b", "4:d"}));
    EXPECT_EQ(ring.Get(2, nullptr, nullptr), 0) << "the slot freed by the removal";
    // Each removal shifts the rest down, so removing index 0 twice takes out both remaining
    // entries.
    ring.Remove(0);
    ring.Remove(0);
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_EQ(ring.Get(0, nullptr, nullptr), 0);
    // A ring emptied by removals must still accept entries and read them from index 0.
    ring.Add(7, nullptr);
    EXPECT_EQ(Entries(ring), (Names{"7:"}));
}

TEST(HelpLookupTableTest, KeysAreCaseSensitiveCopiedAndKeptOnce) {
    HelpLookupTable table;
    unsigned char key[] = "\x04" "Help";
    EXPECT_EQ(table.Add(key, 1, 2), mgNoErr);
    // The caller's buffer now spells "Xelp". If the table had kept the pointer, the lookup of
    // "Help" would fail and that of "Xelp" would succeed.
    key[1] = 'X';
    // Adding a key again is no error, but its words 8 and 9 are dropped and the first pair 1 and 2
    // stays.
    EXPECT_EQ(table.Add(reinterpret_cast<unsigned char const*>("\x04" "Help"), 8, 9), mgNoErr);
    HelpLookupTable::Words const* words = table.Find(reinterpret_cast<unsigned char const*>("\x04" "Help"));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->word1, 1u) << "the first entry of a key stays";
    EXPECT_EQ(words->word2, 2u);
    EXPECT_EQ(table.Find(reinterpret_cast<unsigned char const*>("\x04" "help")), nullptr);
    EXPECT_EQ(table.Find(reinterpret_cast<unsigned char const*>("\x04" "Xelp")), nullptr) << "a copy was stored";
    EXPECT_EQ(table.Find(reinterpret_cast<unsigned char const*>("\x03" "Hel")), nullptr);
}

TEST(HelpLookupTableTest, NullKeysSortLastAndPrefixesFirst) {
    auto const* const a = reinterpret_cast<unsigned char const*>("\x02" "ab");
    auto const* const b = reinterpret_cast<unsigned char const*>("\x01" "a");
    // The comparison answers whether the first key sorts before the second. Two nulls must give
    // false, since an ordered map needs a key never to sort before itself.
    EXPECT_TRUE(CmpPStrsForMap(a, nullptr));
    EXPECT_FALSE(CmpPStrsForMap(nullptr, a));
    EXPECT_FALSE(CmpPStrsForMap(nullptr, nullptr));
    // "a" is a prefix of "ab", so the shorter length decides.
    EXPECT_TRUE(CmpPStrsForMap(b, a));
    EXPECT_FALSE(CmpPStrsForMap(a, b));
}

TEST(CrossHeapAdoptTest, OnlyADifferentHeapIsReported) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    CapturedReports reports;
    UHandle const heap = DSNewHandle(16);
    UHandle const other = DSNewHandle(16);
    ASSERT_TRUE(heap && other);
    int32_t const dpIdx = 77;
    // The index is stored in bytes 8 to 11 of a 16-byte heap, just before the offset 12 passed
    // below; that is where the warning reads it from.
    std::memcpy(*heap + 8, &dpIdx, sizeof dpIdx);
    // The child is in the object's own heap, so nothing may be reported.
    CrossHeapAdoptWarn(heap, 12, heap);
    EXPECT_FALSE(reports.contains("cross-heap adopt"));
    CrossHeapAdoptWarn(heap, 12, other);
    ASSERT_EQ(reports.count(kDWarn), 1u);
    std::string const text = reports.last().text;
    SCOPED_TRACE(text);
    EXPECT_TRUE(reports.contains(": an object with DpIdx 77 was told to cross-heap adopt a child; "
                                 "the object does not allow this"));
    // The earlier report is still captured, but it names DpIdx 77, so the text with 0 can only
    // come from this call.
    CrossHeapAdoptWarn(heap, 4000, other);
    EXPECT_TRUE(reports.contains(": an object with DpIdx 0 was told")) << "an offset outside the heap reads nothing";
    DSDisposeHandle(heap);
    DSDisposeHandle(other);
}

TEST(DialogEntryStubsTest, EachAnswersItsConstant) {
    // Null arguments are accepted here. The entries answer either 0 or 53, and callers can tell
    // the two groups apart only by that number.
    EXPECT_EQ(DlgSetKbdFocus(nullptr, 3), 0);
    EXPECT_EQ(DumpDialogsToDirectory(nullptr), 0);
    EXPECT_EQ(RecompileDialogs(), 53);
    EXPECT_EQ(SaveDialogAsVIExternal(nullptr, nullptr), 53);
    EXPECT_EQ(InitAutoSaveHandler(), 53);
    EXPECT_EQ(JustInTimeAdvice(8, 0x07008000, 1), 0);
}

}  // namespace ZB_FILE_LOCAL
