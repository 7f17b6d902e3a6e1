// Visits along the references, the broadcasts of a removal group and the
// purge test, down to graphs deeper than an execution thread's stack allows
// recursion for.

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/walk/LinkObjVisitor.h"
#include "manager/threads/ThreadManager.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// The tests build graphs with Make and Link, run a visitor, a removal broadcast or the purge test
// over them, and check order, replies and flags. A visit goes from an object to what it refers to,
// with PreVisit on the way down and PostVisit on the way up, which is why a bottom-up list has the
// refees first. The broadcasts work in sequence: one marks the group, the next takes out members
// that must stay, and the last clears the rest. Tests that broadcast clear the leftover marks from
// the objects before they end.
std::vector<std::string> NamesOf(LinkObjList const& list) {
    std::vector<std::string> names;
    for (LinkObj* obj : list)
        names.push_back(FromPStr(obj->Name()));
    return names;
}

TEST_F(LinkGraphTest, VisitAllListsAChainBottomUp) {
    TestLinkObj* a = Make("A", A(), kLinkObjVI);
    TestLinkObj* b = Make("B", A(), kLinkObjVI);
    TestLinkObj* c = Make("C", A(), kLinkObjVI);
    Link(a, b);
    Link(b, c);
    BottomUpListVisitor visitor(kLinkObjBase);
    EXPECT_EQ(visitor.VisitAll(), mgNoErr);
    EXPECT_EQ(NamesOf(visitor.List()), (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(LinkGraphTest, VisitAllPutsEveryObjectAfterWhatItRefersTo) {
    // A diamond over a shared bottom, and a lone object.
    TestLinkObj* top = Make("Top", A(), kLinkObjVI);
    TestLinkObj* left = Make("Left", A(), kLinkObjVI);
    TestLinkObj* right = Make("Right", B(), kLinkObjVI);
    TestLinkObj* bottom = Make("Bottom", B(), kLinkObjVI);
    Make("Alone", A(), kLinkObjVI);
    Link(top, left);
    Link(top, right);
    Link(left, bottom);
    Link(right, bottom);
    BottomUpListVisitor visitor(kLinkObjBase);
    visitor.VisitAll();
    LinkObjList const& list = visitor.List();
    // Bottom is reached through both Left and Right but is listed once, and Alone is listed
    // although nothing refers to it, because VisitAll does not depend on one starting object.
    ASSERT_EQ(list.Size(), 5);
    // Only the relation between referrer and refee is checked. Left and Right may come in either
    // order, since neither refers to the other.
    for (LinkObj* obj : list)
        for (LinkRef* ref : obj->GetRefs())
            EXPECT_LT(list.Find(ref->GetRefee()), list.Find(obj)) << FromPStr(obj->Name());
}

TEST_F(LinkGraphTest, TheVisitFlagIsFreedWithTheVisitor) {
    TestLinkObj* a = Make("A", A(), kLinkObjVI);
    uint64_t flag = 0;
    {
        // The inner scope ends the visitor's life before the test does; the flag is copied out so
        // that it can still be looked up afterwards.
        LinkObjVisitor visitor(kLinkObjBase);
        flag = visitor.VisitFlag();
        EXPECT_NE(LinkObj::UsedDynFlags() & flag, 0u);
        EXPECT_EQ(visitor.Visit(a), 1);
        EXPECT_TRUE(a->HasDynFlags(flag));
        // Each object once.
        EXPECT_EQ(visitor.Visit(a), 1);
    }
    // The bit must leave the objects as well as the set of used flags. If it stayed on an object,
    // a later visitor given the same bit would take that object as visited already.
    EXPECT_FALSE(a->HasDynFlags(flag));
    EXPECT_EQ(LinkObj::UsedDynFlags() & flag, 0u);
}

TEST_F(LinkGraphTest, MarkLinkObjTreeMarksWhatIsBelow) {
    TestLinkObj* a = Make("A", A(), kLinkObjVI);
    TestLinkObj* b = Make("B", A(), kLinkObjVI);
    TestLinkObj* aside = Make("Aside", A(), kLinkObjVI);
    Link(a, b);
    Link(aside, a);
    // The shift needs the 64-bit operand, as 1 << 40 would overflow a 32-bit int.
    uint64_t const mark = uint64_t{1} << 40;
    EXPECT_EQ(MarkLinkObjTree(a, mark), 0);
    EXPECT_TRUE(a->HasDynFlags(mark));
    EXPECT_TRUE(b->HasDynFlags(mark));
    // Aside refers to a and so lies above it; the marking follows references downwards only.
    EXPECT_FALSE(aside->HasDynFlags(mark));
}

// Answers the replies scripted for each object and records the calls.
class ScriptedVisitor : public LinkObjVisitor {
public:
    ScriptedVisitor() : LinkObjVisitor(kLinkObjBase) {}

    int32_t PreVisit(LinkObj* obj) override {
        // The call is recorded before the reply is looked up, so an object that answers 0 or 4
        // still appears in the record.
        calls += "pre " + FromPStr(obj->Name()) + ";";
        return Reply(pre, obj);
    }
    int32_t PostVisit(LinkObj* obj) override {
        calls += "post " + FromPStr(obj->Name()) + ";";
        return Reply(post, obj);
    }

    // Replies by object name, for the way down here and the way up below. A test fills in only the
    // objects that should depart from the normal answer.
    std::map<std::string, int32_t> pre;
    std::map<std::string, int32_t> post;
    std::string calls;

private:
    static int32_t Reply(std::map<std::string, int32_t> const& replies, LinkObj* obj) {
        auto const it = replies.find(FromPStr(obj->Name()));
        // A name without an entry answers 1, which lets the visit go on.
        return it == replies.end() ? 1 : it->second;
    }
};

TEST_F(LinkGraphTest, EachReplyCodeOfAVisit) {
    // R refers to X, then Z; X refers to Y.
    TestLinkObj* r = Make("R", A(), kLinkObjVI);
    TestLinkObj* x = Make("X", A(), kLinkObjVI);
    TestLinkObj* y = Make("Y", A(), kLinkObjVI);
    TestLinkObj* z = Make("Z", A(), kLinkObjVI);
    Link(r, x);
    Link(r, z);
    Link(x, y);
    // The scripted replies of one visit from R, the value that visit must return and the calls it
    // must make, in order.
    struct Row {
        char const* what;
        std::map<std::string, int32_t> pre;
        std::map<std::string, int32_t> post;
        int32_t reply;
        char const* calls;
    };
    // A stop reaches one level up only. When X answers 2 on the way down, Y is still visited, X
    // gets no post-visit and R skips Z, yet R is post-visited and returns 1. A 0 from Y's
    // post-visit is weaker: X loses its own post-visit, but R goes on to Z.
    std::vector<Row> const rows = {
        {"all 1: depth first, post-visits bottom-up", {}, {}, 1,
         "pre R;pre X;pre Y;post Y;post X;pre Z;post Z;post R;"},
        {"0 skips the object", {{"R", 0}}, {}, 1, "pre R;"},
        {"a child's 0 skips only the child", {{"X", 0}}, {}, 1, "pre R;pre X;pre Z;post Z;post R;"},
        {"2 descends, then stops without post-visit", {{"R", 2}}, {}, 2,
         "pre R;pre X;pre Y;post Y;post X;pre Z;post Z;"},
        {"a child's 2 ends the parent's descent", {{"X", 2}}, {}, 1, "pre R;pre X;pre Y;post Y;post R;"},
        {"3 post-visits without descending", {{"R", 3}}, {}, 1, "pre R;post R;"},
        {"4 stops without descending", {{"R", 4}}, {}, 2, "pre R;"},
        {"a child's 4 stops at it, as 2 does", {{"X", 4}}, {}, 1, "pre R;pre X;post R;"},
        {"a child answering 0 ends the parent's visit without post-visit", {}, {{"Y", 0}}, 1,
         "pre R;pre X;pre Y;post Y;pre Z;post Z;post R;"},
        {"the post-visit's answer is the visit's", {}, {{"R", 5}}, 5,
         "pre R;pre X;pre Y;post Y;post X;pre Z;post Z;post R;"},
    };
    for (Row const& row : rows) {
        // Each row needs a new visitor, because the previous one has R flagged as visited and its
        // record of calls would run on.
        ScriptedVisitor visitor;
        visitor.pre = row.pre;
        visitor.post = row.post;
        EXPECT_EQ(visitor.Visit(r), row.reply) << row.what;
        EXPECT_EQ(visitor.calls, row.calls) << row.what;
    }
}

TEST_F(LinkGraphTest, AChildAnswering4IsReportedAndEndsTheDescent) {
    TestLinkObj* r = Make("R", A(), kLinkObjVI);
    // X is linked before Z, so the missing calls for Z show that the descent ended at X.
    Link(r, Make("X", A(), kLinkObjVI));
    Link(r, Make("Z", A(), kLinkObjVI));
    ScriptedVisitor visitor;
    // This 4 comes from the post-visit and reaches R unchanged, where it is no valid reply. A 4
    // from PreVisit is different: it leaves the visit as 2 and stops the parent as an ordinary
    // reply.
    visitor.post = {{"X", 4}};
    CapturedReports reports;
    EXPECT_EQ(visitor.Visit(r), 1);
    EXPECT_EQ(visitor.calls, "pre R;pre X;post X;post R;");
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "reply not valid visiting [LinkIdentity \"X\" [ alpha]");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
}

TEST_F(LinkGraphTest, OnlyRefeesOfTheFilterAreVisited) {
    TestLinkObj* vi = Make("Caller.vi", A(), kLinkObjVI);
    Link(vi, Make("Func", A(), kLinkObjExtFunc));
    Link(vi, Make("Sub.vi", A(), kLinkObjVI));
    // Func is the first reference of Caller.vi but of another kind, so the visit passes over it
    // and goes on to Sub.vi.
    BottomUpListVisitor visitor(kLinkObjVI);
    visitor.VisitTree(vi);
    EXPECT_EQ(NamesOf(visitor.List()), (std::vector<std::string>{"Sub.vi", "Caller.vi"}));
}

TEST_F(LinkGraphTest, TheRemovalGroupIsMarkedTestedAndCleared) {
    // Top holds Kept without its consent and Free with it; Shared is also
    // held by Outside, which is not in the group.
    TestLinkObj* top = Make("Top", A(), kLinkObjVI);
    TestLinkObj* kept = Make("Kept", A(), kLinkObjVI);
    TestLinkObj* free = Make("Free", A(), kLinkObjVI);
    TestLinkObj* shared = Make("Shared", A(), kLinkObjVI);
    TestLinkObj* below = Make("Below", A(), kLinkObjVI);
    TestLinkObj* outside = Make("Outside", A(), kLinkObjVI);
    Link(top, kept);
    Link(top, free)->consents = true;
    Link(kept, shared);
    Link(shared, below);
    Link(outside, shared);
    uint64_t const mark = uint64_t{1} << 50;
    // The first broadcast does the marking and answers 0; the repeat finds the group marked and
    // answers 1. The two broadcasts further down answer the same way.
    EXPECT_EQ(top->BroadcastNeedsRemoveMark(mark), 0);
    EXPECT_EQ(top->BroadcastNeedsRemoveMark(mark), 1);
    for (LinkObj* obj : {top, kept, shared, below})
        EXPECT_TRUE(obj->HasDynFlags(mark | kLinkObjNeedsRemove | kLinkObjRemoving)) << FromPStr(obj->Name());
    // Free is left out because Top's reference to it consents, Outside because the marking goes
    // down from Top and never up to other referrers.
    for (LinkObj* obj : {free, outside})
        EXPECT_FALSE(obj->HasDynFlags(kLinkObjNeedsRemove)) << FromPStr(obj->Name());
    // Kept has Top as its one referrer, and Top is in the group. Shared is also held by Outside,
    // which is not, so its consent fails.
    EXPECT_TRUE(kept->HasConsentToPurge());
    EXPECT_FALSE(shared->HasConsentToPurge());

    EXPECT_EQ(top->BroadcastNeedsRemoveTestClear(), 0);
    EXPECT_EQ(top->BroadcastNeedsRemoveTestClear(), 1);
    // Shared may not go, and so neither may what it holds.
    EXPECT_TRUE(top->HasDynFlags(kLinkObjNeedsRemove));
    EXPECT_TRUE(kept->HasDynFlags(kLinkObjNeedsRemove));
    EXPECT_FALSE(shared->HasDynFlags(kLinkObjNeedsRemove));
    EXPECT_FALSE(below->HasDynFlags(kLinkObjNeedsRemove));
    // The removal mark set by the marking stays.
    EXPECT_TRUE(below->HasDynFlags(kLinkObjRemoving));

    EXPECT_EQ(top->BroadcastNeedsRemoveClear(), 0);
    EXPECT_EQ(top->BroadcastNeedsRemoveClear(), 1);
    EXPECT_FALSE(kept->HasDynFlags(kLinkObjNeedsRemove));
    for (LinkObj* obj : AllLinkObjs())
        obj->ClearDynFlags(kLinkObjTransientMarks | mark);
}

TEST_F(LinkGraphTest, AProtectedMemberLeavesTheGroup) {
    TestLinkObj* top = Make("Top", A(), kLinkObjVI);
    TestLinkObj* sub = Make("Sub", A(), kLinkObjVI);
    Link(top, sub);
    // The argument 0 adds one protection to a count and 1 takes one away; an object is unprotected
    // at zero. Each 0 therefore needs a matching 1 later.
    sub->SetPurgeability(0);
    // With 0 there is no extra mark for the caller, and the group is told by its own flags alone.
    top->BroadcastNeedsRemoveMark(0);
    top->BroadcastNeedsRemoveTestClear();
    EXPECT_TRUE(top->HasDynFlags(kLinkObjNeedsRemove));
    EXPECT_FALSE(sub->HasDynFlags(kLinkObjNeedsRemove));
    sub->SetPurgeability(1);
    for (LinkObj* obj : AllLinkObjs())
        obj->ClearDynFlags(kLinkObjTransientMarks);
}

TEST_F(LinkGraphTest, ThePurgeTestAsksEveryReferrerThatKeepsTheObject) {
    TestLinkObj* one = Make("One", A(), kLinkObjVI);
    TestLinkObj* two = Make("Two", A(), kLinkObjVI);
    TestLinkObj* watcher = Make("Watcher", A(), kLinkObjVI);
    // The two objects hold each other, so the purge test has to end on a cycle, and a cycle with
    // no protected member must not keep itself alive.
    Link(one, two);
    Link(two, one);
    Link(watcher, one)->consents = true;
    EXPECT_TRUE(one->CanBePurged());
    EXPECT_TRUE(two->CanBePurged());
    // A referrer that consents does not keep the object.
    watcher->SetPurgeability(0);
    EXPECT_TRUE(one->CanBePurged());
    // Protecting two also keeps one, because two refers to it without consent.
    two->SetPurgeability(0);
    EXPECT_FALSE(one->CanBePurged());
    EXPECT_FALSE(two->CanBePurged());
    two->SetPurgeability(1);
    watcher->SetPurgeability(1);
    EXPECT_TRUE(one->CanBePurged());
    CapturedReports reports;
    // The count is back at zero by now, so this surplus call is reported and leaves it there.
    two->SetPurgeability(1);
    EXPECT_EQ(reports.last().text, "Someone tried to take LinkObj purgeability count negative!");
    EXPECT_EQ(two->Purgeability(), 0);
}

// Runs the body on a thread with a 128 KB stack, the stack of the engine's
// execution threads, registered as the start-up thread meanwhile.
void RunOnSmallStack(std::function<void()> body) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 128 * 1024), 0);
    // The lambda captures nothing, so it converts to the plain function pointer that
    // pthread_create takes; the body travels through the argument instead.
    auto entry = [](void* arg) -> void* {
        ThInitStartUpThread();
        (*static_cast<std::function<void()>*>(arg))();
        return nullptr;
    };
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, entry, &body), 0);
    pthread_attr_destroy(&attr);
    // The body lives in this function's parameter, so the function must not return before the
    // thread has finished with it.
    pthread_join(thread, nullptr);
    // The entry made the new thread the start-up thread, so the calling thread is registered again
    // once that one has ended.
    ThInitStartUpThread();
}

