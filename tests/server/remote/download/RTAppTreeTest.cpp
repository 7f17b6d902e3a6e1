// The walks of an application's VIs: up to every caller of a subVI; down to
// every downloadable VI below the start once, a start that has callers
// walked through, subVIs of polymorphic VIs and clusters left out, proxies
// not counted as callers.
#include <gtest/gtest.h>

#include <string>

#include "linker/refs/VIRefFixture.h"
#include "server/remote/download/RTAppTree.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

class RTAppTreeTest : public VIRefTest {
protected:
    static LinkObj* Obj(VirtualInstrument* vi) { return vi->GetLinkObj(); }
    // Calls, with the reference the caller's diagram holds.
    static void Uses(VirtualInstrument* caller, VirtualInstrument* sub, uint32_t kind = kVIRefeeStd) {
        VIToVILinkRef* const ref = Ref(caller, sub, kind);
        ASSERT_NE(ref, nullptr);
        ASSERT_EQ(ref->GetRefee(), Obj(sub));
    }
};

// top calls a and b, which both call sub: sub is marked and counted once.
TEST_F(RTAppTreeTest, ASubVIUsedTwiceIsMarkedOnce) {
    VirtualInstrument* sub = Linked("sub.vi", A());
    VirtualInstrument* a = Linked("a.vi", A());
    VirtualInstrument* b = Linked("b.vi", A());
    VirtualInstrument* top = Linked("top.vi", A());
    Uses(a, sub);
    Uses(b, sub);
    Uses(top, a);
    Uses(top, b);
    std::vector<LinkObj*> marked;
    EXPECT_EQ(MarkApp(Obj(top), &marked), 4);
    EXPECT_EQ(marked, (std::vector<LinkObj*>{Obj(top), Obj(a), Obj(sub), Obj(b)}));
    EXPECT_EQ(MarkApp(Obj(top), &marked), 0);
    EXPECT_EQ(marked.size(), 4u);
}

// A subVI's application is every VI above it, each once.
TEST_F(RTAppTreeTest, TheApplicationOfASubVIHoldsItsCallers) {
    VirtualInstrument* sub = Linked("sub.vi", A());
    VirtualInstrument* a = Linked("a.vi", A());
    VirtualInstrument* b = Linked("b.vi", A());
    VirtualInstrument* top = Linked("top.vi", A());
    Uses(a, sub);
    Uses(b, sub);
    Uses(top, a);
    Uses(top, b);
    std::vector<LinkObj*> marked;
    EXPECT_EQ(MarkAppRefers(Obj(sub), &marked), 4);
    EXPECT_EQ(marked, (std::vector<LinkObj*>{Obj(sub), Obj(a), Obj(top), Obj(b)}));
    marked.clear();
    EXPECT_EQ(MarkAppRefers(Obj(top), &marked), 1);
}

// A start with a caller is walked through: what it calls is marked, it is not.
TEST_F(RTAppTreeTest, AStartThatHasCallersIsWalkedThroughUnmarked) {
    VirtualInstrument* sub = Linked("sub.vi", A());
    VirtualInstrument* mid = Linked("mid.vi", A());
    VirtualInstrument* top = Linked("top.vi", A());
    Uses(mid, sub);
    Uses(top, mid);
    std::vector<LinkObj*> marked;
    EXPECT_EQ(MarkApp(Obj(mid), &marked), 1);
    EXPECT_EQ(marked, (std::vector<LinkObj*>{Obj(sub)}));
    EXPECT_EQ(MarkApp(Obj(top), &marked), 2);
    EXPECT_EQ(marked, (std::vector<LinkObj*>{Obj(sub), Obj(top), Obj(mid)}));
}

// Proxies calling a VI leave it a top-level VI.
TEST_F(RTAppTreeTest, ProxyCallersAreNotCallers) {
    VirtualInstrument* vi = Linked("served.vi", A());
    VirtualInstrument* caller = Bare("caller.vi", A(), VirtualInstrument::kPxCallerVI);
    VirtualInstrument* callee = Bare("callee.vi", A(), VirtualInstrument::kPxCalleeVI);
    Calls(caller, vi);
    Calls(callee, vi);
    EXPECT_EQ(CountRealCallers(vi), 0);
    std::vector<LinkObj*> marked;
    EXPECT_EQ(MarkApp(Obj(vi), &marked), 1);
    VirtualInstrument* top = Bare("top.vi", A());
    Calls(top, vi);
    EXPECT_EQ(CountRealCallers(vi), 1);
    for (VirtualInstrument* v : {caller, callee, top})
        DisposeVI(v);
}

// The kinds of subVI reference the walk follows, each bound to a subVI
// whose link object it admits.
TEST_F(RTAppTreeTest, SubVIsOfPolymorphicVIsAndClustersAreLeftOut) {
    struct Case {
        uint32_t kind, subKind;
        int32_t marked;
    } const cases[] = {{kVIRefeeStd, kVIFileKind, 2},
                       {kVIRefeeProgRet, kVIFileKind, 2},
                       {kVIRefeePoly, kVIFileKind, 1},
                       {kVIRefeeCC, kVIRefeeCC, 1}};
    for (Case const& c : cases) {
        std::string const name = std::to_string(c.kind);
        VirtualInstrument* sub = Bare("sub" + name + ".vi", A());
        MgErr err = mgNoErr;
        ASSERT_NE(NewVILinkObj(&err, nullptr, sub, c.subKind, sub->Identity()), nullptr) << err;
        VirtualInstrument* top = Linked("top" + name + ".vi", A());
        Uses(top, sub, c.kind);
        std::vector<LinkObj*> marked;
        EXPECT_EQ(MarkApp(Obj(top), &marked), c.marked) << std::hex << c.kind;
    }
}

TEST_F(RTAppTreeTest, NoObjectMarksNothing) {
    CapturedReports reports;
    std::vector<LinkObj*> marked;
    EXPECT_EQ(MarkApp(nullptr, &marked), 0);
    EXPECT_TRUE(reports.contains("MarkApp(): NULL lo - nothing marked"));
    EXPECT_TRUE(marked.empty());
}

}  // namespace ZB_FILE_LOCAL
