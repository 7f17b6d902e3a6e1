// An int32 payload handed from one thread to another and back, as a user
// event beside a std::mutex and condition variable. The engine's side posts
// the event to a queue that a consumer thread waits on the way an event
// structure does (the queue's occurrence, with a time-out) and takes off;
// the standard side hands a block holding the value to a peer thread under a
// mutex and condition variable. Both consumers give the value back to the
// poster the same way, so that the two round trips differ only in the way
// there.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "BenchSupport.h"
#include "exec/sync/EventOracle.h"
#include "execsupp/events/EventOracle.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"

// How long a poster waits for the value to come back, and a consumer for
// the next event before it waits again.
inline constexpr std::chrono::milliseconds kHandoverReplyWait{10000};
inline constexpr int32_t kHandoverEventWaitMs = 10000;

// The front user event's int32 value, then done with it; -1 for an empty
// queue.
inline int32_t TakeUserEventValue(int32_t queue) {
    EventD const* const record = gEventOracle.GetFrontEventData(queue);
    if (!record)
        return -1;
    int32_t value = 0;
    std::memcpy(&value, static_cast<UserEventFiredD const*>(record)->m_data, sizeof value);
    gEventOracle.DecrementHandlers(queue);
    return value;
}

// One value at a time from one thread to another, under a mutex and a
// condition variable.
template <typename T>
class Mailbox {
public:
    void Put(T value) {
        {
            std::lock_guard<std::mutex> const lock(m_mutex);
            m_item = std::move(value);
        }
        m_ready.notify_one();
    }
    // The value put, once it is there; nothing after the time-out.
    std::optional<T> Get(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_ready.wait_for(lock, timeout, [this] { return m_item.has_value(); }))
            return std::nullopt;
        std::optional<T> item = std::move(m_item);
        m_item.reset();
        return item;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::optional<T> m_item;
};

// One value in a block of its own, handed over under a mutex and taken
// once the condition variable says it is there, on the one thread.
class Handoff {
public:
    int32_t PostAndTake(int32_t value) {
        {
            std::lock_guard<std::mutex> const lock(m_mutex);
            m_item = std::make_unique<int32_t>(value);
        }
        m_ready.notify_one();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return m_item != nullptr; });
        std::unique_ptr<int32_t> const item = std::move(m_item);
        return *item;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::unique_ptr<int32_t> m_item;
};

// Compares, on one thread, posts to `queue` (registered for them or not)
// with the value taken back off beside a Handoff; post(value) is true when
// the post did what the registration makes of it.
template <typename Post>
void CompareUserEventPosts(benchmark::State& state, int32_t queue, bool registered, Post post) {
    constexpr int kBatch = 256;
    Handoff standard;
    int32_t n = 0, failures = 0;
    int64_t sum = 0;
    CompareInBatches(
        state, kBatch,
        [&] {
            ++n;
            if (!post(n))
                ++failures;
            else if (registered && TakeUserEventValue(queue) != n)
                ++failures;
        },
        [&] { sum += standard.PostAndTake(++n); });
    benchmark::DoNotOptimize(sum);
    Expect(state, failures == 0 && gEventOracle.QueueLength(queue) == 0,
           registered ? "a posted event did not come off the queue" : "a post with nobody registered was queued");
}

// The engine's consumer: an engine thread that waits on the queue's
// occurrence, takes the front event's value off and puts it into `back`.
class QueueConsumer {
public:
    QueueConsumer(int32_t queue, Occurrence occurrence) : m_queue(queue), m_occurrence(occurrence) {}
    ~QueueConsumer() { Stop(); }

    // True once the thread runs and waits.
    bool Start() {
        if (ThThreadCreate(&m_thread, Run, this, "user event consumer") != mgNoErr)
            return false;
        return m_started.Get(kHandoverReplyWait).value_or(false);
    }
    // True when the thread came to its end in time.
    bool Stop() {
        if (!m_thread)
            return true;
        m_stop.store(true);
        m_wake.Set();
        bool const ended = m_stopped.Get(kHandoverReplyWait).has_value();
        if (ended)
            ThThreadDestroy(m_thread);
        m_thread = nullptr;
        return ended;
    }
    Mailbox<int32_t> back;

private:
    static void OnFired(uintptr_t data) { reinterpret_cast<QueueConsumer*>(data)->m_fired = true; }

