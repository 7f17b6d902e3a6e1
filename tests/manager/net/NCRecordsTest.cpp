// The socket layer's requests to its monitor reach the monitor in the order
// they were made under the layer's lock, whichever threads made them, also
// while the monitor's buffer is full: a connection's start comes before its
// watches, or the watch would be lost and the operation never complete.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "manager/net/NCRecords.h"
#include "support/MonitorTestSupport.h"
#include "support/SocketTestSupport.h"

namespace ZB_FILE_LOCAL {

// The monitor's line for the descriptor in a new dump, or an empty text.
std::string DumpLineOf(CapturedReports const& reports, int32_t fd) {
    DumpNotify();
    std::vector<CapturedReport> const all = reports.all();
    std::string const key = "\t  fd=" + std::to_string(fd) + ",";
    for (auto r = all.rbegin(); r != all.rend() && r->text.rfind("Xfer: ", 0) != 0; ++r) {
        if (r->text.rfind(key, 0) == 0)
            return r->text;
    }
    return {};
}

void Notify(NConnInfo* c, int32_t op) {
    NCRightsLock lock;
    NCNotify(c, op);
}

TEST_F(SocketTest, AWatchMadeOnTheMonitorAfterAnotherThreadsStartInAFullBufferComesAfterIt) {
    CapturedReports reports;
    Gate gate;
    ASSERT_NO_FATAL_FAILURE(gate.CloseOn());
    // Requests the monitor applies without effect fill its buffer.
    for (int i = 0; i < kNotifyXferEntries; ++i)
        ASSERT_EQ(ChangeNotify(Watcher::Callback, gate.watcher.Arg(), kNotifyIgnoreWrite), mgNoErr) << i;
    // A record that only stands for a connection: its pipe never becomes readable.
    Pipe idle;
    NConnInfo conn;
    conn.fd = idle.ReadEnd();
    conn.cookie = 0x00ABCDEF;
    std::atomic<bool> started{false};
    std::thread starter([&] {
        NCRightsLock lock;
        NCNotify(&conn, kNotifyStart);
        started.store(true);
    });
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    // The monitor's own request, once the starter has let the lock go.
    gate.onOpen = [&] { Notify(&conn, kNotifyWatchRead); };
    gate.Open();
    starter.join();
    std::string line;
    ASSERT_TRUE(WaitFor([&] { return !(line = DumpLineOf(reports, conn.fd)).empty(); }));
    EXPECT_NE(line.find("watching events: \" read \""), std::string::npos) << line;
    EXPECT_FALSE(reports.contains("without matching event"));
    EXPECT_FALSE(reports.contains("Xfer buffer full"));
    Notify(&conn, kNotifyStop);
    EXPECT_EQ(StopNotify(Watcher::Callback, gate.watcher.Arg()), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
