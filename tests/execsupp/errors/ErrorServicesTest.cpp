// The start-up of the error clusters: their callback slots, and the setter
// behind the OLE and .NET error clusters.
#include "execsupp/errors/ErrorServices.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "dotnet/DotNetErrorCluster.h"
#include "execsupp/errors/CallChain.h"
#include "execsupp/errors/ErrorClusters.h"
#include "execsupp/errors/ErrorOutOccurred.h"
#include "execsupp/errors/ErrorTestSupport.h"
#include "manager/app/GenCallbackSlots.h"
#include "ole/OleConversions.h"
#include "support/LStrTestSupport.h"

namespace ZB_FILE_LOCAL {

// InstallErrorClusterServices is run first in each test, and its effect is then checked from two
// sides. One test compares the address registered in each callback slot with the routine that
// belongs there. The other calls the OLE and .NET setters, which reach the error cluster code
// through what was installed, and looks at the clusters they fill.
class ErrorServicesTest : public ErrorsFixture {};

TEST_F(ErrorServicesTest, EveryRoutineTakesItsSlot) {
    ASSERT_EQ(InstallErrorClusterServices(), mgNoErr);
    struct Slot {
        int32_t slot;
        uintptr_t routine;
    };
    // Callers find these routines by number, so a swapped pair would call a function with the
    // wrong arguments. Casting to uintptr_t lets routines with different signatures share one
    // table.
    Slot const slots[] = {
        {483, reinterpret_cast<uintptr_t>(&GetCallChain)},
        {484, reinterpret_cast<uintptr_t>(&SetErrorIOClust)},
        {485, reinterpret_cast<uintptr_t>(&SetErrorIOClustFromRsrc)},
        {486, reinterpret_cast<uintptr_t>(&SetErrorIOClustWithArg)},
        {714, reinterpret_cast<uintptr_t>(&ErrorOutOccurred)},
        {752, reinterpret_cast<uintptr_t>(&SetErrorIOClustWithArgAndSrc)},
        {817, reinterpret_cast<uintptr_t>(&SetErrorIOClustWithRsrcAndParamBlock)},
        {818, reinterpret_cast<uintptr_t>(&SetErrorIOClustWithRsrcAndErrString)},
        {819, reinterpret_cast<uintptr_t>(&SetErrorIOClustForPropNode)},
    };
    for (Slot const& s : slots) {
        SCOPED_TRACE(s.slot);
        EXPECT_EQ(GenCallbackSlotRoutine(s.slot), s.routine);
    }
}

// No stand-in answer is left below: both layers' clusters are set for real.
TEST_F(ErrorServicesTest, TheOleAndDotNetClustersGetTheRealSetter) {
    ASSERT_EQ(InstallErrorClusterServices(), mgNoErr);
    // Starts zeroed, so the status and code checked below can only come from the setter.
    ErrorIOClust ole{};
    EXPECT_EQ(SetOLEVariantErrorIOClust(&ole, 1, 5, 0, nullptr), mgNoErr);
    EXPECT_EQ(ole.status, 1);
    EXPECT_EQ(ole.code, 5);
    ErrorIOClust dotnet{};
    // The list number is turned into the source text, so "Open File" shows that the real setter
    // ran and not just that the call returned mgNoErr.
    EXPECT_EQ(DotNetSetErrorIOClust(&dotnet, 1, 1172, kOpenFileList, nullptr), mgNoErr);
    EXPECT_EQ(LStrText(dotnet.source), "Open File");
    // The source strings belong to whoever owns the clusters, here the test.
    DSDisposeHandle(reinterpret_cast<UHandle>(ole.source));
    DSDisposeHandle(reinterpret_cast<UHandle>(dotnet.source));
}

}  // namespace ZB_FILE_LOCAL
