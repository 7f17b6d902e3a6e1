/*
 * Runs blocking connects, writes and line reads, giving each socket call only the milliseconds
 * left of one deadline that began at construction. WriteAll and ReadLine need an earlier
 * successful Connect. A failed write or read leaves the connection open until Close, the next
 * Connect or the destructor ends it.
 */
#include "server/net/LineConnection.h"

#include <algorithm>

#include "manager/net/TCPConnections.h"

MgErr LineConnection::Connect(uint32_t host, uint16_t port, Refusal refusal) {
    int32_t left = 0;
    if (!TimeLeft(&left))
        return ncTimeOutErr;
    // Comes after the deadline check, so a Connect that is too late leaves the old connection
    // open.
    Close();
    NetAddr addr = {};
    addr.kind = kNCAddrInternet;
    addr.ip = host;
    addr.port = port;
    if (refusal == Refusal::kCallers)
        return NCBlockingConnectQuietRefusal(nullptr, &addr, left, &m_conn);
    return NCBlockingConnect(nullptr, &addr, left, &m_conn);
}

MgErr LineConnection::WriteAll(char const* text, std::size_t size) {
    if (!text)
        return mgArgErr;
    if (!m_conn)
        return ncNotConnectedErr;
    for (std::size_t sent = 0; sent < size;) {
        int32_t left = 0;
        if (!TimeLeft(&left))
            return ncTimeOutErr;
        auto count = static_cast<int32_t>(std::min<std::size_t>(size - sent, 0x7FFFFFFF));
        MgErr const err = NCBlockingWrite(m_conn, text + sent, &count, left);
        if (err != mgNoErr)
            return err;
        // Without this, a write that succeeds with no bytes would be repeated until the deadline,
        // or for ever without one.
        if (count <= 0)
            return ncConnClosedErr;
        sent += static_cast<std::size_t>(count);
    }
    return mgNoErr;
}

MgErr LineConnection::ReadLine(std::string* line, int32_t max) {
    line->clear();
    if (!m_conn)
        return ncNotConnectedErr;
    int32_t left = 0;
    if (!TimeLeft(&left))
        return ncTimeOutErr;
    char buf[kLineMax + 1];
    // Keeps the read inside buf: a max of 0 becomes 1 and 5000 becomes 1023.
    int32_t const want = std::clamp(max, 1, kLineMax);
    int32_t count = want;
    MgErr const err = NCBlockingRead(m_conn, buf, &count, left, kNCReadCRLF);
    if (err != mgNoErr)
        return err;
    count = std::clamp(count, 0, want);
    line->assign(buf, static_cast<std::size_t>(count));
    // With max 4, "abcdef" and its line end fill the buffer without a line feed, so "ef" is
    // skipped and "abcd" returned.
    if (count == want && buf[count - 1] != '\n')
        if (MgErr const skipped = SkipRestOfLine())
            return skipped;
    StripLineEnd(line);
    return mgNoErr;
}

MgErr LineConnection::SkipRestOfLine() {
    char buf[kLineMax + 1];
    for (;;) {
        int32_t left = 0;
        if (!TimeLeft(&left))
            return ncTimeOutErr;
        int32_t count = kLineMax;
        if (MgErr const err = NCBlockingRead(m_conn, buf, &count, left, kNCReadCRLF))
            return err;
        if (count <= 0 || count > kLineMax || buf[count - 1] == '\n')
            return mgNoErr;
    }
}

void LineConnection::Close() {
    if (m_conn)
        NCClose(m_conn);
    m_conn = 0;
}

bool LineConnection::TimeLeft(int32_t* left) const {
    if (m_timeout < 0) {
        *left = -1;
        return true;
    }
    auto const spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
    *left = static_cast<int32_t>(m_timeout - spent);
    // Of 30000 ms, 29999 spent leaves 1 and true; at 30000 the time is up.
    return *left > 0;
}

void StripLineEnd(std::string* line) {
    // Two characters at most go, so of two CR LF pairs the first stays.
    for (int i = 0; i < 2 && !line->empty() && (line->back() == '\r' || line->back() == '\n'); ++i)
        line->pop_back();
}