TEST_F(LinkGraphTest, ATenThousandDeepChainFitsA128KStack) {
    // 128 KB over 10000 levels leaves about 13 bytes a level, less than any real call frame takes,
    // so a walk that recursed once per object would overrun the stack.
    constexpr int kDepth = 10000;
    std::vector<TestLinkObj*> chain;
    chain.reserve(kDepth);
    for (int i = 0; i < kDepth; ++i)
        chain.push_back(Make("Link" + std::to_string(i), A(), kLinkObjVI));
    for (int i = 0; i + 1 < kDepth; ++i)
        Link(chain[i], chain[i + 1]);

    // The body only stores its findings, and they are checked after the thread has been joined.
    // The single results start with the value that fails, so a body that never ran is noticed; the
    // last two start true because they are and-ed over the chain.
    int32_t listed = 0;
    bool bottomFirst = false;
    bool purgeable = false;
    bool purgeableWhenProtected = true;
    bool allMarked = true;
    bool allCleared = true;
    RunOnSmallStack([&] {
        {
            BottomUpListVisitor visitor(kLinkObjBase);
            visitor.VisitTree(chain.front());
            listed = visitor.List().Size();
            // The size is compared first, so the two index accesses happen only when the list is
            // full.
            bottomFirst = listed == kDepth && visitor.List()[0] == chain.back() &&
                          visitor.List()[kDepth - 1] == chain.front();
        }
        {
            BottomUpListVisitor visitor(kLinkObjBase);
            visitor.VisitAll();
        }
        // The answer for the last object depends on the first, 9999 references up: protecting only
        // the front must be enough to keep the back.
        purgeable = chain.back()->CanBePurged();
        chain.front()->SetPurgeability(0);
        purgeableWhenProtected = chain.back()->CanBePurged();
        chain.front()->SetPurgeability(1);
        chain.front()->BroadcastNeedsRemoveMark(0);
        for (TestLinkObj* obj : chain)
            allMarked = allMarked && obj->HasDynFlags(kLinkObjNeedsRemove);
        chain.front()->BroadcastNeedsRemoveTestClear();
        chain.front()->BroadcastNeedsRemoveClear();
        for (TestLinkObj* obj : chain)
            allCleared = allCleared && !obj->HasDynFlags(kLinkObjNeedsRemove);
    });
    EXPECT_EQ(listed, kDepth);
    EXPECT_TRUE(bottomFirst);
    EXPECT_TRUE(purgeable);
    EXPECT_FALSE(purgeableWhenProtected);
    EXPECT_TRUE(allMarked);
    EXPECT_TRUE(allCleared);
    for (TestLinkObj* obj : chain)
        obj->ClearDynFlags(kLinkObjTransientMarks);
}

}  // namespace ZB_FILE_LOCAL
