// Walks over lists, all buckets and one bucket, and the walks that survive
// registrations and unregistrations.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/linkobj/LinkObjIterator.h"

namespace ZB_FILE_LOCAL {

// Runs the iterator to its end and leaves it there, so a second walk needs a Restart or a new
// iterator. A null Current is recorded too, which lets a test see where a walk started over.
template <typename Iterator>
std::vector<LinkObj*> Walk(Iterator& it) {
    std::vector<LinkObj*> seen;
    for (; it.NotDone(); it.Increment())
        seen.push_back(it.Current());
    return seen;
}

// A simple name whose bucket is the given one.
std::string NameInBucket(int32_t bucket) {
    // There is no upper limit: the loop ends only when some name hashes to the bucket, so the
    // number asked for must be one that GetHash can return. The null context suits the callers,
    // who use the name in several contexts and still find it in one bucket.
    for (int i = 0;; ++i) {
        std::string const name = "n" + std::to_string(i);
        if (Ident(name, nullptr).GetHash() == bucket)
            return name;
    }
}

TEST_F(LinkGraphTest, AnEmptyTableIsWalkedAtOnce) {
    LinkObjIterator it(kLinkObjBase);
    EXPECT_FALSE(it.NotDone());
    EXPECT_EQ(it.Current(), nullptr);
    EXPECT_EQ(*it, nullptr);
    RestartableAllLinkObjIterator restartable(kLinkObjBase);
    EXPECT_FALSE(restartable.NotDone());
}

TEST_F(LinkGraphTest, AListWalkKeepsTheObjectsOfTheFilter) {
    TestLinkObj* first = Make("First.vi", A(), kLinkObjVI);
    TestLinkObj* func = Make("Func", A(), kLinkObjExtFunc);
    TestLinkObj* last = Make("Last.vi", A(), kLinkObjVI);
    LinkObjList list;
    for (LinkObj* obj : {static_cast<LinkObj*>(first), static_cast<LinkObj*>(func), static_cast<LinkObj*>(last)})
        list.Insert(obj, LinkObjList::kEnd);
    // The same iterator serves all four walks. Restart replaces both list and filter and goes back
    // to the start, even after Walk has used the iterator up. A filter of 0 matches no object, and
    // a null list counts as an empty one.
    LinkObjIterator it(&list, kLinkObjExtFunc);
    EXPECT_EQ(Walk(it), std::vector<LinkObj*>{func});
    it.Restart(&list, kLinkObjBase);
    EXPECT_EQ(Walk(it), (std::vector<LinkObj*>{first, func, last}));
    it.Restart(&list, 0);
    EXPECT_FALSE(it.NotDone());
    it.Restart(nullptr, kLinkObjBase);
    EXPECT_FALSE(it.NotDone());
}

TEST_F(LinkGraphTest, TheAllBucketsWalkGoesBucketByBucket) {
    std::vector<LinkObj*> made;
    // The two remainders mix contexts and kinds independently: i = 0, 3, ..., 39 gives 14 data
    // spaces, and the other 26 objects are VIs.
    for (int i = 0; i < 40; ++i)
        made.push_back(Make("Obj" + std::to_string(i), i % 2 ? A() : B(), i % 3 ? kLinkObjVI : kLinkObjDataSpace));
    LinkObjIterator all(kLinkObjBase);
    EXPECT_EQ(Walk(all), AllLinkObjs());
    LinkObjIterator spaces(kLinkObjDataSpace);
    // The expected list is filtered from AllLinkObjs, so the filtered walk must keep the relative
    // order of the full one.
    std::vector<LinkObj*> expected;
    for (LinkObj* obj : AllLinkObjs())
        if (obj->InheritsFrom(kLinkObjDataSpace))
            expected.push_back(obj);
    EXPECT_EQ(Walk(spaces), expected);
    LinkObjIterator none(0);
    EXPECT_FALSE(none.NotDone());
}

TEST_F(LinkGraphTest, ABucketWalkEndsAtTheEndOfItsBucket) {
    std::string const name = NameInBucket(100);
    TestLinkObj* vi = Make(name, A(), kLinkObjVI);
    Make(name, B(), kLinkObjDataSpace);
    Make(NameInBucket(101), A(), kLinkObjVI);
    // Two different rules are at work. The data space shares the bucket and is dropped by the
    // filter, while the VI in bucket 101 would pass the filter and is kept out only by the end of
    // the bucket.
    RestartableBucketLinkObjIterator it(Ident(name, nullptr), kLinkObjVI);
    EXPECT_EQ(Walk(it), std::vector<LinkObj*>{vi});
    RestartableBucketLinkObjIterator empty(Ident(NameInBucket(102), nullptr), kLinkObjBase);
    EXPECT_FALSE(empty.NotDone());
}

TEST_F(LinkGraphTest, AMirrorWalkFindsTheSameFileInOtherContexts) {
    OwnedPath path = Owned(fAbsPath, {"c", "Same.vi"});
    OwnedPath elsewhere = Owned(fAbsPath, {"d", "Same.vi"});
    TestContext c("gamma");
    TestContext d("delta");
    TestLinkObj* inA = Make("Same.vi", A(), kLinkObjVI, path.get());
    // The name differs from the others in case only and must still count as the same file.
    TestLinkObj* inB = Make("same.VI", B(), kLinkObjVI, path.get());
    TestLinkObj* inC = Make("Same.vi", c, kLinkObjVI, path.get());
    TestLinkObj* otherPath = Make("Same.vi", d, kLinkObjVI, elsewhere.get());
    TestLinkObj* otherKind = Make("Same.vi", B(), kLinkObjDataSpace, path.get());
    MirrorIterator others(inA, false);
    EXPECT_EQ(Walk(others), (std::vector<LinkObj*>{inB, inC}));
    MirrorIterator all(inA, true);
    EXPECT_EQ(Walk(all), (std::vector<LinkObj*>{inA, inB, inC}));
    // Started from an identity in context B, the walk leaves out inB as its own object and finds
    // inA instead. No object has to be passed in, and the differing case of the name does not
    // matter.
    MirrorIterator byIdentity(Ident("SAME.vi", B(), path.get()), kLinkObjVI, false);
    EXPECT_EQ(Walk(byIdentity), (std::vector<LinkObj*>{inA, inC}));
    MirrorIterator none(nullptr, true);
    EXPECT_FALSE(none.NotDone());
    // The contexts c and d are local to this test, so the objects in them have to go before the
    // contexts do.
    for (TestLinkObj* obj : {inC, otherPath, otherKind})
        obj->RemoveNoRecurse();
}

TEST_F(LinkGraphTest, ARestartableWalkSurvivesRegistrationAndUnregistration) {
    std::vector<TestLinkObj*> made;
    for (int i = 0; i < 20; ++i)
        made.push_back(Make("Walked" + std::to_string(i), A(), kLinkObjVI));
    TestLinkObj* doomed = made[15];
    std::set<LinkObj*> seen;
    int steps = 0;
    bool changed = false;
    RestartableAllLinkObjIterator it(kLinkObjBase);
    // The step limit turns a walk that keeps restarting into a failed expectation instead of a
    // hang.
    for (; it.NotDone() && steps < 1000; ++it, ++steps) {
        LinkObj* const current = it.Current();
        if (!current)
            continue;  // restarted: before its first element
        // This also requires that made[15] is not among the first five objects in bucket order,
        // since it is removed only once five have been seen.
        EXPECT_NE(current, doomed);
        seen.insert(current);
        if (!changed && seen.size() == 5) {
            changed = true;
            // The current object and another one go, a new one comes.
            Make("Newcomer", B(), kLinkObjVI);
            doomed->RemoveNoRecurse();
            current->RemoveNoRecurse();
        }
    }
    EXPECT_FALSE(it.NotDone());
    EXPECT_LT(steps, 1000);
    // Objects may be seen twice because of the restart, hence the set. What counts is that each
    // object still registered, the newcomer included, was met at least once.
    for (LinkObj* obj : AllLinkObjs())
        EXPECT_TRUE(seen.count(obj)) << FromPStr(obj->Name());
}

TEST_F(LinkGraphTest, ABucketWalkRestartsOnlyWhenItsBucketChanges) {
    std::string const name = NameInBucket(200);
    TestLinkObj* first = Make(name, A(), kLinkObjVI);
    TestLinkObj* second = Make(name, B(), kLinkObjVI);
    RestartableBucketLinkObjIterator it(Ident(name, nullptr), kLinkObjBase);
    ASSERT_EQ(it.Current(), first);
    // Another bucket: the walk goes on where it was.
    Make(NameInBucket(201), A(), kLinkObjVI);
    it.Increment();
    EXPECT_EQ(it.Current(), second);
    // Its own bucket: it starts over, before its first element.
    TestContext c("gamma");
    TestLinkObj* third = Make(name, c, kLinkObjVI);
    // A restarted walk has no current object but is not done either. Loops over a restartable
    // iterator must therefore expect null from Current and go on, as the leading null in the walk
    // below shows.
    EXPECT_EQ(it.Current(), nullptr);
    EXPECT_TRUE(it.NotDone());
    EXPECT_EQ(Walk(it), (std::vector<LinkObj*>{nullptr, first, second, third}));
    third->RemoveNoRecurse();
}

}  // namespace ZB_FILE_LOCAL
