// VIs in the link graph of LinkGraphTest: made through the VI factory, with
// or without their link object, calling each other, and the order of a
// context's test set.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/vihooks/VITestSet.h"
#include "linker/vilife/VIPurge.h"
#include "vi/VirtualInstrument.h"

class VILifeTest : public LinkGraphTest {
protected:
    // Every VI left on a test set goes before the link graph.
    void TearDown() override {
        for (ZBContext* c : {A(), B()})
            while (VirtualInstrument* vi = TestSetTail(c))
                DisposeVI(vi);
        LinkGraphTest::TearDown();
    }

    static void DisposeVI(VirtualInstrument* vi);

    // A VI of the type without a link object, not on any test set.
    VirtualInstrument* Bare(std::string const& name, ZBContext* context, int16_t type = VirtualInstrument::kStandardVI) {
        VirtualInstrument* vi = NewVIOfType(type, Ident(name, context));
        EXPECT_NE(vi, nullptr);
        return vi;
    }
    // The same with its 'ZBIN' link object.
    VirtualInstrument* Linked(std::string const& name, ZBContext* context,
                              int16_t type = VirtualInstrument::kStandardVI) {
        VirtualInstrument* vi = Bare(name, context, type);
        MgErr err = mgNoErr;
        EXPECT_NE(NewVILinkObj(&err, nullptr, vi, kVIFileKind, vi->Identity()), nullptr);
        EXPECT_EQ(err, mgNoErr);
        return vi;
    }
    // Linked and on its context's test set.
    VirtualInstrument* Loaded(std::string const& name, ZBContext* context,
                              int16_t type = VirtualInstrument::kStandardVI) {
        VirtualInstrument* vi = Linked(name, context, type);
        AddToTestSet(vi);
        return vi;
    }

    static void Calls(VirtualInstrument* caller, VirtualInstrument* callee) {
        caller->AddCallee(callee, VIList::kEnd);
        callee->AddCaller(caller, VIList::kEnd);
    }

    // The simple names of the test set from head to tail; checks the back
    // links on the way.
    static std::vector<std::string> Order(ZBContext* context) {
        std::vector<std::string> names;
        VirtualInstrument* prev = nullptr;
        for (VirtualInstrument* vi = TestSetHead(context); vi; vi = vi->NextInTestSet()) {
            EXPECT_EQ(vi->PrevInTestSet(), prev);
            unsigned char const* name = vi->Identity().GetSimpleName();
            names.emplace_back(reinterpret_cast<char const*>(name + 1), name[0]);
            prev = vi;
        }
        EXPECT_EQ(TestSetTail(context), prev);
        return names;
    }
};

// Without a link object the VI goes alone; with one, with it.
inline void VILifeTest::DisposeVI(VirtualInstrument* vi) {
    if (VILinkObj* obj = vi->GetLinkObj())
        obj->RemoveRecurse();
    else
        DisposeVIAndLinkObj(vi, 0);
}
