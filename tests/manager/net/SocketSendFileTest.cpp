// File sends of the socket layer: a head and a file's bytes arrive whole and
// in order, a file shorter than the count ends the send with the end-of-file
// error, a peer that stops reading meets the time-out, a peer gone mid-file
// ends the send with an error (the process lives on), and bad arguments are
// refused.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "manager/net/TCPConnections.h"
#include "platform/HostRootSandbox.h"
#include "platform/PlatformFiles.h"
#include "support/SocketTestSupport.h"

namespace ZB_FILE_LOCAL {

// Sends a sandbox file with NCSendFile over a loopback connection and checks what reaches the
// other end. The fixture writes and opens the file, Connect makes the client and server ends, and
// the test then reads at the server, leaves it unread or closes it. A send can end in the call
// itself, with its result in the return value and count, or later through a Completions object, so
// tests where timing decides accept both. Socket settings are changed before Connect and put back
// to -1 at the end.
class SocketSendFileTest : public SocketTest {
protected:
    // A file of the bytes in the sandbox, open for reading.
    PlatformFile* OpenFile(std::string const& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is opened for reading.
        std::ofstream(m_box.Host("/data.bin"), std::ios::binary) << bytes;
        PlatformFile* file = nullptr;
        // An ASSERT cannot be used in a function that returns a value; callers check the pointer
        // for null instead.
        EXPECT_EQ(PlatformFileOpen("/data.bin", PlatformFileMode::kRead, &file), 0);
        return file;
    }
    // Reads until count bytes arrived or a read fails.
    std::string ReadAll(MagicCookie_t conn, size_t count) {
        std::string received;
        while (received.size() < count) {
            // An immediate read may bring only part of what is due, hence the loop. It may also
            // ask for more than is left, so surplus bytes would show in the caller's comparison.
            ReadResult r = Read(conn, 65536, 5000, kNCReadImmediate);
            if (r.err != mgNoErr)
                break;
            received += r.bytes;
        }
        return received;
    }

    HostRootSandbox m_box;
};

// The shifted index tells blocks apart that the product alone would repeat every 256 bytes: index
// 0 gives 0, index 512 gives 0 ^ 1 = 1. The whole pattern repeats only after 131072 bytes.
std::string Pattern(size_t n) {
    std::string data(n, 0);
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<char>((i * 13) ^ (i >> 9));
    return data;
}

// The parameter's sign picks the chunk size and its magnitude the file size: 4096 sends 4096 bytes
// with chunks of 1000, -81 sends 81 bytes with the chunk size unset.
class SocketSendFileSizes : public SocketSendFileTest, public testing::WithParamInterface<int32_t> {};

// With "SocketSendChunkSize" unset and set, small and large files.
TEST_P(SocketSendFileSizes, TheHeadThenTheFileFromTheOffsetArriveWhole) {
    gNCSettings.sendChunkSize = GetParam() > 0 ? 1000 : -1;
    size_t const size = static_cast<size_t>(GetParam() > 0 ? GetParam() : -GetParam());
    // Five extra bytes stand before the offset of 5, so a send that ignored the offset would
    // deliver shifted data.
    std::string const data = Pattern(size + 5);
    PlatformFile* file = OpenFile(data);
    ASSERT_NE(file, nullptr);
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(1, &client, &server));
    std::string const head = "HEAD\r\n";
    // The count covers head and file together: for -81 it is 6 + 81 = 87.
    int32_t count = static_cast<int32_t>(head.size() + size);
    Completions sent;
    MgErr const err = NCSendFile(client, head.data(), static_cast<int32_t>(head.size()), file, 5, &count, 5000,
                                 Completions::Proc, sent.Arg());
    ASSERT_TRUE(err == ncInProgress || err == mgNoErr) << err;
    // Reading comes before the wait for the completion, because a send larger than the socket
    // buffers cannot finish until the peer drains them.
    std::string const received = ReadAll(server, head.size() + size);
    // Compared as a bool so that a failure prints the size received and not megabytes of data.
    EXPECT_TRUE(received == head + data.substr(5)) << received.size();
    if (err == ncInProgress) {
        ASSERT_TRUE(PumpUntilCount(sent, 1));
        EXPECT_EQ(sent.Last().evt.what, kNCEvtWrite);
        EXPECT_EQ(sent.Last().evt.result, mgNoErr);
        EXPECT_EQ(sent.Last().evt.u.io.done, static_cast<int32_t>(head.size() + size));
    } else {
        EXPECT_EQ(count, static_cast<int32_t>(head.size() + size));
    }
    NCClose(client);
    NCClose(server);
    PlatformFileClose(file);
    gNCSettings.sendChunkSize = -1;
}

INSTANTIATE_TEST_SUITE_P(Sizes, SocketSendFileSizes, testing::Values(-81, -(8 << 20), 4096, 3 << 20));

