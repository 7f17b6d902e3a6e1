// The oracle's queues by index. Appends run under the oracle's queues lock;
// a look-up takes no lock: a full table is replaced by a larger one that is
// published once filled, and the old ones stay with the table, so a reader
// always sees a whole table and a queue never moves.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "execsupp/events/EventQueue.h"
#include "manager/report/MgErr.h"

class QueueTable {
public:
    QueueTable() = default;
    ~QueueTable() = default;
    QueueTable(QueueTable const&) = delete;
    QueueTable& operator=(QueueTable const&) = delete;

    // Null for a negative index or one past the end.
    QueueObject* At(int32_t index) const;
    std::size_t Size() const;
    // mFullErr without memory, the queue then freed.
    MgErr Append(std::unique_ptr<QueueObject> queue);
    // Exchanges the queues of both; no look-up may run in the one that
    // goes meanwhile.
    void Swap(QueueTable& other);

private:
    struct Slots {
        explicit Slots(std::size_t capacity) : at(capacity) {}
        std::vector<std::atomic<QueueObject*>> at;
        std::atomic<std::size_t> size{0};
    };

    std::atomic<Slots*> m_published{nullptr};
    std::vector<std::unique_ptr<Slots>> m_tables;  // the published one last
    std::vector<std::unique_ptr<QueueObject>> m_owned;
};
