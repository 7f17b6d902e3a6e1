// A VI whose link-information block is read from bytes, with the VI that
// the block's 'VIVI' sentinel names in memory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linker/refs/LinkerRefTypes.h"
#include "linker/refs/SetAsideRecordBytes.h"
#include "linker/refs/VIToVILinkRef.h"
#include "linker/registry/LinkRefRegistry.h"
#include "linker/registry/LinkRefTypes.h"
#include "linker/vilife/VILifeFixture.h"

class SetAsideBlockTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        RegisterLinkerCoreRefTypes();
        RegisterLinkerRefTypes();
        vi = Linked("Holder.vi", A());
        holder = vi->GetLinkObj();
        Loaded(setaside::kSentinelVI, A());
    }
    void TearDown() override {
        DropRefs();
        VILifeTest::TearDown();
    }

    MgErr ReadBlock(RecordBytes const& bytes, uint32_t version) {
        DSHandle const h = DSNewHandle(uint32_t(bytes.size()));
        EXPECT_NE(h, nullptr);
        std::copy(bytes.begin(), bytes.end(), *h);
        MgErr const err = holder->UnFlattenRefs(h, version, nullptr);
        DSDisposeHandle(h);
        return err;
    }
    // The simple names of the refees of the holder's references.
    std::vector<std::string> RefeeNames() const {
        std::vector<std::string> names;
        for (LinkRef* ref : holder->GetRefs())
            names.push_back(FromPStr(ref->SimpleName()));
        return names;
    }
    void DropRefs() {
        while (holder && holder->GetRefs().Size() > 0)
            holder->GetRefs()[0]->RemoveNoRecurse();
    }

    VirtualInstrument* vi = nullptr;
    VILinkObj* holder = nullptr;
};
