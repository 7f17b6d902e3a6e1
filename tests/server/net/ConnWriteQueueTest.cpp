// The write queue: order, duplicate suppression of the host-target and
// front-panel messages, removals, the count and tail under any sequence,
// the element pools, and many producers with one consumer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "QueueTestElm.h"
#include "manager/memory/MemoryManager.h"
#include "server/base/AsyncRef.h"
#include "server/net/ConnWriteQueue.h"
#include "server/net/FPConnWriteQueElm.h"
#include "server/net/RTConnWriteQueElm.h"
#include "server/net/TSConnWriteQueElm.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// The queue's elements by op-code, head first, and whether the tail is the last.
std::vector<int32_t> Walk(ConnWriteQueue& q) {
    std::vector<int32_t> ops;
    ConnWriteQueElm* last = nullptr;
    for (ConnWriteQueElm* e = q.First(); e; e = e->next) {
        ops.push_back(e->CurrentOpCode());
        last = e;
    }
    EXPECT_EQ(q.Tail(), last);
    EXPECT_EQ(q.Count(), static_cast<int32_t>(ops.size()));
    return ops;
}

class PoolsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ASSERT_EQ(RTConnWriteQueElm::InitPool(), mgNoErr);
        ASSERT_EQ(FPConnWriteQueElm::InitPool(), mgNoErr);
    }
};

struct Msg {
    uint32_t op;
    uint32_t channel;      // host-target channel; front-panel viRefS
    uint32_t hostChannel;  // host-target host channel; front-panel viRefC
    uintptr_t p0, p1, p3;
};

ConnWriteQueElm* NewRT(Msg const& m) {
    MsgInfo info{};
    info.opCode = m.op;
    info.channelID = m.channel;
    info.hostChannelID = m.hostChannel;
    info.params[0] = m.p0;
    info.params[1] = m.p1;
    info.params[3] = m.p3;
    return new RTConnWriteQueElm(info);
}

ConnWriteQueElm* NewFP(Msg const& m) {
    FPMsgInfo info{};
    info.opCode = m.op;
    info.viRefS = m.channel;
    info.viRefC = m.hostChannel;
    info.params[0] = m.p0;
    info.params[1] = m.p1;
    info.params[3] = m.p3;
    return new FPConnWriteQueElm(info);
}

using OnePoolsTest = PoolsTest;