    static int32_t Run(void* arg) {
        auto* c = static_cast<QueueConsumer*>(arg);
        int32_t const slot = ThThreadGetIndex(nullptr);
        int32_t const group = ThreadGroupOf(slot);
        ThreadGroupSetProc(slot, Signal::Proc, reinterpret_cast<uintptr_t>(&c->m_wake));
        OccHandler const handler = AllocOccurHdlr(c->m_occurrence, OnFired, reinterpret_cast<uintptr_t>(c));
        c->m_started.Put(handler != 0);
        while (handler && !c->m_stop.load()) {
            c->m_fired = false;
            OnOccurrenceWithTimeout(handler, 0, kHandoverEventWaitMs);
            while (!c->m_fired && !c->m_stop.load()) {
                c->m_wake.Take(kHandoverReplyWait);
                OccurProcessGroup(group);
            }
            if (c->m_fired && !HandlerTimedOut(handler))
                c->back.Put(TakeUserEventValue(c->m_queue));
        }
        DeallocOccurHdlr(handler);
        ThreadGroupSetProc(slot, nullptr, 0);
        c->m_stopped.Put(true);
        return 0;
    }

    int32_t m_queue;
    Occurrence m_occurrence;
    ThThread m_thread = nullptr;
    Signal m_wake;
    bool m_fired = false;  // set by the handler, which runs on the thread
    std::atomic<bool> m_stop{false};
    Mailbox<bool> m_started, m_stopped;
};

// The standard side: a peer thread that takes each block from `forward` and
// puts its value into `back`.
class MutexCondvarPeer {
public:
    ~MutexCondvarPeer() {
        forward.Put(nullptr);
        m_thread.join();
    }
    Mailbox<std::unique_ptr<int32_t>> forward;
    Mailbox<int32_t> back;

private:
    std::thread m_thread{[this] {
        for (;;) {
            std::optional<std::unique_ptr<int32_t>> item = forward.Get(kHandoverReplyWait);
            if (item && !*item)
                return;
            if (item)
                back.Put(**item);
        }
    }};
};

// Compares the two round trips in batches. A queue observed by an
// occurrence of its own is made and given to `registerQueue(queue, on)` to
// register (and at the end unregister) it for the posts; post(value) posts
// the value and is true when it went out.
template <typename Register, typename Post>
void CompareUserEventHandovers(benchmark::State& state, Register registerQueue, Post post) {
    constexpr int kBatch = 8;
    Occurrence const occurrence = AllocOccur();
    int32_t queue = 0;
    if (!Expect(state, occurrence != 0, "the occurrence could not be made") ||
        !ExpectNoErr(state, gEventOracle.CreateQueueObject(&queue, occurrence, 0), "CreateQueueObject")) {
        DeallocOccur(occurrence);
        return;
    }
    if (ExpectNoErr(state, registerQueue(queue, true), "the registration")) {
        QueueConsumer consumer(queue, occurrence);
        MutexCondvarPeer peer;
        int32_t n = 0, failures = 0;
        if (Expect(state, consumer.Start(), "the consumer thread did not start"))
            CompareInBatches(
                state, kBatch,
                [&] {
                    ++n;
                    if (!post(n) || consumer.back.Get(kHandoverReplyWait) != n)
                        ++failures;
                },
                [&] {
                    ++n;
                    peer.forward.Put(std::make_unique<int32_t>(n));
                    if (peer.back.Get(kHandoverReplyWait) != n)
                        ++failures;
                });
        bool const stopped = consumer.Stop();
        registerQueue(queue, false);
        Expect(state, stopped, "the consumer thread did not stop");
        Expect(state, failures == 0, "a value did not come back as posted");
        Expect(state, gEventOracle.QueueLength(queue) == 0, "a posted event was left on the queue");
    }
    gEventOracle.DestroyQueueObject(queue, 1);
    DeallocOccur(occurrence);
}
