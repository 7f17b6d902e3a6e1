// Many VIs at once, each on its own thread: each opens a TCP connection
// through the cover to a loopback echo server whose every connection is
// served by a VI of its own, exchanges length-prefixed messages, and leaves
// the connection to its clean-up.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "server/net/SocketCoverTestSupport.h"
#include "support/OpenDescriptors.h"

namespace ZB_FILE_LOCAL {

constexpr int kVIs = 64;
constexpr int kMessages = 200;

std::string Message(int vi, int i) {
    return "message " + std::to_string(i) + " of VI " + std::to_string(vi) + std::string(static_cast<size_t>(i % 37), '.');
}

int32_t BigEndianCount(std::string const& bytes) {
    uint32_t n = 0;
    for (unsigned char c : bytes)
        n = n << 8 | c;
    return static_cast<int32_t>(n);
}

// The next length-prefixed message of the connection.
std::string ReadCounted(CoverVI& vi, MagicCookie_t conn) {
    auto const count = vi.CoverRead(conn, 4);
    EXPECT_EQ(count.err, mgNoErr);
    if (count.err || count.bytes.size() != 4)
        return {};
    int32_t const n = BigEndianCount(count.bytes);
    return n > 0 ? vi.CoverRead(conn, n).bytes : std::string();
}

class SocketCoverLoadTest : public SocketCoverTest {};

TEST_F(SocketCoverLoadTest, EveryMessageReturnsIntactAndEveryConnectionIsCleanedUp) {
    int const descriptors = OpenDescriptors();
    uint16_t port = 0;
    MagicCookie_t const listener = CoverListener(&port);
    ASSERT_NE(listener, 0u);

    std::vector<MagicCookie_t> clients(kVIs, 0);
    std::vector<int> intact(kVIs, 0);
    std::vector<std::thread> threads;
    for (int v = 0; v < kVIs; ++v)
        threads.emplace_back([&, v] {
            AdoptedThread thread;
            CoverVI vi("Client" + std::to_string(v) + ".vi");
            vi.Start();
            MagicCookie_t const conn = vi.CoverOpen(port);
            clients[static_cast<size_t>(v)] = conn;
            for (int i = 0; conn && i < kMessages; ++i) {
                if (vi.CoverWrite(conn, Message(v, i), 1).err != mgNoErr)
                    break;
                if (ReadCounted(vi, conn) == Message(v, i))
                    ++intact[static_cast<size_t>(v)];
            }
            vi.Stop();
        });
    // Each accepted connection is echoed by a VI of its own.
    std::vector<MagicCookie_t> servers;
    for (int v = 0; v < kVIs; ++v) {
        Accepted const a = CoverAccept(listener);
        ASSERT_EQ(a.err, mgNoErr);
        servers.push_back(a.conn);
        threads.emplace_back([conn = a.conn, v] {
            AdoptedThread thread;
            CoverVI vi("Echo" + std::to_string(v) + ".vi");
            vi.Start();
            for (int i = 0; i < kMessages; ++i)
                if (vi.CoverWrite(conn, ReadCounted(vi, conn), 1).err != mgNoErr)
                    break;
            vi.Stop();
        });
    }
    for (std::thread& t : threads)
        t.join();

    for (int v = 0; v < kVIs; ++v) {
        EXPECT_EQ(intact[static_cast<size_t>(v)], kMessages) << v;
        EXPECT_FALSE(IsOpen(clients[static_cast<size_t>(v)])) << v;
    }
    Stop();
    for (MagicCookie_t s : servers)
        EXPECT_FALSE(IsOpen(s));
    EXPECT_FALSE(IsOpen(listener));
    EXPECT_EQ(CleanupEntryCount(), 0);
    if (descriptors >= 0) {
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

}  // namespace ZB_FILE_LOCAL