// A second message offered while the first waits: is it queued?
TEST_F(OnePoolsTest, DuplicatesByOpCode) {
    struct Case {
        char const* what;
        ConnWriteQueElm* (*make)(Msg const&);
        Msg first, second;
        bool queued;
    } const cases[] = {
        {"RT 1114 same", NewRT, {1114, 5, 6, 0, 9, 0}, {1114, 5, 6, 0, 9, 0}, false},
        {"RT 1114 other object", NewRT, {1114, 5, 6, 0, 9, 0}, {1114, 5, 6, 0, 8, 0}, true},
        {"RT 1114 other channel", NewRT, {1114, 5, 6, 0, 9, 0}, {1114, 4, 6, 0, 9, 0}, true},
        {"RT 1114 other host channel", NewRT, {1114, 5, 6, 0, 9, 0}, {1114, 5, 7, 0, 9, 0}, true},
        {"RT 1114 P0 does not count", NewRT, {1114, 5, 6, 1, 9, 0}, {1114, 5, 6, 2, 9, 0}, false},
        {"RT 1186 same probe", NewRT, {1186, 5, 6, 0, 3, 0}, {1186, 5, 6, 0, 3, 0}, false},
        {"RT 1186 other probe", NewRT, {1186, 5, 6, 0, 3, 0}, {1186, 5, 6, 0, 4, 0}, true},
        {"RT 1166 same VI", NewRT, {1166, 5, 6, 0, 1, 0}, {1166, 5, 6, 0, 2, 0}, false},
        {"RT 1166 other VI", NewRT, {1166, 5, 6, 0, 1, 0}, {1166, 2, 6, 0, 1, 0}, true},
        {"RT 27 always", NewRT, {27, 5, 6, 0, 1, 0}, {27, 5, 6, 0, 1, 0}, true},
        {"RT 1164 always", NewRT, {1164, 5, 6, 0, 1, 0}, {1164, 5, 6, 0, 1, 0}, true},
        {"RT 1104 always", NewRT, {1104, 5, 6, 0, 0, 1}, {1104, 5, 6, 0, 0, 1}, true},
        {"RT other op-codes never", NewRT, {1110, 5, 6, 0, 1, 0}, {1110, 5, 6, 0, 1, 0}, true},
        {"RT different op-codes", NewRT, {1114, 5, 6, 0, 1, 0}, {1186, 5, 6, 0, 1, 0}, true},
        {"FP 20 same", NewFP, {20, 3, 0, 11, 0, 0}, {20, 3, 0, 11, 0, 0}, false},
        {"FP 20 other object", NewFP, {20, 3, 0, 11, 0, 0}, {20, 3, 0, 12, 0, 0}, true},
        {"FP 20 other VI", NewFP, {20, 3, 0, 11, 0, 0}, {20, 4, 0, 11, 0, 0}, true},
        {"FP 20 viRefC does not count", NewFP, {20, 3, 1, 11, 0, 0}, {20, 3, 2, 11, 0, 0}, false},
        {"FP 7 same", NewFP, {7, 3, 0, 11, 0, 0}, {7, 3, 0, 11, 0, 0}, false},
        {"FP 22 always", NewFP, {22, 3, 0, 1, 0, 0}, {22, 3, 0, 1, 0, 0}, true},
        {"FP 13 always", NewFP, {13, 3, 0, 1, 0, 0}, {13, 3, 0, 1, 0, 0}, true},
        {"FP other op-codes never", NewFP, {21, 3, 0, 1, 0, 0}, {21, 3, 0, 1, 0, 0}, true},
        {"FP 7 against 20", NewFP, {7, 3, 0, 1, 0, 0}, {20, 3, 0, 1, 0, 0}, true},
    };
    for (Case const& c : cases) {
        ConnWriteQueue q;
        int32_t queued = -1;
        q.Enqueue(c.make(c.first), 1, 0, &queued);
        EXPECT_EQ(queued, 1) << c.what;
        EXPECT_EQ(q.Enqueue(c.make(c.second), 1, 0, &queued), mgNoErr) << c.what;
        EXPECT_EQ(queued, c.queued ? 1 : 0) << c.what;
        std::vector<int32_t> expected{static_cast<int32_t>(c.first.op)};
        if (c.queued)
            expected.push_back(static_cast<int32_t>(c.second.op));
        EXPECT_EQ(Walk(q), expected) << c.what;
        // Without the check, everything is queued.
        q.Enqueue(c.make(c.second), 0, 0, &queued);
        EXPECT_EQ(queued, 1) << c.what;
    }
}

TEST_F(OnePoolsTest, FindAndRemoveDuplicate) {
    ConnWriteQueue q;
    q.Enqueue(NewFP({22, 3, 0, 0, 0, 0}), 0, 0, nullptr);
    q.Enqueue(NewFP({20, 3, 0, 11, 0, 0}), 0, 0, nullptr);
    std::unique_ptr<ConnWriteQueElm, void (*)(ConnWriteQueElm*)> probe(NewFP({20, 3, 0, 11, 0, 0}),
                                                                      [](ConnWriteQueElm* e) { e->DeleteSelf(); });
    int32_t replace = -1;
    EXPECT_EQ(q.FindDuplicate(probe.get(), &replace), 1);
    EXPECT_EQ(replace, 0);
    std::unique_ptr<ConnWriteQueElm, void (*)(ConnWriteQueElm*)> state(NewFP({22, 3, 0, 0, 0, 0}),
                                                                      [](ConnWriteQueElm* e) { e->DeleteSelf(); });
    EXPECT_EQ(q.FindDuplicate(state.get(), &replace), 0);
    EXPECT_EQ(q.RemoveDuplicate(state.get()), 0);
    EXPECT_EQ(q.RemoveDuplicate(probe.get()), 1);
    EXPECT_EQ(Walk(q), std::vector<int32_t>{22});
    EXPECT_EQ(q.RemoveDuplicate(probe.get()), 0);
}

TEST(ConnWriteQueueTest, HeadOfAnEmptyQueueIsAlsoItsTail) {
    DeletionLog log;
    ConnWriteQueue q;
    int32_t queued = 0;
    q.Enqueue(new QueueTestElm(&log, 1), 0, 1, &queued);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(q.First(), q.Tail());
    q.Enqueue(new QueueTestElm(&log, 2), 0, 0, nullptr);
    q.Enqueue(new QueueTestElm(&log, 3), 0, 1, nullptr);
    EXPECT_EQ(Walk(q), (std::vector<int32_t>{3, 1, 2}));
    ConnWriteQueElm* const head = q.Dequeue();
    EXPECT_EQ(head->CurrentOpCode(), 3);
    EXPECT_EQ(head->next, nullptr);
    head->DeleteSelf();
    EXPECT_EQ(Walk(q), (std::vector<int32_t>{1, 2}));
}

