// Entries other code calls in the running engine: every routine of the
// callback table that a layer above installs is in its slot after the
// start-up, compiled code's quit is replaced by a quit notification, and the
// run-time menu procedures answer through their selectors.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/SandboxedEngine.h"
#include "editor/events/EventFilter.h"
#include "editor/events/MainEventProc.h"
#include "editor/events/QuitHandling.h"
#include "editor/shell/ShellStubs.h"
#include "exec/sync/PostedProc.h"
#include "execsupp/PostedProcSelector.h"
#include "execsupp/fileio/FileDialogs.h"
#include "manager/app/EventQueue.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/app/WindowManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "platform/PlatformModules.h"

class DataSpace;

namespace ZB_FILE_LOCAL {

class EntryPointWiringTest : public SandboxedEngineLoopTest {};

TEST_F(EntryPointWiringTest, EveryInstalledSlotHasItsRoutineAfterTheStartUp) {
    std::vector<std::string> empty;
    for (size_t i = 0; i < GenCallbackInstalledSlotCount(); ++i) {
        GenCallbackSlot const row = GenCallbackInstalledSlot(i);
        if (row.address == 0)
            empty.push_back(std::to_string(row.slot) + " " + row.name);
        else
            EXPECT_EQ(GenCallbackSlotRoutine(row.slot), row.address) << row.slot;
    }
    EXPECT_EQ(empty, std::vector<std::string>{});
}

std::atomic<int32_t> gNotified{0};

// An entry point as external code finds it: by name in the system symbol table.
template <typename Fn>
Fn* ExportedEntry(char const* name) {
    char* value = nullptr;
    return symFindByName(sysSymTbl, name, &value, nullptr) == OK ? reinterpret_cast<Fn*>(value) : nullptr;
}

// Compiled code asks for the quit through its slot; the notification fires
// instead and the engine keeps running.
TEST_F(EntryPointWiringTest, AQuitNotificationReplacesTheQuitCompiledCodeAsksFor) {
    gNotified = 0;
    Occurrence const occ = AllocOccur();
    ASSERT_NE(occ, 0u);
    OccHandler const handler = AllocOccurHdlr(occ, [](uintptr_t) { gNotified.store(1); }, 0);
    ASSERT_EQ(OnOccurrence(handler, 0), mgNoErr);
    auto* const install = ExportedEntry<decltype(InstallQuitNotification)>("InstallQuitNotification");
    ASSERT_EQ(install, &InstallQuitNotification);
    Occurrence aborted = 0;
    ASSERT_EQ(install(occ, 1, &aborted), mgNoErr);
    EXPECT_NE(aborted, 0u);
    auto const shutDown = reinterpret_cast<void (*)(DataSpace*)>(GenCallbackSlotRoutine(626));
    ASSERT_NE(shutDown, nullptr);
    shutDown(nullptr);
    EXPECT_TRUE(PumpUntil([] { return gNotified.load() != 0; }));
    EXPECT_EQ(gExitNow.load(), 0);
    EXPECT_EQ(IsAppQuitting(), 0);
    EXPECT_EQ(install(occ, 0, nullptr), mgNoErr);
    EXPECT_EQ(install(occ, 0, nullptr), 42);
    DeallocOccurHdlr(handler);
    DeallocOccur(occ);
}

// The run-time menus are not supported: each procedure the execution system
// finds by its selector stores 53 in the block and finishes.
TEST_F(EntryPointWiringTest, TheMenuProceduresAnswerThroughTheirSelectors) {
    struct Row {
        int32_t selector;
        PostedProcFn proc;
    } const rows[] = {
        {14, EnableMenuTrackingEventProc},
        {15, InsertMenuItemEventProc},
        {16, DeleteMenuItemEventProc},
        {17, SetMenuItemInfoEventProc},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.selector);
        PostedProcFn const proc = ExecPostedProcSelector(r.selector);
        ASSERT_EQ(proc, r.proc);
        FPMenuPB block{};
        block.header.record = AcquirePB(&block.header, proc, 0, nullptr);
        ASSERT_NE(block.header.record, nullptr);
        EXPECT_EQ(proc(&block.header), 0);
        EXPECT_EQ(block.error, mgNotSupported);
        ExecPostedProcRec::ReleasePB(block.header.record);
    }
}

// External code finds the entry but no descriptor filter to install here.
TEST_F(EntryPointWiringTest, NoDescriptorFilterIsInstalled) {
    auto* const install = ExportedEntry<decltype(InstallFDFilter)>("InstallFDFilter");
    ASSERT_EQ(install, &InstallFDFilter);
    int filter = 0;
    EXPECT_EQ(install(&filter), mgNotSupported);
    EXPECT_EQ(install(nullptr), mgNotSupported);
}

}  // namespace ZB_FILE_LOCAL
