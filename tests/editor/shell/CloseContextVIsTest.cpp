// The close of a context's link objects: every bucket walked with its count
// read again after each object, objects of other contexts left alone, and
// one close operation around it all that ends on every path out.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "editor/base/LinkObjBuckets.h"
#include "editor/base/MainEventServices.h"
#include "editor/shell/ShellContextServices.h"
#include "linker/LinkerServices.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

ZBContext* Ctx(intptr_t n) {
    return reinterpret_cast<ZBContext*>(n);
}

struct Object {
    std::string name;
    ZBContext* context;
};

// Buckets of named objects; purging one records it and, when asked, takes
// it out of its bucket (the next object then moves into its place).
class FakeBuckets final : public LinkObjBuckets {
public:
    void Add(int32_t bucket, std::string name, ZBContext* context) {
        m_buckets[bucket].push_back(Object{std::move(name), context});
    }
    int32_t Count(int32_t bucket) const override { return static_cast<int32_t>(m_buckets[bucket].size()); }
    ZBContext* Context(int32_t bucket, int32_t index) const override {
        return m_buckets[bucket][static_cast<size_t>(index)].context;
    }
    void Purge(int32_t bucket, int32_t index, int32_t purge, int32_t arg) override {
        std::vector<Object>& objects = m_buckets[bucket];
        Object const object = objects[static_cast<size_t>(index)];
        purged.push_back(object.name + " " + std::to_string(purge) + std::to_string(arg));
        inCloseOp = inCloseOp && LinkObj::CloseOpInProgress();
        if (object.name == throwing)
            throw std::runtime_error("purge failed");
        if (removeOnPurge)
            objects.erase(objects.begin() + index);
    }

    std::vector<std::string> purged;
    bool removeOnPurge = false;
    bool inCloseOp = true;
    std::string throwing;

private:
    std::vector<Object> m_buckets[kBucketCount];
};

// The close operation finishes on the start-up thread only.
class CloseContextVIsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureStartUpThread(), mgNoErr); }
};

TEST_F(CloseContextVIsTest, EveryBucketInOrderAndOnlyTheContextsObjects) {
    FakeBuckets buckets;
    buckets.Add(750, "last", Ctx(1));
    buckets.Add(0, "a", Ctx(1));
    buckets.Add(0, "b", Ctx(2));
    buckets.Add(0, "c", Ctx(1));
    buckets.Add(17, "d", Ctx(1));
    ASSERT_EQ(CloseContextVIsIn(&buckets, Ctx(1), 1, 5, 1), mgNoErr);
    EXPECT_EQ(buckets.purged, (std::vector<std::string>{"a 15", "c 15", "d 15", "last 15"}));
    EXPECT_TRUE(buckets.inCloseOp);
    EXPECT_FALSE(LinkObj::CloseOpInProgress());
    buckets.purged.clear();
    ASSERT_EQ(CloseContextVIsIn(&buckets, nullptr, 0, 0, 1), mgNoErr);
    EXPECT_EQ(buckets.purged, (std::vector<std::string>{"a 00", "b 00", "c 00", "d 00", "last 00"}));
    buckets.purged.clear();
    ASSERT_EQ(CloseContextVIsIn(&buckets, nullptr, 0, 0, 0), mgNoErr);
    EXPECT_TRUE(buckets.purged.empty());
}

// An object purged out of its bucket hands its place to the next one, which
// the walk then passes over: the count is read again, the index goes on.
TEST_F(CloseContextVIsTest, TheCountIsReadAgainAfterEachObject) {
    FakeBuckets buckets;
    buckets.removeOnPurge = true;
    for (char const* name : {"a", "b", "c", "d", "e"})
        buckets.Add(3, name, Ctx(1));
    ASSERT_EQ(CloseContextVIsIn(&buckets, nullptr, 1, 0, 1), mgNoErr);
    EXPECT_EQ(buckets.purged, (std::vector<std::string>{"a 10", "c 10", "e 10"}));
    EXPECT_EQ(buckets.Count(3), 2);
}

TEST_F(CloseContextVIsTest, TheCloseOperationEndsWhenAPurgeThrows) {
    FakeBuckets buckets;
    buckets.Add(1, "a", Ctx(1));
    buckets.throwing = "a";
    EXPECT_THROW(CloseContextVIsIn(&buckets, nullptr, 0, 0, 1), std::runtime_error);
    EXPECT_FALSE(LinkObj::CloseOpInProgress());
}

TEST_F(CloseContextVIsTest, ARunningCloseOperationIsJoinedAndLeftRunning) {
    FakeBuckets buckets;
    buckets.Add(1, "a", Ctx(1));
    ASSERT_EQ(LinkObj::StartCloseOp(1, 0, 0), mgNoErr);
    ASSERT_EQ(CloseContextVIsIn(&buckets, nullptr, 0, 0, 1), mgNoErr);
    EXPECT_TRUE(LinkObj::CloseOpInProgress());
    LinkObj::FinishCloseOp(0);
}

TEST_F(CloseContextVIsTest, WithoutTheLinkersBucketsOnlyTheCloseOperationRuns) {
    GetMainEventServices().linkObjBuckets = nullptr;
    EXPECT_EQ(CloseContextVIs(nullptr, 0, 1, nullptr, 1, 0), mgNoErr);
    EXPECT_FALSE(LinkObj::CloseOpInProgress());
    static FakeBuckets* s_buckets;
    FakeBuckets buckets;
    buckets.Add(9, "x", Ctx(3));
    s_buckets = &buckets;
    GetMainEventServices().linkObjBuckets = []() -> LinkObjBuckets* { return s_buckets; };
    EXPECT_EQ(CloseContextVIs(Ctx(3), 0, 1, nullptr, 1, 0), mgNoErr);
    EXPECT_EQ(buckets.purged, std::vector<std::string>{"x 01"});
    GetMainEventServices().linkObjBuckets = nullptr;
}

}  // namespace ZB_FILE_LOCAL