TEST(ConnWriteQueueTest, RemovalsKeepTheTailAtTheLastKept) {
    struct Case {
        std::vector<int32_t> keys;
        int32_t removed;
        std::vector<int32_t> left;
    } const cases[] = {
        {{1, 2, 1}, 1, {2}},     {{2, 1, 1}, 1, {1}},   {{1, 1}, 1, {}},
        {{2, 3, 1}, 1, {1, 2}},  {{1, 2, 3}, 4, {1, 2, 3}},
    };
    for (bool byChannel : {true, false}) {
        for (Case const& c : cases) {
            DeletionLog log;
            ConnWriteQueue q;
            for (std::size_t i = 0; i < c.keys.size(); ++i)
                q.Enqueue(new QueueTestElm(&log, static_cast<int32_t>(i + 1), c.keys[i]), 0, 0, nullptr);
            if (byChannel)
                q.RemoveForChannel(c.removed);
            else
                q.RemoveVIRef(static_cast<uint32_t>(c.removed), 1);
            std::vector<int32_t> ids = Walk(q);
            EXPECT_EQ(ids, c.left) << byChannel;
            EXPECT_EQ(log.Ids().size() + ids.size(), c.keys.size());
        }
    }
}

// The bounded offer: the limit first; then, when asked, the drop of an
// element equal to a queued one; else Enqueue's duplicate check.
TEST(ConnWriteQueueTest, EnqueueBelowKeepsTheLimitAndDropsEquals) {
    DeletionLog log;
    ConnWriteQueue q;
    struct Step {
        int32_t id;
        int32_t key;
        bool dropEquivalent;
        ConnOffer offer;
    } const steps[] = {
        {1, 5, true, ConnOffer::kQueued},  {2, 5, true, ConnOffer::kDropped}, {3, 5, false, ConnOffer::kDropped},
        {4, 0, false, ConnOffer::kQueued}, {5, 6, true, ConnOffer::kQueued},  {6, 7, false, ConnOffer::kFull},
        {7, 7, true, ConnOffer::kFull},
    };
    for (Step const& s : steps)
        EXPECT_EQ(q.EnqueueBelow(new QueueTestElm(&log, s.id, s.key), 3, s.dropEquivalent), s.offer) << s.id;
    EXPECT_EQ(Walk(q), (std::vector<int32_t>{1, 4, 5}));
    EXPECT_EQ(log.Ids(), (std::vector<int32_t>{2, 3, 6, 7}));
}

TEST_F(OnePoolsTest, RemoveVIRefBySide) {
    ConnWriteQueue q;
    q.Enqueue(NewFP({21, 3, 8, 0, 0, 0}), 0, 0, nullptr);
    q.Enqueue(NewFP({24, 8, 3, 0, 0, 0}), 0, 0, nullptr);
    q.RemoveVIRef(3, 1);
    EXPECT_EQ(Walk(q), std::vector<int32_t>{24});
    q.RemoveVIRef(3, 0);
    EXPECT_EQ(Walk(q), std::vector<int32_t>{});
}

