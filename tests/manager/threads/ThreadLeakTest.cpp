// The leak reports of threads, mutexes and events written at teardown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "manager/memory/AllocTracker.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/ThEvent.h"
#include "manager/threads/ThreadManager.h"
#include "platform/HostRootSandbox.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

int32_t Idle(void* arg) {
    auto* done = static_cast<std::atomic<bool>*>(arg);
    done->store(true);
    return 0;
}

TEST(ThreadLeakTest, TrackersHandedOverByThInitReportWhatIsLeftAtTeardown) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    // Leak files go to the log folder under the host root.
    HostRootSandbox box;
    fs::path dir = box.Host("/c/tmp");

    // A fresh thread manager that owns three trackers.
    ThInit();
    ThUninit();
    ThSetAllocTrackers(NewAllocTracker(), NewAllocTracker(), NewAllocTracker());
    ThInit();
    ThInitStartUpThread();

    std::atomic<bool> done{false};
    ThThread leakedThread = nullptr;
    ASSERT_EQ(ThThreadCreate(&leakedThread, Idle, &done, "leaked"), mgNoErr);
    ThMutex leakedMutex = nullptr;
    ASSERT_EQ(ThMutexCreate(&leakedMutex, "leaked"), mgNoErr);
    ThEvent leakedEvent = nullptr;
    ASSERT_EQ(ThEventCreate(&leakedEvent, "leaked", 0), mgNoErr);
    ThEvent releasedEvent = nullptr;
    ASSERT_EQ(ThEventCreate(&releasedEvent, "released", 0), mgNoErr);
    ThEventDestroy(releasedEvent);

    ThDumpLeaks();

    // The thread tracker reports any leak; the mutex and event trackers only more than one.
    std::string threads = ReadHostFile(dir / "zbThreadLeaks.txt");
    EXPECT_NE(threads.find("Thread Leaks"), std::string::npos) << threads;
    std::string mutexes = ReadHostFile(dir / "zbMutexLeaks.txt");
    EXPECT_NE(mutexes.find("Mutex Leaks"), std::string::npos) << "the table's lock and one more";
    EXPECT_FALSE(fs::exists(dir / "zbEventLeaks.txt")) << "a single event is below the threshold";

    // The trackers are gone: nothing further is recorded or reported.
    while (!done.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ThThreadDestroy(leakedThread);
    ThMutexDestroy(leakedMutex);
    ThEventDestroy(leakedEvent);
    fs::remove_all(dir);
    ThDumpLeaks();
    EXPECT_FALSE(fs::exists(dir));
}

}  // namespace ZB_FILE_LOCAL
