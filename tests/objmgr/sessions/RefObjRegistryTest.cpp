// The refnum-object registry: the order of its lists, the kind names of
// user-defined records and the disposal of every record at shutdown.
#include "objmgr/sessions/RefObjRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "objmgr/core/GenericRefObject.h"
#include "support/MemoryTestSupport.h"
#include "typedesc/refnum/TDIORefnumKinds.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

namespace ZB_FILE_LOCAL {

// Adds nothing to MemoryTest. The registry is shared by the tests, and one of them compares whole
// list counts, so each test has to take out the records it adds.
class RefObjRegistryTest : public MemoryTest {};

// Owns its string handle and disposes of it at the end of the scope. Copying is ruled out because
// two owners would dispose of the same handle.
struct Name {
    LStrHandle h = nullptr;
    explicit Name(std::string const& text) { LStrHAppendCStr(&h, text.c_str()); }
    ~Name() { DSDisposeHandle(reinterpret_cast<UHandle>(h)); }
    Name(Name const&) = delete;
    Name& operator=(Name const&) = delete;
};

// The class name is the same for all ids made here, so the kind name alone tells them apart.
TDROMId UDId(std::string const& kindName) {
    return TDROMId(TDUserDefinedRIDoKind::New(21, kindName.c_str(), "Scope"));
}

// A record of the kind with the name, the kind's name and context as given.
struct Record {
    GenericRefObject obj;
    Name name;
    Name kindName;
    Record(int32_t kind, char const* n, char const* k = "", ZBContext* context = nullptr) : name(n), kindName(k) {
        obj.kind = kind;
        obj.name = name.h;
        // An empty kind name becomes a null className, the form in which the registry itself
        // stores a missing one.
        obj.className = LHStrLen(kindName.h) ? kindName.h : nullptr;
        obj.context = context;
    }
    // The two Name members own the handles and obj merely borrows them. The pointers are cleared
    // first, so that the destructor of obj, which runs after those of the names, finds no disposed
    // handles.
    ~Record() {
        obj.name = nullptr;
        obj.className = nullptr;
    }
};

TEST_F(RefObjRegistryTest, TheOrderFollowsNamesKindsAndContexts) {
    // Made-up addresses that are compared but must not be dereferenced. Their values matter: 0x10
    // sorts before 0x20, and a null context before both.
    auto* const one = reinterpret_cast<ZBContext*>(0x10);
    auto* const two = reinterpret_cast<ZBContext*>(0x20);
    // The result is that of the candidate against the listed record. Two nameless records give -1
    // rather than 0, so a nameless candidate matches nothing and is added anew. Case counts for
    // IVI names but not for VISA names or the names of user-defined kinds.
    struct {
        char const* what;
        Record candidate, listed;
        int32_t expected;
    } const cases[] = {
        {"no name first", {kRefObjVisaKind, ""}, {kRefObjVisaKind, ""}, -1},
        {"names ignoring case", {kRefObjVisaKind, "b"}, {kRefObjVisaKind, "A"}, 1},
        {"VISA names equal but for case", {kRefObjVisaKind, "gpib0::1"}, {kRefObjVisaKind, "GPIB0::1"}, 0},
        {"IVI before VISA", {kRefObjIVIKind, "dev"}, {kRefObjVisaKind, "dev"}, -1},
        {"IVI names by their case", {kRefObjIVIKind, "dev"}, {kRefObjIVIKind, "Dev"}, 1},
        {"IVI names equal", {kRefObjIVIKind, "Dev"}, {kRefObjIVIKind, "Dev"}, 0},
        {"kind names ignoring case", {kRefObjUserKind, "x", "kind", one}, {kRefObjUserKind, "X", "KIND", one}, 0},
        {"kind names differ", {kRefObjUserKind, "x", "a", one}, {kRefObjUserKind, "x", "b", one}, -1},
        {"another context", {kRefObjUserKind, "x", "k", one}, {kRefObjUserKind, "x", "k", two}, -1},
        {"the other way", {kRefObjUserKind, "x", "k", two}, {kRefObjUserKind, "x", "k", one}, 1},
        {"no context first", {kRefObjUserKind, "x", "k", nullptr}, {kRefObjUserKind, "x", "k", one}, -1},
        {"the same context", {kRefObjUserKind, "x", "k", two}, {kRefObjUserKind, "x", "k", two}, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RefObjCompare(c.candidate.obj, c.listed.obj), c.expected);
    }
}

TEST_F(RefObjRegistryTest, UserDefinedKindsAreKeptApartByTheirNames) {
    Name const name("session 1");
    uint32_t a = 0, a2 = 0, b = 0, longKind = 0, longKind2 = 0;
    ASSERT_EQ(RefObjAddByName(name.h, &a, UDId("KindA"), nullptr), mgNoErr);
    ASSERT_EQ(RefObjAddByName(name.h, &a2, UDId("kinda"), nullptr), mgNoErr);
    ASSERT_EQ(RefObjAddByName(name.h, &b, UDId("KindB"), nullptr), mgNoErr);
    EXPECT_EQ(a2, a);
    EXPECT_NE(b, a);
    // A kind name of 253 characters or more counts as none.
    ASSERT_EQ(RefObjAddByName(name.h, &longKind, UDId(std::string(253, 'k')), nullptr), mgNoErr);
    // The two kind names differ in letter and length, but both are too long and count as missing;
    // with the same record name they therefore lead to one record.
    ASSERT_EQ(RefObjAddByName(name.h, &longKind2, UDId(std::string(254, 'q')), nullptr), mgNoErr);
    EXPECT_EQ(longKind2, longKind);
    {
        // Held while the records behind the returned pointers are read, so that no other thread
        // can remove them in between.
        RefObjLock const lock;
        EXPECT_EQ(LHStrLen(RefObjFindIndex(a)->className), 5);
        EXPECT_EQ(RefObjFindIndex(longKind)->className, nullptr);
        uint32_t kept = 0;
        // 252 characters is the longest kind name that is kept. This record is separate from
        // longKind, which has none, and must be removed on its own.
        ASSERT_EQ(RefObjAddByName(name.h, &kept, UDId(std::string(252, 'k')), nullptr), mgNoErr);
        EXPECT_EQ(LHStrLen(RefObjFindIndex(kept)->className), 252);
        RefObjRemove(kept);
    }
    // No name: a new record each time.
    uint32_t u1 = 0, u2 = 0;
    ASSERT_EQ(RefObjAddByName(nullptr, &u1, UDId("KindA"), nullptr), mgNoErr);
    ASSERT_EQ(RefObjAddByName(nullptr, &u2, UDId("KindA"), nullptr), mgNoErr);
    EXPECT_NE(u1, u2);
    EXPECT_EQ(RefObjAddByName(name.h, nullptr, UDId("KindA"), nullptr), mgArgErr);
    // a2 and longKind2 are left out because they equal a and longKind; a second removal of the
    // same refnum would give mgArgErr.
    for (uint32_t r : {a, b, longKind, u1, u2})
        EXPECT_EQ(RefObjRemove(r), mgNoErr);
}

// One record per context for one name and kind, however many contexts and
// in whatever order they came: a later find of each gives its own record.
TEST_F(RefObjRegistryTest, EachContextFindsItsOwnRecordInEveryOrder) {
    Name const name("x");
    TDROMId const kind = UDId("K");
    // Counting from i + 1 keeps the first context at 0x10; a null pointer would mean no context at
    // all.
    auto const contextOf = [](size_t i) { return reinterpret_cast<ZBContext*>(0x10 * (i + 1)); };
    for (size_t n = 1; n <= 5; ++n) {
        // Filled in ascending order because next_permutation ends at the last ordering: only from
        // the first one does it go through all of them, 120 for five contexts.
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = i;
        do {
            SCOPED_TRACE(testing::Message() << n << " contexts, first " << order.front());
            std::map<size_t, uint32_t> made;
            for (size_t i : order)
                ASSERT_EQ(RefObjAddByName(name.h, &made[i], kind, contextOf(i)), mgNoErr);
            // A count of n shows that no two contexts share a record; the same count after the
            // second pass shows that the finds added none.
            EXPECT_EQ(RefObjListCount(kRefObjGenericList), static_cast<int32_t>(n));
            for (size_t i : order) {
                uint32_t again = 0;
                ASSERT_EQ(RefObjAddByName(name.h, &again, kind, contextOf(i)), mgNoErr);
                EXPECT_EQ(again, made[i]);
            }
            EXPECT_EQ(RefObjListCount(kRefObjGenericList), static_cast<int32_t>(n));
            // The registry must be empty again before the next ordering, or its count would start
            // too high.
            for (auto const& [i, refnum] : made)
                EXPECT_EQ(RefObjRemove(refnum), mgNoErr);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST_F(RefObjRegistryTest, OpenCountsRiseWithEveryFindAndStopAtZero) {
    Name const name("USB0::0x1::0x2::SN::INSTR");
    uint32_t r = 0;
    ASSERT_EQ(RefObjFindOrAdd(name.h, &r, TDRVisaRefnum(), false, true, nullptr), mgNoErr);
    RefObjLock const lock;
    GenericRefObject* const obj = RefObjFindIndex(r);
    ASSERT_NE(obj, nullptr);
    // The single call that added the record already leaves its count at 2; the find that follows
    // makes it 3.
    EXPECT_EQ(RefObjOpenCount(obj), 2);
    ASSERT_EQ(RefObjFindOrAdd(name.h, &r, TDRVisaRefnum(), false, false, nullptr), mgNoErr);
    EXPECT_EQ(RefObjOpenCount(obj), 3);
    // Three steps bring the count from 3 to 0 and the last two must change nothing. The step up
    // afterwards proves it: a count that had gone to -2 would now be -1, not 1.
    for (int i = 0; i < 5; ++i)
        RefObjOpenCountDown(obj);
    EXPECT_EQ(RefObjOpenCount(obj), 0);
    RefObjOpenCountUp(obj);
    EXPECT_EQ(RefObjOpenCount(obj), 1);
    EXPECT_EQ(RefObjRemove(r), mgNoErr);
}

TEST_F(RefObjRegistryTest, ShutdownDisposesEveryRecordAndTheirRefnumsGoStale) {
    Name const visa("ASRL9::INSTR"), user("user 9");
    uint32_t v = 0, u = 0;
    ASSERT_EQ(RefObjFindOrAdd(visa.h, &v, TDRVisaRefnum(), false, true, nullptr), mgNoErr);
    ASSERT_EQ(RefObjAddByName(user.h, &u, UDId("Kind9"), nullptr), mgNoErr);
    // Gives one record a session, so shutdown has to dispose of a record in use as well as one
    // without a session.
    ASSERT_EQ(RefObjSetSession(v, 3), mgNoErr);
    RefObjUnInit();
    EXPECT_EQ(RefObjListCount(kRefObjVisaList), 0);
    EXPECT_EQ(RefObjListCount(kRefObjGenericList), 0);
    EXPECT_EQ(RefObjFindIndex(v), nullptr);
    EXPECT_EQ(RefObjFindIndex(u), nullptr);
    EXPECT_EQ(RefObjRemove(v), mgArgErr);
    // The registry works on after it.
    RefObjInit();
    uint32_t again = 0;
    ASSERT_EQ(RefObjFindOrAdd(visa.h, &again, TDRVisaRefnum(), false, true, nullptr), mgNoErr);
    // Same name, new refnum: a caller still holding v from before the shutdown does not reach the
    // new record.
    EXPECT_NE(again, v);
    EXPECT_EQ(RefObjRemove(again), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