// Random operations: the count always equals the linked elements, the tail
// is the last of them, the order is a model queue's, and every element is
// deleted once.
TEST(ConnWriteQueueTest, RandomOperationsKeepTheInvariant) {
    DeletionLog log;
    int32_t made = 0;
    {
        ConnWriteQueue q;
        std::deque<int32_t> model;
        std::vector<int32_t> keyOf(1);
        std::mt19937 random(117);
        for (int step = 0; step < 3000; ++step) {
            int const op = static_cast<int>(random() % 6);
            int32_t const key = static_cast<int32_t>(random() % 4);
            if (op <= 2) {
                int32_t const id = ++made;
                keyOf.push_back(key);
                bool const atHead = op == 1;
                int32_t queued = -1;
                q.Enqueue(new QueueTestElm(&log, id, key), 1, atHead, &queued);
                bool const dup =
                    key != 0 && std::any_of(model.begin(), model.end(), [&](int32_t m) { return keyOf[m] == key; });
                EXPECT_EQ(queued, dup ? 0 : 1);
                if (!dup)
                    atHead ? model.push_front(id) : model.push_back(id);
            } else if (op == 3) {
                ConnWriteQueElm* const e = q.Dequeue();
                ASSERT_EQ(e != nullptr, !model.empty());
                if (e) {
                    EXPECT_EQ(e->CurrentOpCode(), model.front());
                    model.pop_front();
                    e->DeleteSelf();
                }
            } else if (op == 4) {
                q.RemoveForChannel(key);
                std::erase_if(model, [&](int32_t m) { return keyOf[m] == key; });
            } else {
                q.RemoveVIRef(static_cast<uint32_t>(key), static_cast<int32_t>(random() % 2));
                std::erase_if(model, [&](int32_t m) { return keyOf[m] == key; });
            }
            ASSERT_EQ(Walk(q), std::vector<int32_t>(model.begin(), model.end())) << "step " << step;
        }
    }
    std::vector<int32_t> ids = log.Ids();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(static_cast<int32_t>(ids.size()), made);
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST(ConnWriteQueueTest, VIServerElementCarriesItsMessageId) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    UPtr buffer = DSNewPClr(20);
    buffer[7] = 42;
    TSConnWriteQueElm elm(buffer, 20);
    EXPECT_EQ(elm.CurrentOpCode(), 42);
    EXPECT_EQ(elm.ForChannel(0), 0);
    EXPECT_EQ(elm.NeedToCheckDuplicate(), 0);
    UPtr const taken = elm.TakeBuffer();
    EXPECT_EQ(taken, buffer);
    EXPECT_EQ(elm.CurrentOpCode(), -1);
    DSDisposePtr(taken);
    TSConnWriteQueElm shorter(DSNewPClr(6), 6);
    EXPECT_EQ(shorter.CurrentOpCode(), -1);
}

// Grows by exactly one block once the free elements run out, and returns
// to the elements in use before.
template <class Elm, class Make>
void ExpectPoolGrowth(int32_t block, Make make) {
    int32_t const elems = Elm::NumElems();
    int32_t const used = Elm::NumObjs();
    ASSERT_GE(elems, block);
    std::vector<Elm*> all;
    for (int32_t i = used; i < elems; ++i)
        all.push_back(make());
    EXPECT_EQ(Elm::NumElems(), elems);
    all.push_back(make());
    EXPECT_EQ(Elm::NumElems(), elems + block);
    EXPECT_EQ(Elm::NumObjs(), elems + 1);
    for (Elm* e : all)
        e->DeleteSelf();
    EXPECT_EQ(Elm::NumObjs(), used);
    EXPECT_EQ(Elm::NumElems(), elems + block);
}

TEST_F(OnePoolsTest, PoolsGrowByWholeBlocks) {
    ExpectPoolGrowth<RTConnWriteQueElm>(657, [] { return new RTConnWriteQueElm(); });
    CapturedReports reports;
    ExpectPoolGrowth<FPConnWriteQueElm>(600, [] { return new FPConnWriteQueElm(); });
    EXPECT_TRUE(reports.contains("FPConnWriteQueElm::new: allocated a new buffer.  totSize= "));
    EXPECT_TRUE(reports.contains(", usedCnt= "));
}

TEST_F(OnePoolsTest, PoolSurvivesItsShutdownAndASecondStart) {
    RTConnWriteQueElm::UnInitPool();
    ASSERT_EQ(RTConnWriteQueElm::InitPool(), mgNoErr);
    int32_t const used = RTConnWriteQueElm::NumObjs();
    (new RTConnWriteQueElm())->DeleteSelf();
    EXPECT_EQ(RTConnWriteQueElm::NumObjs(), used);
}

// An element still queued when the protocol shuts down returns to its pool
// under the pool's lock.
TEST_F(OnePoolsTest, ElementFreedAfterTheShutdownReturnsToItsPool) {
    int32_t const used = FPConnWriteQueElm::NumObjs();
    auto* const elm = new FPConnWriteQueElm();
    FPConnWriteQueElm::UnInitPool();
    elm->DeleteSelf();
    EXPECT_EQ(FPConnWriteQueElm::NumObjs(), used);
    ASSERT_EQ(FPConnWriteQueElm::InitPool(), mgNoErr);
}

