// Many raw clients at once: every body byte-equal to its file, every status
// as expected, nothing lost; afterwards no connection record and no
// descriptor is left. The clients' waits bound the run (60 s at most).
#include "server/web/WebServerTestSupport.h"
#include "support/OpenDescriptors.h"

namespace ZB_FILE_LOCAL {

constexpr int kClients = 64;
constexpr int kFetches = 100;
constexpr int kErrors = 20;

TEST_F(WebServerTest, SixtyFourClientsGetEveryFileWhole) {
    // Files of 1 KB to 1 MB, each byte telling its file and place.
    std::vector<std::string> files;
    for (int i = 0; i <= 10; ++i) {
        std::string bytes(size_t{1024} << i, '\0');
        for (size_t j = 0; j < bytes.size(); ++j)
            bytes[j] = static_cast<char>('a' + (j * 7 + static_cast<size_t>(i)) % 26);
        WriteRoot("f" + std::to_string(i) + ".bin", bytes);
        files.push_back(std::move(bytes));
    }
    int const descriptors = OpenDescriptors();
    std::atomic<int> good{0};
    auto const started = std::chrono::steady_clock::now();
    RunClients(kClients, [&](int client) {
        for (int k = 0; k < kFetches + kErrors; ++k) {
            bool const error = k % 6 == 5 && k / 6 < kErrors;
            // Mostly files of 1 KB to 32 KB, every client two of 512 KB and 1 MB.
            int const file = k % 50 == 7 ? 9 + (k / 50 + client) % 2 : (client + k) % 6;
            std::string const url = error ? "/missing" + std::to_string(k) : "/f" + std::to_string(file) + ".bin";
            wire::HttpExchangeResult const x =
                wire::HttpExchange(kLoopback, m_port, "GET " + url + " HTTP/1.0\r\n\r\n", kHttpWaitMs);
            wire::HttpReply const r = wire::ParseHttpReply(x.bytes);
            bool const ok = r.valid && x.closedByPeer &&
                            (error ? r.status == 404 : r.status == 200 && r.body == files[static_cast<size_t>(file)]);
            EXPECT_TRUE(ok) << client << " " << url << " " << r.statusLine << " " << r.body.size();
            if (!ok)
                return;
            ++good;
        }
    });
    EXPECT_EQ(good.load(), kClients * (kFetches + kErrors));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_TRUE(AllClosed());
    int32_t records = -1;
    EXPECT_EQ(gWeb.connections.JarSize(&records), mgNoErr);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

}  // namespace ZB_FILE_LOCAL
