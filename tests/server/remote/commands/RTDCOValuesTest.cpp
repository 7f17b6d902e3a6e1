// The host's request for a VI's panel values (58): each object whose value
// the panel has not taken is copied into the data space and its display
// update scheduled; the others are left as they are.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "context/execbehavior/RTOpCodes.h"
#include "panel/fpdata/FPDCOView.h"
#include "server/remote/RTPanelFixture.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/commands/RTCommandTable.h"
#include "server/remote/commands/RTDCOValues.h"
#include "support/SavedTables.h"

namespace rtpanel {
namespace {

namespace fp = zb::fpdata;

constexpr uint8_t kCopy4 = 3;

class RTDCOValuesTest : public RTPanelFixture {
protected:
    void SetUp() override {
        RTPanelFixture::SetUp();
        // Each int32 object's transfer value follows its panel value and
        // default; the values copy with the 4-byte routine.
        for (int32_t i = 0; i < kChart; ++i) {
            DCORecord* const e = Entry(i);
            e->reserved28 = ValueOffset(i) + 8;
            e->copyRoutine = kCopy4;
        }
        s_scheduled.clear();
        GetRTCommandHooks().scheduleDCOUpdate = [](VirtualInstrument*, int32_t index) {
            s_scheduled.push_back(index);
        };
    }
    fp::DCOView View(int32_t i) {
        fp::DCOView v;
        EXPECT_TRUE(fp::ViewDCO(H(), i, &v));
        return v;
    }
    // The object's transfer value is v and its panel value 0; pending: the
    // panel has not taken it.
    void Transfer(int32_t i, int32_t v, bool pending) {
        fp::DCOView const view = View(i);
        std::memcpy(view.transfer, &v, sizeof v);
        std::memset(view.panel, 0, sizeof v);
        Record(i)->pendingForPanel = pending ? 1 : 0;
    }
    int32_t Panel(int32_t i) {
        int32_t v = 0;
        std::memcpy(&v, View(i).panel, sizeof v);
        return v;
    }
    int32_t Request() {
        RTCommandEntry const* const entry = FindRTCommand(kOpFPHeapOpValueUpdate);
        EXPECT_NE(entry, nullptr);
        unsigned char header[100] = {};
        RTCommandArgs args;
        args.header = header;
        args.vi = VI();
        args.ds = DS();
        return entry ? entry->handler(nullptr, args) : 0;
    }

    saved_tables::SavedTables<GetRTCommandHooks> const m_saved;
    static inline std::vector<int32_t> s_scheduled;
};

TEST_F(RTDCOValuesTest, ThePendingValuesAreTakenAndScheduledForTheHost) {
    Transfer(0, 11, true);
    Transfer(1, 22, false);
    Transfer(2, 33, true);
    EXPECT_EQ(Request(), 1);
    EXPECT_EQ(s_scheduled, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(Panel(0), 11);
    EXPECT_EQ(Panel(1), 0);
    EXPECT_EQ(Panel(2), 33);
    EXPECT_EQ(Record(0)->pendingForPanel, 0);
    EXPECT_EQ(Record(2)->pendingForPanel, 0);
    // Taken once: a second request finds nothing owed.
    s_scheduled.clear();
    EXPECT_EQ(Request(), 1);
    EXPECT_TRUE(s_scheduled.empty());
}

TEST_F(RTDCOValuesTest, ForcedEveryValueIsTakenAndWithoutSendNothingIsScheduled) {
    Transfer(0, 5, false);
    Transfer(1, 6, true);
    RTSendAllDCOValues(VI(), DS(), false, true);
    EXPECT_EQ(Panel(0), 5);
    EXPECT_EQ(Panel(1), 6);
    EXPECT_TRUE(s_scheduled.empty());
}

TEST_F(RTDCOValuesTest, WithoutAVIOrDataSpaceNothingHappens) {
    Transfer(0, 7, true);
    RTSendAllDCOValues(nullptr, DS(), true, true);
    RTSendAllDCOValues(VI(), nullptr, true, true);
    EXPECT_TRUE(s_scheduled.empty());
    EXPECT_EQ(Panel(0), 0);
    EXPECT_EQ(Record(0)->pendingForPanel, 1);
}

}  // namespace
}  // namespace rtpanel