// Connections made on several threads at once set the pool up while others
// already take elements from it (the thread-sanitizer build sees any race).
TEST_F(OnePoolsTest, PoolSetUpFromManyThreadsAtOnce) {
    int32_t const used = RTConnWriteQueElm::NumObjs();
    std::vector<std::thread> threads;
    std::atomic<int32_t> failures{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&failures] {
            for (int i = 0; i < 200; ++i) {
                if (RTConnWriteQueElm::InitPool() != mgNoErr)
                    ++failures;
                (new RTConnWriteQueElm())->DeleteSelf();
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(RTConnWriteQueElm::NumObjs(), used);
}

class CountingAsyncRef final : public AsyncRef {
public:
    CountingAsyncRef(int32_t* finished, int32_t* deleted)
        : AsyncRef(nullptr), m_finished(finished), m_deleted(deleted) {}
    ~CountingAsyncRef() override { ++*m_deleted; }
    void UserCancel() override {}
    void Finish(int err, unsigned char*, void*) override {
        EXPECT_EQ(err, 0);
        ++*m_finished;
    }
    char const* GetClassString() const override { return "CountingAsyncRef"; }

private:
    int32_t* m_finished;
    int32_t* m_deleted;
};

// The blocks a message owns go with it (the memory checks of the sanitizer
// builds see any left), the pending reference finished once.
TEST_F(OnePoolsTest, ElementsFreeWhatTheirMessagesOwn) {
    struct Owned {
        uint32_t op;
        int32_t param;
        bool handle;
    } const fp[] = {{23, 1, false}, {27, 3, false}, {45, 4, true}, {48, 3, true}, {49, 2, true}, {119, 2, false}};
    for (Owned const& o : fp) {
        FPMsgInfo info{};
        info.opCode = o.op;
        info.params[o.param] = o.handle ? reinterpret_cast<uintptr_t>(DSNewHandle(8))
                                        : reinterpret_cast<uintptr_t>(DSNewPtr(8));
        int32_t finished = 0;
        int32_t deleted = 0;
        if (o.op == 23)
            info.params[11] = reinterpret_cast<uintptr_t>(new CountingAsyncRef(&finished, &deleted));
        (new FPConnWriteQueElm(info))->DeleteSelf();
        EXPECT_EQ(finished, o.op == 23 ? 1 : 0) << o.op;
        EXPECT_EQ(deleted, o.op == 23 ? 1 : 0) << o.op;
    }
    Owned const rt[] = {{1188, 2, false}, {1211, 4, false}, {1220, 3, false}};
    for (Owned const& o : rt) {
        MsgInfo info{};
        info.opCode = o.op;
        info.params[o.param] = reinterpret_cast<uintptr_t>(DSNewPtr(8));
        (new RTConnWriteQueElm(info))->DeleteSelf();
    }
    // Null words are left alone.
    FPMsgInfo empty{};
    empty.opCode = 23;
    (new FPConnWriteQueElm(empty))->DeleteSelf();
}

// Eight threads offer messages while one takes them off: each arrives once,
// in the order its producer queued it.
TEST_F(OnePoolsTest, ManyProducersOneConsumer) {
    constexpr int kProducers = 8;
    constexpr int kEach = 2000;
    ConnWriteQueue q;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&q, p] {
            for (int i = 0; i < kEach; ++i) {
                FPMsgInfo info{};
                info.opCode = 21;
                info.viRefS = static_cast<uint32_t>(p);
                info.params[0] = static_cast<uintptr_t>(i);
                q.Enqueue(new FPConnWriteQueElm(info), 1, 0, nullptr);
            }
        });
    std::vector<int> next(kProducers, 0);
    int received = 0;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received < kProducers * kEach && std::chrono::steady_clock::now() < deadline) {
        ConnWriteQueElm* const e = q.Dequeue();
        if (!e) {
            std::this_thread::yield();
            continue;
        }
        FPMsgInfo const& m = static_cast<FPConnWriteQueElm*>(e)->Msg();
        EXPECT_EQ(m.params[0], static_cast<uintptr_t>(next[m.viRefS]));
        ++next[m.viRefS];
        ++received;
        e->DeleteSelf();
    }
    for (std::thread& t : producers)
        t.join();
    EXPECT_EQ(received, kProducers * kEach);
    EXPECT_EQ(q.Count(), 0);
}

}  // namespace ZB_FILE_LOCAL
