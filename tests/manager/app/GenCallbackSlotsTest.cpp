// The slot list behind the callback table: its names, its numbers, its rows
// and the sink that follows the installs.
#include "manager/app/GenCallbackSlots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "manager/app/GenCallbackSlotNumbers.h"
#include "manager/diag/EventTracing.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "support/SlotExpectations.h"

namespace ZB_FILE_LOCAL {

// The slots without a routine.
std::set<int32_t> const kEmptySlots = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,
                                       15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,
                                       34,  35,  36,  38,  39,  40,  41,  45,  46,  47,  48,  49,  50,  51,  427,
                                       693, 715, 732, 735, 736, 737, 738, 767, 776, 777, 815, 825};

TEST(GenCallbackSlotNames, EveryAssignedSlotHasOneNameOfItsOwn) {
    ASSERT_EQ(kEmptySlots.size(), 57u);
    std::map<std::string, std::vector<int32_t>> slotsOf;
    for (int32_t slot = 0; slot < kGenCallbackSlotTotal; ++slot) {
        char const* name = GenCallbackSlotName(slot);
        if (kEmptySlots.count(slot) || slot == kSlotGenCallbacks) {
            EXPECT_EQ(name, nullptr) << slot;
            continue;
        }
        ASSERT_NE(name, nullptr) << slot;
        EXPECT_GT(std::strlen(name), 0u) << slot;
        slotsOf[name].push_back(slot);
    }
    size_t named = 0;
    for (auto const& [name, slots] : slotsOf) {
        named += slots.size();
        if (name == "ReturnNotSupported")
            EXPECT_EQ(slots, (std::vector<int32_t>{653, 654, 655}));
        else
            EXPECT_EQ(slots.size(), 1u) << name << " is the name of several slots";
    }
    EXPECT_EQ(named, 800u);
    EXPECT_EQ(GenCallbackSlotName(-1), nullptr);
    EXPECT_EQ(GenCallbackSlotName(kGenCallbackSlotTotal), nullptr);
}

TEST(GenCallbackSlotNames, RowsCarryTheNamesOfTheirSlots) {
    for (size_t i = 0; i < gGenCallbackSlotCount; ++i)
        EXPECT_STREQ(GenCallbackSlotName(gGenCallbackSlots[i].slot), gGenCallbackSlots[i].name);
    for (size_t i = 0; i < GenCallbackInstalledSlotCount(); ++i) {
        GenCallbackSlot const row = GenCallbackInstalledSlot(i);
        EXPECT_STREQ(GenCallbackSlotName(row.slot), row.name);
    }
}

TEST(GenCallbackSlotNumbers, NameTheSlotsOfTheList) {
    struct Case {
        int slot;
        char const* name;
    };
    Case const cases[] = {
        {kSlotisnan, "isnan"},
        {kSlotfmodl, "fmodl"},
        {kSlotRTfAbsS, "RTfAbsS"},
        {kSlotRTfMaxMinX, "RTfMaxMinX"},
        {kSlotParseAddressString, "ParseAddressString"},
        {kSlotVIEntrance, "VIEntrance"},
        {kSlotExecPostedProcRec_Post, "ExecPostedProcRec::Post"},
        {kSlotVIEnt, "VIEnt"},
        {kSlotReturnNotSupported, "ReturnNotSupported"},
        {kSlotOleGetInterfacePtrFromTypeDescriptor, "OleGetInterfacePtrFromTypeDescriptor"},
        {kSlotCompareSceneRefs, "CompareSceneRefs"},
    };
    for (Case const& c : cases)
        EXPECT_STREQ(GenCallbackSlotName(c.slot), c.name) << c.slot;
    EXPECT_EQ(kSlotVIEntrance, 445);
    EXPECT_EQ(kSlotExecPostedProcRec_Post, 453);
    EXPECT_EQ(kSlotReturnNotSupported, 653);
    EXPECT_EQ(kSlotCompareSceneRefs, 856);
    EXPECT_EQ(kSlotGenCallbacks, 857);
    EXPECT_EQ(kGenCallbackSlotTotal, 858);
}

TEST(GenCallbackSlots, PathAndEventLoggingSlotsNameTheirRoutines) {
    ExpectSlotRows({
        ZB_EXPECTED_SLOT(433, FEmptyPath),
        ZB_EXPECTED_SLOT(434, FNotAPath),
        ZB_EXPECTED_SLOT(435, FTextToPath),
        ZB_EXPECTED_SLOT(436, FPathCmpLexical),
        ZB_EXPECTED_SLOT(437, FIsAPath),
        ZB_EXPECTED_SLOT(438, FIsEmptyPath),
        ZB_EXPECTED_SLOT(439, FPathToDSString),
        ZB_EXPECTED_SLOT(440, FStringToPath),
        ZB_EXPECTED_SLOT(728, EventLoggingEnable),
        ZB_EXPECTED_SLOT(729, EventLoggingGetFlags),
        ZB_EXPECTED_SLOT(730, EventLoggingSetFlags),
        ZB_EXPECTED_SLOT(731, EventLoggingEnumLogEntry),
        ZB_EXPECTED_SLOT(733, EventLoggingLogUserEvent),
        ZB_EXPECTED_SLOT(734, EventLoggingLogUserBuffer),
    });
}

std::vector<std::pair<int32_t, uintptr_t>> gSunk;

void RecordingSink(int32_t slot, uintptr_t address) {
    gSunk.emplace_back(slot, address);
}

int32_t SomeRoutine() {
    return 7;
}

TEST(GenCallbackSlotSink, GetsEveryInstalledRowThenEveryInstall) {
    gSunk.clear();
    SetGenCallbackSlotSink(RecordingSink);
    ASSERT_EQ(gSunk.size(), GenCallbackInstalledSlotCount());
    for (size_t i = 0; i < gSunk.size(); ++i) {
        EXPECT_EQ(gSunk[i].first, GenCallbackInstalledSlot(i).slot);
        EXPECT_EQ(gSunk[i].second, 0u);
    }

    gSunk.clear();
    uintptr_t const routine = reinterpret_cast<uintptr_t>(&SomeRoutine);
    EXPECT_EQ(InstallOneSlot(771, "DotNetReleaseInstance", routine), mgNoErr);
    EXPECT_EQ(InstallOneSlot(771, "DotNetDownCast", routine), mgArgErr);
    EXPECT_EQ(InstallOneSlot(509, "DSDisposeHandle", routine), mgArgErr);
    EXPECT_EQ(InstallOneSlot(771, "DotNetReleaseInstance", 0), mgNoErr);
    using Sunk = std::vector<std::pair<int32_t, uintptr_t>>;
    EXPECT_EQ(gSunk, (Sunk{{771, routine}, {771, 0}}));

    // A sink set later learns of what was installed before.
    SetGenCallbackSlotSink(nullptr);
    EXPECT_EQ(InstallOneSlot(802, "UDClassInstCopy", routine), mgNoErr);
    gSunk.clear();
    SetGenCallbackSlotSink(RecordingSink);
    SetGenCallbackSlotSink(nullptr);
    EXPECT_EQ(InstallOneSlot(802, "UDClassInstCopy", 0), mgNoErr);
    int found = 0;
    for (auto const& [slot, address] : gSunk)
        if (slot == 802) {
            ++found;
            EXPECT_EQ(address, routine);
        }
    EXPECT_EQ(found, 1);
}

}  // namespace ZB_FILE_LOCAL
