// The probe values the host-target protocol's packets carry: the current
// value of a probe point with its type, or the saved one with the type it
// was saved as.
#include "server/remote/RTProbeServices.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/support/DataServicesScope.h"
#include "diagram/calls/ProbeServices.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "manager/report/ThMutex.h"
#include "manager/text/SubStringRec.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "support/HookSlotsRestored.h"
#include "support/VITestSupport.h"
#include "typedesc/support/FlatTestSupport.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

TEST(RTProbeServicesTest, ASavedSubstringGoesOutAsTheStringItWasSavedAs) {
    DataServicesScope services;
    HookSlotsRestored const slots;
    RTBuildHooks const saved = GetRTBuildHooks();
    RTCommandHooks const savedCommands = GetRTCommandHooks();
    InstallRTProbeServices();
    auto const find = GetRTBuildHooks().findProbeValue;
    ASSERT_NE(find, nullptr);

    TDR const sub = FromFlat(flat::Desc(0x3F, flat::U32(0xFFFFFFFF)));
    static unsigned char const s_text[] = "wire";
    static SubStringRec s_value{s_text, 4, 1};
    static ProbePointEntry s_points[] = {{0, -1}, {kProbePointIndirect | offsetof(DSHeader, paramTable), 1}};
    static uint32_t s_nodes[2] = {};
    auto vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "probe.vi"));
    std::unique_ptr<DSTM> const map = MapOf({{sub, 0}});
    MgErr err = mgNoErr;
    DataSpace* const ds = DataSpace::CreateDefault(&err, vi.get(), 8, 0, map.get());
    ASSERT_NE(ds, nullptr);
    DSHeader* const h = ds->Header();
    h->verifier = kDataSpaceTag;
    h->tableA = s_nodes;
    h->tableACount = 2;
    h->tableD = s_points;
    h->tableDCount = 2;
    h->paramTable = &s_value;
    vi->SetDataBlock(ds);
    ASSERT_EQ(EnableVIAfterProbes(vi.get()), mgNoErr);

    void* data = nullptr;
    TDR type;
    EXPECT_FALSE(find(h, 1, true, &data, &type)) << "nothing saved yet";
    ASSERT_TRUE(find(h, 1, false, &data, &type));
    EXPECT_EQ(data, static_cast<void*>(&s_value));
    EXPECT_TRUE(type.IsSubStringOnly());
    ASSERT_EQ(SaveAfterProbeValue(1, h), mgNoErr);
    ASSERT_TRUE(find(h, 1, true, &data, &type));
    EXPECT_EQ(data, GetAfterProbeData(1, h));
    EXPECT_TRUE(type.IsString()) << "the saved value's own type, not the point's";
    EXPECT_FALSE(find(h, 2, true, &data, &type));

    EXPECT_EQ(DisableAfterProbes(vi.get()), mgNoErr);
    vi->SetDataBlock(nullptr);
    h->tableA = nullptr;
    h->tableD = nullptr;
    h->paramTable = nullptr;
    DataSpace::Free(ds);
    GetRTBuildHooks() = saved;
    GetRTCommandHooks() = savedCommands;
}

}  // namespace ZB_FILE_LOCAL
