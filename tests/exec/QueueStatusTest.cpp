// The status queries before any notifier or queue exists.
#include <gtest/gtest.h>

#include "exec/QueueStatus.h"
#include "manager/text/StringLStr.h"
#include "support/MemoryTestSupport.h"
#include "typedesc/core/TDServices.h"

namespace {

class QueueStatusTest : public MemoryTest {};

using Query = MgErr (*)(ZBContext*, uint32_t, LStrHandle*);

TEST_F(QueueStatusTest, NoRefnumNamesAnObjectAndTheNameIsFreed) {
    for (Query const query : {NotifierStatusCore, QueueStatusCore}) {
        for (uint32_t const refnum : {0u, 0x1a2bu}) {
            LStrHandle name = nullptr;
            ASSERT_EQ(LStrFromPtr(&name, 3, "old"), mgNoErr);
            EXPECT_EQ(query(nullptr, refnum, &name), mgArgErr);
            EXPECT_EQ(name, nullptr);
        }
        EXPECT_EQ(query(nullptr, 5, nullptr), mgArgErr);
    }
}

TEST_F(QueueStatusTest, InstallEntersBothQueries) {
    TDServices const saved = GetTDServices();
    InstallQueueStatusServices();
    EXPECT_EQ(GetTDServices().notifierStatus, &NotifierStatusCore);
    EXPECT_EQ(GetTDServices().queueStatus, &QueueStatusCore);
    GetTDServices() = saved;
}

}  // namespace
