// Read sections for structures whose readers take no lock: a reader marks
// its thread inside while it walks, and a writer that unlinked something
// waits until every thread that was inside then has left before it frees
// it. Each thread marks a record of its own, so readers never write to a
// line another thread writes. Sections nest. Where the system runs
// process-wide barriers, the writer runs one before it looks at the
// records, and a reader's mark needs no barrier of its own.
#pragma once

#include <atomic>
#include <cstdint>

namespace ReadSections {

// One thread's record: odd while the thread is inside a section.
struct alignas(64) Record {
    std::atomic<uint32_t> sequence{0};
    std::atomic<uint32_t> inUse{0};
    Record* next = nullptr;
    uint32_t depth = 0;
    // The writers run a process-wide barrier before they read the marks.
    bool light = false;
};

// This thread's record once registered.
extern constinit thread_local Record* t_mine;
// Registers this thread's record.
Record& Register();
// This thread's record, registered on first use.
inline Record& Mine() {
    Record* const r = t_mine;
    return r ? *r : Register();
}

// Waits until every thread inside a section when it was called has left.
// Never from inside a section.
void WaitForReaders();

}  // namespace ReadSections

// A read section for the scope.
class ReadSection {
public:
    ReadSection() : m_record(ReadSections::Mine()) {
        if (m_record.depth++ != 0)
            return;
        uint32_t const inside = m_record.sequence.load(std::memory_order_relaxed) + 1;
        if (m_record.light) {
            m_record.sequence.store(inside, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);
        } else {
            m_record.sequence.store(inside, std::memory_order_seq_cst);
        }
    }
    ~ReadSection() {
        if (--m_record.depth == 0)
            m_record.sequence.store(m_record.sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    ReadSection(ReadSection const&) = delete;
    ReadSection& operator=(ReadSection const&) = delete;

private:
    ReadSections::Record& m_record;
};
