// The oracle's queue table: queues found by index at the address they were
// appended with while the table grows, also by readers racing the appends.
#include "execsupp/events/EventQueueTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "execsupp/events/EventTestSupport.h"

namespace ZB_FILE_LOCAL {

using events_test::EventsTest;

// Past several doublings of the table.
constexpr int kQueues = 200;

class QueueTableTest : public EventsTest {
protected:
    // Appends kQueues queues, each address into made.
    void Fill(QueueTable& table, std::vector<QueueObject*>& made) {
        // A failed ASSERT leaves Fill but not the test that called it, so a caller that depends on
        // a full table has to check its size.
        for (int i = 0; i < kQueues; ++i) {
            std::unique_ptr<QueueObject> queue = QueueObject::New();
            ASSERT_NE(queue, nullptr);
            // The address is taken before the move, since Append becomes the owner and leaves
            // queue empty.
            made.push_back(queue.get());
            ASSERT_EQ(table.Append(std::move(queue)), mgNoErr);
        }
    }
};

TEST_F(QueueTableTest, EveryQueueStaysAtItsIndexAndAddressAsTheTableGrows) {
    QueueTable table;
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.At(0), nullptr) << "an empty table";
    std::vector<QueueObject*> made;
    Fill(table, made);
    ASSERT_EQ(table.Size(), static_cast<std::size_t>(kQueues));
    // Compared after the last append, so a queue that had been moved by any of the growths would
    // show up here.
    for (int i = 0; i < kQueues; ++i)
        EXPECT_EQ(table.At(i), made[static_cast<std::size_t>(i)]) << i;
    // Valid indexes run from 0 to 199. One step outside on either side gives null, not a failure.
    EXPECT_EQ(table.At(-1), nullptr);
    EXPECT_EQ(table.At(kQueues), nullptr);
}

TEST_F(QueueTableTest, ASwapHandsEveryQueueOver) {
    QueueTable table, other;
    std::vector<QueueObject*> made;
    Fill(table, made);
    table.Swap(other);
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.At(0), nullptr);
    ASSERT_EQ(other.Size(), static_cast<std::size_t>(kQueues));
    EXPECT_EQ(other.At(kQueues - 1), made.back());
}

TEST_F(QueueTableTest, LookUpsRacingAppendsSeeEveryQueueAlreadyAppended) {
    QueueTable table;
    std::vector<QueueObject*> made;
    made.reserve(kQueues);
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    std::thread reader([&] {
        while (!done.load()) {
            // The size is read once per pass. Each index below it must already lead to a complete
            // queue in use, even if an append is growing the table at that moment.
            std::size_t const size = table.Size();
            for (std::size_t i = 0; i < size; ++i)
                if (!table.At(static_cast<int32_t>(i)) || table.At(static_cast<int32_t>(i))->State() != kQueueInUse)
                    misses.fetch_add(1);
        }
    });
    Fill(table, made);
    // Set after the last append, and the reader is joined before table goes out of scope.
    done.store(true);
    reader.join();
    EXPECT_EQ(misses.load(), 0);
}

}  // namespace ZB_FILE_LOCAL
