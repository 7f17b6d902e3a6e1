// Read sections for structures whose readers take no lock: a reader marks
// its thread inside while it walks, and a writer that unlinked something
// waits until every thread that was inside then has left before it frees
// it. Each thread marks a record of its own, so readers never write to a
// line another thread writes. Sections nest.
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
};

// This thread's record, registered on first use.
Record& Mine();

// Waits until every thread inside a section when it was called has left.
// Never from inside a section.
void WaitForReaders();

}  // namespace ReadSections

// A read section for the scope.
class ReadSection {
public:
    ReadSection() : m_record(ReadSections::Mine()) {
        if (m_record.depth++ == 0)
            m_record.sequence.store(m_record.sequence.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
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
