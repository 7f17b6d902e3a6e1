/*
 * Tests two byte streams that share one set of calls, the first over a block of memory and the
 * second over an open file. The memory tests bind a stream to the front of a fixture buffer, then
 * check the stream's counters as well as the raw bytes behind it. The file tests open a 100-byte
 * file in a sandbox, place the file mark, attach the stream, and read the host file back after a
 * flush. The two part ways at the end of the data: the memory stream cuts a write there, while the
 * file stream lets the file grow.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "manager/files/ByteStream.h"
#include "manager/files/FileManager.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

// Result of a request that goes past either end. A request that stops exactly at an end still
// returns 0, and one that overshoots may have moved some bytes first.
constexpr MgErr kEnd = 4;

unsigned char const* Format(char const* f) { return reinterpret_cast<unsigned char const*>(f); }

// The count is explicit because the arrays read into here carry no terminator.
std::string Str(unsigned char const* p, size_t n) { return std::string(reinterpret_cast<char const*>(p), n); }

// A string stream over the first n bytes of a larger buffer whose other
// bytes are '#', so writes beyond the stream show.
class StringByteStreamTest : public ZoneTest {
protected:
    // The '#' fill comes first so that the text lands on top of it. The text must fit the 32 bytes
    // of m_buf, while n is independent of its length: Bind("", 4) gives a stream over four '#'
    // bytes. Emplacing drops any earlier stream, so a test may bind again and start at position 0.
    void Bind(std::string const& text, int32_t n) {
        std::memset(m_buf, '#', sizeof m_buf);
        std::memcpy(m_buf, text.data(), text.size());
        m_stream.emplace(m_buf, n);
    }
    // Reads from the front of m_buf whatever the stream's position or length, which lets a test
    // look at the bytes just after the stream.
    std::string Buffer(size_t n) const { return Str(m_buf, n); }

    unsigned char m_buf[32];
    // Empty until Bind runs, so each test binds before it uses the stream.
    std::optional<StringByteStream> m_stream;
};

TEST_F(StringByteStreamTest, GetAndPeekUntilTheEnd) {
    Bind("abc", 3);
    unsigned char c = 1;
    for (char expected : std::string("abc")) {
        EXPECT_EQ(m_stream->PeekCh(c), 0);
        EXPECT_EQ(c, expected);
        EXPECT_EQ(m_stream->GetCh(c), 0);
        EXPECT_EQ(c, expected);
    }
    // A nonzero start value shows that the failing call itself clears c.
    c = 1;
    EXPECT_EQ(m_stream->GetCh(c), kEnd);
    EXPECT_EQ(c, 0);
    c = 1;
    EXPECT_EQ(m_stream->PeekCh(c), kEnd);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(m_stream->GetPos(), 3);
    EXPECT_EQ(m_stream->Remaining(), 0);
}

TEST_F(StringByteStreamTest, MoveStopsAtBothEnds) {
    Bind("01234", 5);
    // The steps run on one stream, so each starts where the one before stopped. From 2, a move of
    // 10 would give 12 and is held at 5; from there -10 is held at 0. Going from 2 to exactly 5 is
    // no error.
    struct Step {
        int32_t delta;
        MgErr result;
        int32_t pos;
    } const steps[] = {
        {2, 0, 2}, {10, kEnd, 5}, {-10, kEnd, 0}, {3, 0, 3}, {-1, 0, 2}, {0, 0, 2}, {3, 0, 5}, {1, kEnd, 5}, {-5, 0, 0},
    };
    for (auto const& s : steps) {
        EXPECT_EQ(m_stream->Move(s.delta), s.result) << "delta " << s.delta;
        EXPECT_EQ(m_stream->GetPos(), s.pos);
        EXPECT_EQ(m_stream->Remaining(), 5 - s.pos);
    }
}

TEST_F(StringByteStreamTest, ReadBytesGivesWhatRemains) {
    Bind("0123456", 7);
    ASSERT_EQ(m_stream->Move(2), 0);
    unsigned char dst[8];
    int32_t got = -1;
    // From position 2 of 7 only five bytes are left. The call copies those five and still returns
    // kEnd, so a caller has to look at the count as well as the result.
    EXPECT_EQ(m_stream->ReadBytes(8, &got, dst), kEnd);
    EXPECT_EQ(got, 5);
    EXPECT_EQ(Str(dst, 5), "23456");
    EXPECT_EQ(m_stream->Remaining(), 0);
    EXPECT_EQ(m_stream->GetPos(), 7);

    ASSERT_EQ(m_stream->Move(-7), 0);
    // The count pointer is optional.
    EXPECT_EQ(m_stream->ReadBytes(3, nullptr, dst), 0);
    EXPECT_EQ(Str(dst, 3), "012");
    EXPECT_EQ(m_stream->ReadBytes(0, &got, dst), 0);
    // Refused arguments leave the position at 3, where the read of "012" ended.
    EXPECT_EQ(m_stream->ReadBytes(-1, &got, dst), mgArgErr);
    EXPECT_EQ(m_stream->ReadBytes(1, &got, nullptr), mgArgErr);
    EXPECT_EQ(m_stream->GetPos(), 3);
}

TEST_F(StringByteStreamTest, WritesStayInsideTheString) {
    Bind("", 4);
    EXPECT_EQ(m_stream->PutCh('a'), 0);
    // One of the four bytes is taken, so "bcd" is placed, "ef" is dropped and the result is kEnd.
    EXPECT_EQ(m_stream->WriteBytes(Format("bcdef"), 5), kEnd);
    EXPECT_EQ(m_stream->Remaining(), 0);
    EXPECT_EQ(m_stream->PutCh('x'), kEnd);
    EXPECT_EQ(Buffer(6), "abcd##");

    Bind("", 4);
    // A negative fill counts as nothing to do, whereas WriteBytes refuses a negative length.
    EXPECT_EQ(m_stream->FillBytes('z', -1), 0);
    EXPECT_EQ(m_stream->FillBytes('z', 2), 0);
    EXPECT_EQ(m_stream->WriteBytes(Format("q"), 0), 0);
    EXPECT_EQ(m_stream->WriteBytes(Format("q"), -1), mgArgErr);
    EXPECT_EQ(m_stream->WriteBytes(nullptr, 1), mgArgErr);
    // Two bytes are free and three are asked for, so two are filled before kEnd comes back.
    EXPECT_EQ(m_stream->FillBytes('y', 3), kEnd);
    EXPECT_EQ(Buffer(6), "zzyy##");
}

TEST_F(StringByteStreamTest, PrintfDropsWhatDoesNotFit) {
    Bind("", 4);
    // The return value is the number of bytes placed, 4, and not the 5 that the full text "12345"
    // would need. A full stream therefore gives 0.
    EXPECT_EQ(m_stream->Printf(Format("%d"), 12345), 4);
    EXPECT_EQ(m_stream->Remaining(), 0);
    EXPECT_EQ(Buffer(6), "1234##");
    EXPECT_EQ(m_stream->Printf(Format("%s"), "more"), 0);

    // Nothing beyond the text placed is touched, not even by a terminator.
    Bind("", 10);
    EXPECT_EQ(m_stream->Printf(Format("%s-%d"), "ab", 7), 4);
    EXPECT_EQ(m_stream->Printf(Format("%c"), 'x'), 1);
    // The '#' right after 'x' is where a terminator would have gone.
    EXPECT_EQ(Buffer(7), "ab-7x##");
    EXPECT_EQ(m_stream->Remaining(), 5);
}

TEST_F(StringByteStreamTest, LongOutputIsCut) {
    Bind("", 20);
    std::string const big(1000, 'w');
    // The formatted text has 1001 characters, of which the stream takes the first 20.
    EXPECT_EQ(m_stream->Printf(Format("%s!"), big.c_str()), 20);
    EXPECT_EQ(Buffer(22), std::string(20, 'w') + "##");
}

TEST_F(StringByteStreamTest, CharBufferIsTheStringItself) {
    Bind("abcdef", 6);
    // Seven bytes are more than the six there. A refused request gives null and does not move the
    // position.
    EXPECT_EQ(m_stream->MakeCharBuf(7), nullptr);
    EXPECT_EQ(m_stream->MakeCharBuf(-1), nullptr);
    EXPECT_EQ(m_stream->GetPos(), 0);
    // The pointer leads into the bound memory itself, and the position moves past the four bytes
    // as if they had been read.
    unsigned char* const p = m_stream->MakeCharBuf(4);
    EXPECT_EQ(p, m_buf);
    EXPECT_EQ(m_stream->GetPos(), 4);
    EXPECT_EQ(m_stream->Remaining(), 2);
    // Here there is no separate buffer to free, so the bytes must still be there afterwards.
    m_stream->KillCharBuf();
    EXPECT_EQ(m_buf[0], 'a');
}

TEST_F(StringByteStreamTest, UnboundStream) {
    StringByteStream s;
    unsigned char c = 1;
    unsigned char dst[2];
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.GetPos(), 0);
    EXPECT_EQ(s.Remaining(), 0);
    // Without a string, Move and ReadBytes report a bad argument, but the single-byte calls and
    // WriteBytes answer as at the end of an empty string.
    EXPECT_EQ(s.Move(1), mgArgErr);
    EXPECT_EQ(s.GetCh(c), kEnd);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(s.ReadBytes(1, nullptr, dst), mgArgErr);
    EXPECT_EQ(s.PutCh('a'), kEnd);
    EXPECT_EQ(s.WriteBytes(Format("a"), 1), kEnd);
    EXPECT_EQ(s.Printf(Format("abc")), 0);
    EXPECT_EQ(s.MakeCharBuf(1), nullptr);
    EXPECT_FALSE(StringByteStream(nullptr, 5).IsValid());
    EXPECT_FALSE(StringByteStream(static_cast<LStr**>(nullptr)).IsValid());
}

TEST_F(StringByteStreamTest, OverALongString) {
    // Room for the 4-byte count and five characters. The count has to be set before the stream is
    // built, since the stream takes its length from it.
    auto h = reinterpret_cast<LStrHandle>(DSNewHandle(4 + 5));
    (*h)->cnt = 5;
    std::memcpy((*h)->str, "hello", 5);
    StringByteStream s(h);
    EXPECT_TRUE(s.IsValid());
    EXPECT_EQ(s.Remaining(), 5);
    unsigned char dst[5];
    EXPECT_EQ(s.ReadBytes(5, nullptr, dst), 0);
    EXPECT_EQ(Str(dst, 5), "hello");

    // Binding the same string again takes the position from 5 back to 0.
    s.SetLStr(h);
    EXPECT_EQ(s.GetPos(), 0);
    EXPECT_EQ(s.Remaining(), 5);
    // A count beyond its handle is cut to the bytes there.
    (*h)->cnt = 500;
    s.SetLStr(h);
    EXPECT_EQ(s.Remaining(), 5);
    (*h)->cnt = -3;
    // A negative count is treated as an empty string.
    s.SetLStr(h);
    EXPECT_EQ(s.Remaining(), 0);
    // The stream lets go before the handle is disposed, which remains the test's job.
    s.SetLStr(nullptr);
    EXPECT_FALSE(s.IsValid());
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

// File streams -----------------------------------------------------------

// A stream over an open file of 100 bytes "0123456789" repeated.
class FileByteStreamTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        std::filesystem::create_directories(m_box.Host("/c/data"));
        std::string bytes;
        for (int i = 0; i < 100; ++i)
            bytes += char('0' + i % 10);
        // The temporary stream closes at the end of this statement, so all 100 bytes are on the
        // host before FMOpen runs.
        std::ofstream(m_box.Host("/c/data/f.bin"), std::ios::binary) << bytes;
        m_path = Owned(fAbsPath, {"c", "data", "f.bin"});
        ASSERT_EQ(FMOpen(&m_file, m_path.get(), openReadWrite, denyNeither), 0);
    }
    // This also runs when SetUp stopped early, hence the check for a file that was never opened.
    void TearDown() override {
        if (m_file)
            FMClose(m_file);
    }
    // The flush comes first because the host file is read separately and would not show bytes
    // still held in m_file.
    std::string Contents() {
        EXPECT_EQ(FFlush(m_file), 0);
        return m_box.Read("/c/data/f.bin");
    }
    // The seek comes before SetFile because the stream takes its position and remaining count from
    // the mark: at 30 of 100 bytes, 70 remain.
    void BindAt(int32_t mark) {
        ASSERT_EQ(FMSeek(m_file, mark, fStart), 0);
        ASSERT_EQ(m_stream.SetFile(m_file), 0);
    }

    HostRootSandbox m_box;
    OwnedPath m_path;
    File m_file = nullptr;
    FileByteStream m_stream;
};

TEST_F(FileByteStreamTest, RemainingCountsFromTheMark) {
    BindAt(30);
    EXPECT_TRUE(m_stream.IsValid());
    EXPECT_EQ(m_stream.GetPos(), 30);
    EXPECT_EQ(m_stream.Remaining(), 70);
    // 30 - 40 would be -10, so the move stops at 0 and returns kEnd.
    EXPECT_EQ(m_stream.Move(-40), kEnd);
    EXPECT_EQ(m_stream.GetPos(), 0);
    EXPECT_EQ(m_stream.Remaining(), 100);
    EXPECT_EQ(m_stream.Move(0), 0);
    EXPECT_EQ(m_stream.Move(95), 0);
    EXPECT_EQ(m_stream.Remaining(), 5);
    EXPECT_EQ(m_stream.Move(10), kEnd);
    EXPECT_EQ(m_stream.GetPos(), 100);
    EXPECT_EQ(m_stream.Remaining(), 0);
}

TEST_F(FileByteStreamTest, PeekGetAndReadBytes) {
    BindAt(93);
    unsigned char c = 0;
    EXPECT_EQ(m_stream.PeekCh(c), 0);
    EXPECT_EQ(c, '3');
    EXPECT_EQ(m_stream.GetPos(), 93);
    EXPECT_EQ(m_stream.GetCh(c), 0);
    EXPECT_EQ(c, '3');
    EXPECT_EQ(m_stream.Remaining(), 6);
    // The get left the position at 94; skipping one byte leaves the five bytes "56789" for a read
    // of eight.
    EXPECT_EQ(m_stream.Move(1), 0);

    unsigned char dst[8];
    int32_t got = -1;
    EXPECT_EQ(m_stream.ReadBytes(8, &got, dst), kEnd);
    EXPECT_EQ(got, 5);
    EXPECT_EQ(Str(dst, 5), "56789");
    EXPECT_EQ(m_stream.Remaining(), 0);
    EXPECT_EQ(m_stream.ReadBytes(0, &got, dst), 0);
    EXPECT_EQ(m_stream.ReadBytes(-1, &got, dst), mgArgErr);
}

TEST_F(FileByteStreamTest, PeekAtTheEndKeepsThePosition) {
    // The mark sits after the last byte, so neither call has a byte to give and neither may move
    // it.
    BindAt(100);
    unsigned char c = 1;
    EXPECT_EQ(m_stream.PeekCh(c), kEnd);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(m_stream.GetPos(), 100);
    c = 1;
    EXPECT_EQ(m_stream.GetCh(c), kEnd);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(m_stream.GetPos(), 100);
}

TEST_F(FileByteStreamTest, WritesReachTheFile) {
    BindAt(96);
    EXPECT_EQ(m_stream.PutCh('a'), 0);
    EXPECT_EQ(m_stream.Remaining(), 3);
    EXPECT_EQ(m_stream.WriteBytes(Format("bc"), 2), 0);
    EXPECT_EQ(m_stream.Remaining(), 1);
    // Past the end the file grows and nothing remains.
    EXPECT_EQ(m_stream.FillBytes('d', 3), 0);
    EXPECT_EQ(m_stream.Remaining(), 0);
    EXPECT_EQ(m_stream.Printf(Format("%s=%d"), "x", 42), 4);
    EXPECT_EQ(m_stream.Remaining(), 0);
    EXPECT_EQ(m_stream.WriteBytes(Format("q"), -1), mgArgErr);
    EXPECT_EQ(m_stream.Flush(), 0);
    std::string const contents = Contents();
    // 'a' goes to offset 96 and "bc" to 97 and 98. The three 'd' bytes replace offset 99 and add
    // two more, making 102, and "x=42" brings the size to 106.
    EXPECT_EQ(contents.size(), 106u);
    EXPECT_EQ(contents.substr(94), "45abcdddx=42");
}

TEST_F(FileByteStreamTest, PrintfCountsWhatItWrites) {
    BindAt(0);
    EXPECT_EQ(m_stream.Printf(Format("%05d"), 42), 5);
    EXPECT_EQ(m_stream.Remaining(), 95);
    EXPECT_EQ(m_stream.Printf(Format("")), 0);
    std::string const big(5000, 'p');
    // Unlike the memory stream, nothing is cut: the file grows to 5005 bytes and the full 5000 are
    // counted.
    EXPECT_EQ(m_stream.Printf(Format("%s"), big.c_str()), 5000);
    EXPECT_EQ(m_stream.Remaining(), 0);
    EXPECT_EQ(Contents().substr(0, 6), "00042p");
}

TEST_F(FileByteStreamTest, NegativeFillIsReported) {
    BindAt(0);
    // Must exist before the call so that it catches the report. The fill itself returns 0 and
    // writes nothing.
    CapturedReports reports;
    EXPECT_EQ(m_stream.FillBytes('x', -1), 0);
    EXPECT_TRUE(reports.contains("invalid number of bytes: -1"));
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    EXPECT_EQ(m_stream.Remaining(), 100);
}

TEST_F(FileByteStreamTest, CharBufferIsACopy) {
    BindAt(90);
    EXPECT_EQ(m_stream.MakeCharBuf(11), nullptr);
    EXPECT_EQ(m_stream.MakeCharBuf(-1), nullptr);
    EXPECT_EQ(m_stream.GetPos(), 90);
    EXPECT_EQ(m_stream.Remaining(), 10);
    // The stream hands out a copy read from the file, so the position advances by four and the
    // next request continues at "4".
    unsigned char* const a = m_stream.MakeCharBuf(4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Str(a, 4), "0123");
    unsigned char* const b = m_stream.MakeCharBuf(6);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Str(b, 6), "456789");
    EXPECT_EQ(m_stream.Remaining(), 0);
    m_stream.KillCharBuf();
    // A second call with no buffer left must do nothing.
    m_stream.KillCharBuf();
}

TEST_F(FileByteStreamTest, UnboundStream) {
    FileByteStream s;
    unsigned char c = 1;
    unsigned char dst[2];
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.GetPos(), 0);
    EXPECT_EQ(s.SetFile(nullptr), mgArgErr);
    EXPECT_EQ(s.Remaining(), 0);
    // Unlike the unbound memory stream, which gives kEnd, the single-byte calls report a bad
    // argument here.
    EXPECT_EQ(s.GetCh(c), mgArgErr);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(s.PeekCh(c), mgArgErr);
    EXPECT_EQ(s.ReadBytes(1, nullptr, dst), mgArgErr);
    EXPECT_EQ(s.PutCh('a'), mgArgErr);
    EXPECT_EQ(s.WriteBytes(Format("a"), 1), mgArgErr);
    EXPECT_EQ(s.Move(1), mgArgErr);
    // -1 marks a failure, since 0 is a valid count for empty text.
    EXPECT_EQ(s.Printf(Format("a")), -1);
    EXPECT_EQ(s.Flush(), mgArgErr);
}

TEST_F(FileByteStreamTest, RebindingDropsTheCharBuffer) {
    BindAt(0);
    // The buffer is still held when the stream is bound again, so SetFile has to drop it.
    ASSERT_NE(m_stream.MakeCharBuf(10), nullptr);
    BindAt(50);
    EXPECT_EQ(m_stream.Remaining(), 50);
    // Leak checks of the sanitizer build show a buffer that was not freed.
}

}  // namespace ZB_FILE_LOCAL
