// A VI of the test set with a data space of its own, for the panel tests:
// made for a context and taken apart again.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "exec/dataspace/DataSpace.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "linker/vihooks/VITestSet.h"
#include "support/VITestSupport.h"
#include "vi/VirtualInstrument.h"

struct FPTestVI {
    std::unique_ptr<VirtualInstrument> vi;
    std::unique_ptr<DSTM> map;
    OwnedDataSpace ds;

    // name: a length-prefixed string.
    void Make(unsigned char const* name, ZBContext* context) {
        vi = NewTestVI(name, context);
        AddToTestSet(vi.get());
        map = MapOf({{SizedBlock(sizeof(DSInfo)), 0}});
        MgErr err = 1;
        ds.reset(DataSpace::CreateDefault(&err, vi.get(), 8, 0, map.get()));
        ASSERT_EQ(err, mgNoErr);
        vi->SetDataBlock(ds.get());
    }
    void Make(char const* name, ZBContext* context) { Make(reinterpret_cast<unsigned char const*>(name), context); }
    void Drop() {
        if (!vi)
            return;
        vi->SetDataBlock(nullptr);
        ds.reset();
        RemoveFromTestSet(vi.get());
        vi.reset();
    }
};