TEST_F(SocketSendFileTest, AFileShorterThanTheCountEndsTheSendWithEndOfFile) {
    PlatformFile* file = OpenFile("abc");
    ASSERT_NE(file, nullptr);
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(1, &client, &server));
    // Asks for 2 head bytes and 10 file bytes where the file has 3, so 2 + 3 = 5 go out before the
    // end of the file.
    int32_t count = 2 + 10;
    Completions sent;
    EXPECT_EQ(NCSendFile(client, "h:", 2, file, 0, &count, 5000, Completions::Proc, sent.Arg()), ncEndOfFileErr);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(ReadAll(server, 5), "h:abc");
    NCClose(client);
    NCClose(server);
    PlatformFileClose(file);
}

TEST_F(SocketSendFileTest, APeerThatStopsReadingMeetsTheTimeOut) {
    gNCSettings.sendBufferSize = 4096;
    gNCSettings.recvBufferSize = 4096;
    // 8 MiB is far beyond the small buffers, so the send must stall while nobody reads.
    PlatformFile* file = OpenFile(std::string(8 << 20, 'f'));
    ASSERT_NE(file, nullptr);
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(1, &client, &server));
    int32_t count = 8 << 20;
    Completions sent;
    ASSERT_EQ(NCSendFile(client, nullptr, 0, file, 0, &count, 50, Completions::Proc, sent.Arg()), ncInProgress);
    ASSERT_TRUE(PumpUntilCount(sent, 1));
    EXPECT_EQ(sent.Last().evt.result, ncTimeOutErr);
    EXPECT_GT(sent.Last().evt.u.io.done, 0);
    EXPECT_LT(sent.Last().evt.u.io.done, 8 << 20);
    NCClose(client);
    NCClose(server);
    PlatformFileClose(file);
    gNCSettings.sendBufferSize = -1;
    gNCSettings.recvBufferSize = -1;
}

// sendfile raises SIGPIPE on a broken connection; the send must fail, not end the process.
TEST_F(SocketSendFileTest, APeerGoneMidFileEndsTheSendWithAnError) {
    gNCSettings.sendBufferSize = 4096;
    PlatformFile* file = OpenFile(std::string(8 << 20, 'g'));
    ASSERT_NE(file, nullptr);
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(1, &client, &server));
    // The peer is gone before the send starts. Whether the call itself or a later completion
    // notices is a matter of timing, so both are accepted below.
    NCClose(server);
    int32_t count = 8 << 20;
    Completions sent;
    MgErr const err = NCSendFile(client, nullptr, 0, file, 0, &count, 5000, Completions::Proc, sent.Arg());
    if (err == ncInProgress) {
        ASSERT_TRUE(PumpUntilCount(sent, 1));
        EXPECT_NE(sent.Last().evt.result, mgNoErr);
        EXPECT_LT(sent.Last().evt.u.io.done, 8 << 20);
    } else {
        EXPECT_NE(err, mgNoErr);
    }
    NCClose(client);
    PlatformFileClose(file);
    gNCSettings.sendBufferSize = -1;
}

TEST_F(SocketSendFileTest, ArgumentsAndStatesAreChecked) {
    PlatformFile* file = OpenFile("abc");
    ASSERT_NE(file, nullptr);
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(1, &client, &server));
    Completions sent;
    // count is also an output, so it is set again before the calls that follow and each refusal
    // comes from the one argument under test.
    int32_t count = 3;
    EXPECT_EQ(NCSendFile(client, nullptr, 0, file, 0, nullptr, 0, Completions::Proc, sent.Arg()), mgArgErr);
    EXPECT_EQ(NCSendFile(client, nullptr, 0, nullptr, 0, &count, 0, Completions::Proc, sent.Arg()), mgArgErr);
    count = 3;
    EXPECT_EQ(NCSendFile(client, nullptr, 2, file, 0, &count, 0, Completions::Proc, sent.Arg()), mgArgErr);
    // A count of 1 cannot hold the head of 2 bytes.
    count = 1;
    EXPECT_EQ(NCSendFile(client, "hh", 2, file, 0, &count, 0, Completions::Proc, sent.Arg()), mgArgErr);
    count = 3;
    EXPECT_EQ(NCSendFile(client, nullptr, 0, file, -1, &count, 0, Completions::Proc, sent.Arg()), mgArgErr);
    count = 3;
    EXPECT_EQ(NCSendFile(client, nullptr, 0, file, 0, &count, -2, Completions::Proc, sent.Arg()), mgArgErr);
    count = 3;
    EXPECT_EQ(NCSendFile(0, nullptr, 0, file, 0, &count, 0, Completions::Proc, sent.Arg()), mgArgErr);
    // Nothing to send is a success at once, not an error, and it runs no completion.
    count = 0;
    EXPECT_EQ(NCSendFile(client, nullptr, 0, file, 0, &count, 0, Completions::Proc, sent.Arg()), mgNoErr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sent.count.load(), 0);
    NCClose(client);
    NCClose(server);
    PlatformFileClose(file);
}

}  // namespace ZB_FILE_LOCAL
