// Watchers of objects of an object heap.
#include "objheap/HeapWatcher.h"

#include <gtest/gtest.h>

#include <memory>

#include "objheap/support/TestObjHeap.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

class HeapWatcherTest : public MemoryTest {
protected:
    TestObjHeap m_heap{{Object(16), Object(8), Object(24)}};
};

TEST_F(HeapWatcherTest, TheVerifierIsTheNumberOfHWCH) {
    heapWatcher w(m_heap.heap(), m_heap.address(0));
    EXPECT_EQ(w.verifier, 0x48574348u);
    EXPECT_EQ(w.alive, 1);
    EXPECT_EQ(w.heap, m_heap.heap());
}

TEST_F(HeapWatcherTest, AWatcherInTheMiddleUnlinksItself) {
    heapWatcher first(m_heap.heap(), m_heap.address(0));
    auto middle = std::make_unique<heapWatcher>(m_heap.heap(), m_heap.address(1));
    heapWatcher last(m_heap.heap(), m_heap.address(2));
    EXPECT_EQ(m_heap.header()->watchers, &last);
    EXPECT_EQ(last.next, middle.get());
    middle.reset();
    EXPECT_EQ(m_heap.header()->watchers, &last);
    EXPECT_EQ(last.next, &first);
}

TEST_F(HeapWatcherTest, ObjectGoneReachesEveryWatcherOfTheObjectFromTheOneCalled) {
    heapWatcher a(m_heap.heap(), m_heap.address(0));
    heapWatcher b(m_heap.heap(), m_heap.address(1));
    heapWatcher c(m_heap.heap(), m_heap.address(0));  // the list: c, b, a
    b.ObjectGone(m_heap.address(0));
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.Get(), m_heap.address(1));
    EXPECT_EQ(c.Get(), m_heap.address(0));  // before the one called
}

TEST_F(HeapWatcherTest, ClearAllLetsWatchersOutliveTheirHeap) {
    auto a = std::make_unique<heapWatcher>(m_heap.heap(), m_heap.address(0));
    auto b = std::make_unique<heapWatcher>(m_heap.heap(), m_heap.address(1));
    m_heap.header()->watchers->ClearAll();
    for (heapWatcher const* w : {a.get(), b.get()}) {
        EXPECT_EQ(w->heap, nullptr);
        EXPECT_EQ(w->alive, 0);
        EXPECT_EQ(w->object, nullptr);
        EXPECT_EQ(w->next, nullptr);
        EXPECT_EQ(w->verifier, heapWatcher::kVerifier);
    }
    m_heap.header()->watchers = nullptr;  // the heap going away
    a.reset();
    b.reset();
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(HeapWatcherTest, AWatcherWithoutAHeapIsOnNoList) {
    int object = 0;
    heapWatcher w(nullptr, &object);
    EXPECT_EQ(w.Get(), &object);
    EXPECT_EQ(w.next, nullptr);
    EXPECT_EQ(m_heap.header()->watchers, nullptr);
}

TEST_F(HeapWatcherTest, AWrongVerifierIsReportedAndTheWatcherLeftAlone) {
    heapWatcher a(m_heap.heap(), m_heap.address(0));
    heapWatcher b(m_heap.heap(), m_heap.address(0));
    heapWatcher c(m_heap.heap(), m_heap.address(0));  // the list: c, b, a
    b.verifier = 0x48574349;
    EXPECT_EQ(b.Get(), nullptr);
    EXPECT_EQ(m_reports.count(kDWarn), 1u);
    EXPECT_EQ(m_reports.last().text, "bad verifier in heapWatcher");
    c.ObjectGone(m_heap.address(0));  // stops at b
    EXPECT_EQ(c.Get(), nullptr);
    EXPECT_EQ(b.alive, 1);
    EXPECT_EQ(a.Get(), m_heap.address(0));
    EXPECT_EQ(m_reports.count(kDWarn), 2u);
    b.verifier = heapWatcher::kVerifier;  // so that the watchers unlink as they go
}

TEST_F(HeapWatcherTest, DestroyingAWatcherWithAWrongVerifierUnlinksNothing) {
    heapWatcher a(m_heap.heap(), m_heap.address(0));
    {
        auto b = std::make_unique<heapWatcher>(m_heap.heap(), m_heap.address(1));
        b->verifier = 0;
        heapWatcher* const raw = b.get();
        b.reset();
        EXPECT_EQ(m_heap.header()->watchers, raw);  // left where it was
        EXPECT_EQ(m_reports.last().text, "bad verifier in heapWatcher");
        m_heap.header()->watchers = &a;
    }
}

}  // namespace ZB_FILE_LOCAL
