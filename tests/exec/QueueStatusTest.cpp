// The refnum status queries of the descriptor services: the name of a live
// queue or notifier, and the look-up's error with the name freed.
#include <gtest/gtest.h>

#include "exec/QueueStatus.h"
#include "exec/sync/SyncTestSupport.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace ZB_FILE_LOCAL {

using namespace sync_test;
using Query = MgErr (*)(ZBContext*, uint32_t, LStrHandle*);

// Only the address is used: cast to ZBContext*, it is a context other than the null one the units
// are made in. No ZBContext lies behind it, so the queries may compare the pointer but not follow
// it.
int gOtherContext;

class QueueStatusTest : public SyncTest {
protected:
    // A named unit of each kind, made in no context.
    MagicCookie_t Obtain(bool notifier, std::string const& text) {
        LStrHandle name = Name(text);
        MagicCookie_t refnum = 0;
        uint8_t created = 0;
        EXPECT_EQ(notifier ? NotifierObtain(nullptr, &name, m_map.get(), kInt, 1, &created, &refnum)
                           : QueueObtain(nullptr, &name, m_map.get(), kInt, 1, &created, &refnum, -1),
                  mgNoErr);
        // The name is freed while the unit lives on; the status query must still answer with it
        // later.
        Free(&name);
        return refnum;
    }
};

struct Kind {
    bool notifier;
    Query query;
    MgErr otherContext;
};

TEST_F(QueueStatusTest, TheNameOfALiveUnitAndTheErrorsOfTheLookUp) {
    for (Kind const& k : {Kind{true, NotifierRefnumStatus, 1492}, Kind{false, QueueRefnumStatus, 1491}}) {
        MagicCookie_t const refnum = Obtain(k.notifier, k.notifier ? "signal" : "jobs");
        LStrHandle name = nullptr;
        ASSERT_EQ(k.query(nullptr, refnum, &name), mgNoErr);
        EXPECT_EQ(Text(name), k.notifier ? "signal" : "jobs");
        // The name still holds the text of the successful query, so the null check that follows
        // shows that a failed look-up clears it.
        EXPECT_EQ(k.query(reinterpret_cast<ZBContext*>(&gOtherContext), refnum, &name), k.otherContext);
        EXPECT_EQ(name, nullptr);
        // Zero, and the live refnum with a single bit flipped, so that a near miss is refused too.
        for (uint32_t const bad : {0u, refnum ^ 0x100000u}) {
            name = Name("old");
            EXPECT_EQ(k.query(nullptr, bad, &name), mgArgErr);
            EXPECT_EQ(name, nullptr);
        }
        ASSERT_EQ(k.notifier ? NotifierRelease2(refnum) : QueueRelease2(refnum), mgNoErr);
        // Once released, the refnum is refused like a bad one, and on this path the name pointer
        // may be null.
        EXPECT_EQ(k.query(nullptr, refnum, nullptr), mgArgErr);
    }
}

TEST_F(QueueStatusTest, WithoutTheFactoriesTheQueriesAnswer42) {
    UninitQueuesAndNotifiers();
    LStrHandle name = Name("old");
    EXPECT_EQ(QueueRefnumStatus(nullptr, 5, &name), 42);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(NotifierRefnumStatus(nullptr, 5, nullptr), 42);
    // Brings the factories back before the fixture is torn down.
    ASSERT_EQ(InitQueuesAndNotifiers(), mgNoErr);
}

TEST_F(QueueStatusTest, InstallEntersBothQueries) {
    // This has to be a copy: GetTDServices gives access to the live table, which the installation
    // changes and the last line restores.
    TDServices const saved = GetTDServices();
    InstallQueueStatusServices();
    EXPECT_EQ(GetTDServices().notifierStatus, &NotifierRefnumStatus);
    EXPECT_EQ(GetTDServices().queueStatus, &QueueRefnumStatus);
    GetTDServices() = saved;
}

}  // namespace ZB_FILE_LOCAL
