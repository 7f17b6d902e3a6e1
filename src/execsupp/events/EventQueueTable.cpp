#include "execsupp/events/EventQueueTable.h"

#include <new>
#include <utility>

namespace {
constexpr std::size_t kFirstCapacity = 16;
}  // namespace

QueueObject* QueueTable::At(int32_t index) const {
    Slots const* const slots = m_published.load(std::memory_order_acquire);
    if (!slots || index < 0 || static_cast<std::size_t>(index) >= slots->size.load(std::memory_order_acquire))
        return nullptr;
    return slots->at[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

std::size_t QueueTable::Size() const {
    Slots const* const slots = m_published.load(std::memory_order_acquire);
    return slots ? slots->size.load(std::memory_order_acquire) : 0;
}

MgErr QueueTable::Append(std::unique_ptr<QueueObject> queue) {
    Slots* slots = m_published.load(std::memory_order_relaxed);
    std::size_t const size = slots ? slots->size.load(std::memory_order_relaxed) : 0;
    try {
        m_owned.reserve(size + 1);
        if (!slots || size == slots->at.size()) {
            m_tables.reserve(m_tables.size() + 1);
            auto larger = std::make_unique<Slots>(slots ? 2 * size : kFirstCapacity);
            for (std::size_t i = 0; i < size; ++i)
                larger->at[i].store(slots->at[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
            larger->size.store(size, std::memory_order_relaxed);
            slots = larger.get();
            m_tables.push_back(std::move(larger));
            m_published.store(slots, std::memory_order_release);
        }
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    slots->at[size].store(queue.get(), std::memory_order_relaxed);
    slots->size.store(size + 1, std::memory_order_release);
    m_owned.push_back(std::move(queue));
    return mgNoErr;
}

void QueueTable::Swap(QueueTable& other) {
    Slots* const mine = m_published.load(std::memory_order_relaxed);
    m_published.store(other.m_published.load(std::memory_order_relaxed), std::memory_order_release);
    other.m_published.store(mine, std::memory_order_release);
    m_tables.swap(other.m_tables);
    m_owned.swap(other.m_owned);
}
