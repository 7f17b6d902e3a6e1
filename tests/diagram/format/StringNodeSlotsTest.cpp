/*
 * Installs the diagram format services and checks that each listed callback slot then yields the
 * address of the expected string routine.
 */
#include "diagram/format/StringNodeSlots.h"

#include <gtest/gtest.h>

#include "diagram/format/ExternalStrings.h"
#include "diagram/format/FormatServices.h"
#include "diagram/format/MatchPattern.h"
#include "diagram/format/RegExp.h"
#include "diagram/format/Spreadsheet.h"
#include "diagram/format/StringHelpers.h"
#include "diagram/format/Tokenize.h"
#include "manager/app/GenCallbackSlots.h"

namespace ZB_FILE_LOCAL {

TEST(StringNodeSlotsTest, TheFormatServicesInstallTheStringRoutines) {
    // Stops the test on failure, since the lookups below mean nothing without the installed table.
    ASSERT_EQ(InstallDiagramFormatServices(), mgNoErr);
    struct {
        int32_t slot;
        // The routines have different signatures, so their addresses are held as integers, the
        // form in which the lookup result is compared. The slot numbers are written out, so
        // renumbering a slot means changing its row here too.
        uintptr_t routine;
    } const rows[] = {
        {533, reinterpret_cast<uintptr_t>(&LStrToXStr)},
        {534, reinterpret_cast<uintptr_t>(&XStrToLStr)},
        {535, reinterpret_cast<uintptr_t>(&LStrToInnerLStrXStr)},
        {536, reinterpret_cast<uintptr_t>(&InnerLStrXStrToLStr)},
        {572, reinterpret_cast<uintptr_t>(&ArrayToTable)},
        {573, reinterpret_cast<uintptr_t>(&TableToArray)},
        {587, reinterpret_cast<uintptr_t>(&SubStrCmp)},
        {598, reinterpret_cast<uintptr_t>(&LexClass)},
        {603, reinterpret_cast<uintptr_t>(&TokenizeString)},
        {604, reinterpret_cast<uintptr_t>(&MatchPattern)},
        {605, reinterpret_cast<uintptr_t>(&MakePattern)},
        {607, reinterpret_cast<uintptr_t>(&FormatStrip)},
        {608, reinterpret_cast<uintptr_t>(&IndexLineConcat)},
        {609, reinterpret_cast<uintptr_t>(&IndexStrip)},
        {610, reinterpret_cast<uintptr_t>(&SelectStrip)},
        {822, reinterpret_cast<uintptr_t>(&RegExpReplace)},
        {824, reinterpret_cast<uintptr_t>(&LocaleAwareStringArraySort)},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the slot number is printed because
    // bare addresses wouldn't show which row failed.
    for (auto const& r : rows)
        EXPECT_EQ(GenCallbackSlotRoutine(r.slot), r.routine) << r.slot;
}

}  // namespace ZB_FILE_LOCAL
