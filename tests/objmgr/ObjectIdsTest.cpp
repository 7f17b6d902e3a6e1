// Sizes of object-id blocks by kind, bounded by the bytes there, and the
// session look-up of generic refnums, which finds no session yet.
#include "objmgr/ObjectIds.h"

#include <gtest/gtest.h>

#include <vector>

#include "objmgr/GenericSessions.h"
#include "typedesc/core/TDServices.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The third argument points just past the last byte, so each block is bounded by exactly the bytes
// its case lists.
int32_t SizeOf(Bytes const& b, int32_t version = 0) {
    return RIDoFlatSize(b.data(), version, b.data() + b.size());
}

TEST(ObjectIdsTest, BlocksAreSizedByKindWithinTheirBytes) {
    // Sizes include the two-byte kind word. The I/O name takes a length byte and two characters,
    // which makes 5 and is padded to 6. The class-name object reference adds up as 2 + 2 + 2 + 4 +
    // 2 = 12. A sized body's length counts its own word, so the queue is 2 + 4 = 6 and its last
    // two bytes stay out. A contained type that overruns counts as absent, but an overrunning name
    // gives -1.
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
    for (Case const& c : cases)
        EXPECT_EQ(SizeOf(c.block, c.version), c.size) << c.what;
    EXPECT_EQ(RIDoFlatSize(nullptr, 0, nullptr), -1);
}

TEST(ObjectIdsTest, NoGenericRefnumHasASessionYet) {
    // Both results start at 9, so the zeros checked below must have been written by the call.
    uint32_t session = 9;
    int32_t found = 9;
    EXPECT_EQ(GMCookieToSesn(0x100001, &session, &found), mgNoErr);
    EXPECT_EQ(session, 0u);
    EXPECT_EQ(found, 0);
    session = 9;
    // The session is zeroed even though the missing found pointer makes the call fail.
    EXPECT_EQ(GMCookieToSesn(0x100001, &session, nullptr), mgArgErr);
    EXPECT_EQ(session, 0u);
    EXPECT_EQ(GMCookieToSesn(0x100001, nullptr, &found), mgArgErr);
}

TEST(ObjectIdsTest, TheInstallersEnterTheServices) {
    // The installers write into a shared table, so a copy is put back at the end. The checks
    // between are EXPECTs, which let a failing test still reach that restore.
    TDServices const saved = GetTDServices();
    InstallObjectIdServices();
    InstallGenericSessionServices();
    EXPECT_EQ(GetTDServices().flatRIDoSize, &RIDoFlatSize);
    EXPECT_EQ(GetTDServices().cookieToSession, &GMCookieToSesn);
    GetTDServices() = saved;
}

}  // namespace
