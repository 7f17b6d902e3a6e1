/*
 * Keeps one task at priority 110 busy and checks that its processor time appears in the second
 * figure of the usage query. The query works between ThreadTimeCounterInit and
 * ThreadTimeCounterUnInit and gives -1 outside them.
 */
#include "platform/PlatformThreadTime.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/PlatformTasks.h"

namespace ZB_FILE_LOCAL {

struct Spinner {
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
};

void Spin(void* argument) {
    auto* s = static_cast<Spinner*>(argument);
    while (!s->stop.load())
        ;
    s->done = true;
}

TEST(PlatformThreadTime, ProcessorTimeOfATaskCountsAtItsPriority) {
    // Starting from -1 shows that the refused query still writes 0.0 to all five outputs.
    double figures[5] = {-1, -1, -1, -1, -1};
    EXPECT_EQ(ThreadTimeGetPrioritizedCPUUsage(&figures[0], &figures[1], &figures[2], &figures[3], &figures[4]), -1);
    for (double f : figures)
        EXPECT_EQ(f, 0.0);
    ASSERT_EQ(ThreadTimeCounterInit(), 0);
    Spinner spinner;
    const int32_t tid = taskSpawn("tSpin", 110, VX_FP_TASK, 0, Spin, &spinner);
    ASSERT_GT(tid, 0);
    // The task runs until it has used some processor time of its own.
    uint64_t used = 0;
    while (taskCpuTimeGet(tid, &used) == OK && used < 20000000)
        taskDelay(1);
    double low = 0;
    double idle = 0;
    ASSERT_EQ(ThreadTimeGetPrioritizedCPUUsage(&idle, &low, nullptr, nullptr, nullptr), 0);
    spinner.stop = true;
    // The task uses spinner on this stack, so the test waits for done, the task's last access to
    // it.
    while (!spinner.done.load())
        taskDelay(1);
    taskDelete(tid);
    EXPECT_GT(low, 0.0);
    EXPECT_LE(low, 100.0);
    EXPECT_GE(idle, 0.0);
    // The small slack allows for rounding when the two figures are added.
    EXPECT_LE(idle + low, 100.0 + 1e-9);
    EXPECT_EQ(ThreadTimeCounterUnInit(), 0);
    EXPECT_EQ(ThreadTimeGetPrioritizedCPUUsage(&idle, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(taskCpuTimeGet(tid, &used), ERROR);
}

}  // namespace ZB_FILE_LOCAL
