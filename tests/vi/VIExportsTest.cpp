// The exported VI entries and the reservations of front-panel heaps.
#include <gtest/gtest.h>

#include <string>

#include "support/CapturedReports.h"
#include "support/ZoneTest.h"
#include "vi/FPHeapReserve.h"
#include "vi/VIExports.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using VIExportsTest = ZoneTest;

// Covers the lookup of a VI by name, the refusal to save run-time dialog VIs, and the counting of
// heap reservations. The lookup is replaced by a lambda that records the identity it is asked for
// and answers a fixed pointer. That lambda captures nothing, so both values travel through the
// globals here.
VirtualInstrument* g_found;
LinkIdentity g_asked;

TEST_F(VIExportsTest, FindVIByNameAsksTheLookupInTheMainContext) {
    EXPECT_EQ(FindVIByName(nullptr), nullptr);
    int marker = 0;
    // The pointer is only compared, so the address of a local int can stand for a VI.
    g_found = reinterpret_cast<VirtualInstrument*>(&marker);
    InstallFindVIByIdentity([](LinkIdentity const& identity) {
        g_asked = identity;
        return g_found;
    });
    EXPECT_EQ(FindVIByName(reinterpret_cast<unsigned char const*>("\x04" "m.vi")), g_found);
    InstallFindVIByIdentity(nullptr);
    unsigned char const* const name = g_asked.GetSimpleName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(name) + 1, name[0]), "m.vi");
    // The identity is built from the name alone and carries no path.
    EXPECT_EQ(g_asked.GetPath(), nullptr);
    g_asked = LinkIdentity();
}

TEST_F(VIExportsTest, RunTimeDialogVIsAreNotSaved) {
    EXPECT_EQ(SaveRunTimeDialogVIs(), mgNotSupported);
}

TEST_F(VIExportsTest, HeapReservationsSaturate) {
    CapturedReports reports;
    // One below the 16-bit limit: the first reservation reaches 0xFFFF without a report, the
    // second leaves the count there and warns.
    HeapReservation heap{kFPHeapClass, 0xFFFE};
    ReserveFPHeap(&heap);
    EXPECT_EQ(heap.count, 0xFFFF);
    EXPECT_EQ(reports.count(), 0u);
    ReserveFPHeap(&heap);
    EXPECT_EQ(heap.count, 0xFFFF) << "does not wrap to 0";
    EXPECT_EQ(reports.count(kDWarn), 1u);
    heap.count = 1;
    UnreserveFPHeap(&heap);
    EXPECT_EQ(heap.count, 0);
    // Releasing at 0 is the mirror case: the count stays 0 instead of wrapping to 0xFFFF, and a
    // second warning is reported.
    UnreserveFPHeap(&heap);
    EXPECT_EQ(heap.count, 0);
    EXPECT_EQ(reports.count(kDWarn), 2u);
    HeapReservation other{0x4F424A48, 0};
    ReserveFPHeap(&other);
    UnreserveFPHeap(&other);
    EXPECT_EQ(other.count, 0);
    ReserveFPHeap(nullptr);
    UnreserveFPHeap(nullptr);
    EXPECT_EQ(reports.count(), 2u) << "other classes and null are ignored";
}

}  // namespace ZB_FILE_LOCAL
