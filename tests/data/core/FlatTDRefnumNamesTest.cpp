// Where the name of a flat refnum lies, for every refnum kind, whether or not
// the factory builds refnums of it, and that the descriptor's size word
// bounds every part read on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/core/FlatTDNavigation.h"
#include "data/core/FlatTDWithoutNames.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

constexpr char kBeyondEnd[] = "TD name can't be located beyond the end of the TDIter!";

class FlatTDRefnumNamesTest : public ::testing::Test {
protected:
    DataServicesScope m_scope;
};

Bytes Padded(std::string const& s) {
    Bytes b;
    AppendPadded(b, s);
    return b;
}

// The bytes of the descriptor without its last n bytes, its size word cut to match.
Bytes CutBy(Bytes const& d, size_t n) {
    Bytes cut(d.begin(), d.end() - static_cast<std::ptrdiff_t>(n));
    PutU16(cut, 0, static_cast<uint32_t>(cut.size()));
    return cut;
}

struct Row {
    uint16_t kind;
    char const* what;
    Bytes identity;  // after the kind word
    int32_t nameAt;
};

std::vector<Row> Rows() {
    std::vector<Row> rows;
    // Nothing follows the kind word: the factory builds some of these kinds
    // (12, 22, 26, 28 and 30 it does not), the rest are unknown to it.
    for (uint16_t kind : {0, 2, 3, 4, 5, 9, 12, 13, 16, 19, 22, 26, 28, 30, 31, 32, 34, 35, 1999, 0xFFFF})
        rows.push_back({kind, "kind word alone", {}, 6});
    // One Pascal string padded to even (6 and 10 are not built).
    for (uint16_t kind : {6, 10, 11, 14, 15, 27}) {
        rows.push_back({kind, "a class name of even size", Padded("Class"), 12});
        rows.push_back({kind, "a class name padded", Padded("Cls"), 10});
    }
    for (uint16_t kind : {1, 17, 18, 25, 33})
        rows.push_back({kind, "a contained descriptor", I32(), 10});
    for (uint16_t kind : {20, 21, 29, 2000})
        rows.push_back({kind, "a kind name and a class name", Cat({Padded("kind"), Padded("cls")}), 16});
    rows.push_back({7, "automation: a class name and no items", {0x05, 0x03, 'a', 'b', 'c', 0x00}, 12});
    rows.push_back({8, "object reference, loose", Cat({U16(1), U16(0)}), 10});
    rows.push_back({8, "object reference, strict", Cat({U16(1), U16(1), I32()}), 14});
    rows.push_back({23, "event registration without events", Cat({U16(4), U16(0)}), 10});
    rows.push_back({24, ".NET without names", U16(0x0100), 8});
    rows.push_back({24, ".NET with an assembly and a type", Cat({U16(0x0110), Padded("asm"), Padded("T")}), 14});
    return rows;
}

TEST_F(FlatTDRefnumNamesTest, TheNameFollowsTheIdentityOfEveryKind) {
    for (Row const& r : Rows()) {
        SCOPED_TRACE(std::to_string(r.kind) + ": " + r.what);
        Bytes named = Named(Refnum(r.kind, r.identity), "nm");
        CapturedReports reports;
        uint8_t const* const name = FlatTDNamePtr(It(named), 0);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name - named.data(), r.nameAt);
        EXPECT_EQ(std::string(name + 1, name + 1 + name[0]), "nm");
        EXPECT_EQ(reports.count(), 0u);

        // Without the name's last text byte and pad, and exactly that long.
        Bytes cut = CutBy(named, 2);
        EXPECT_EQ(FlatTDNamePtr(It(cut), 0), nullptr);
        EXPECT_EQ(reports.last().text, kBeyondEnd);
        EXPECT_EQ(reports.last().level, kDWarnInternal);
    }
}

TEST_F(FlatTDRefnumNamesTest, IdentitiesRunningPastTheDescriptorGiveNoName) {
    struct Case {
        char const* what;
        Bytes flat;
    } const cases[] = {
        {"an empty name", Named(Refnum(12), "")},
        {"a class name longer than the descriptor", Named(Refnum(6, {0xF0, 'a'}), "nm")},
        {"a class name after a kind name, longer than the descriptor", Named(Refnum(20, {0x01, 'k', 0xF0, 0x00}), "nm")},
        {"a registration body longer than the descriptor", Named(Refnum(23, Cat({U16(0x0100), U16(0)})), "nm")},
        {"the kind word cut short", Desc(0x70, {0x00}, kFlatFlagName)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes flat = c.flat;
        CapturedReports reports;
        EXPECT_EQ(FlatTDNamePtr(It(flat), 0), nullptr);
        EXPECT_EQ(reports.count(kDAbort), 0u);
    }
    // The name flag set but the size word ending where the name would start.
    Bytes bare = Desc(0x70, U16(22), kFlatFlagName);
    CapturedReports reports;
    EXPECT_EQ(FlatTDNamePtr(It(bare), 0), nullptr);
    EXPECT_EQ(reports.last().text, kBeyondEnd);
}

TEST_F(FlatTDRefnumNamesTest, StoredRefnumsOfKindsNotBuiltKeepTheirNamesReadable) {
    for (uint16_t kind : {6, 10, 12, 22, 26, 28, 30}) {
        SCOPED_TRACE(kind);
        Bytes const identity = kind == 6 || kind == 10 ? Padded("Class") : Bytes();
        Bytes cluster = Cluster({Named(Refnum(kind, identity), "ref"), Named(I32(), "n")});
        uint8_t* const ref = NthTDPtr(cluster.data(), 0);
        uint8_t* const n = NthTDPtr(cluster.data(), 1);
        ASSERT_NE(ref, nullptr);
        ASSERT_NE(n, nullptr);
        uint8_t const* const refName = FlatTDNamePtr(TDIter(ref, static_cast<uint32_t>(n - ref)), 0);
        ASSERT_NE(refName, nullptr);
        EXPECT_EQ(std::string(refName + 1, refName + 1 + refName[0]), "ref");

        Bytes const unnamed = Cluster({Refnum(kind, identity), I32()});
        Bytes copy(unnamed.size());
        ASSERT_EQ(CopyFlatTDWithoutNames(It(cluster), copy.data(), static_cast<uint32_t>(copy.size()), 1),
                  static_cast<int32_t>(unnamed.size()));
        EXPECT_EQ(copy, unnamed);
    }
}

}  // namespace ZB_FILE_LOCAL
