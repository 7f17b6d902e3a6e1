// Seeds of the live-session targets: well-formed sessions the wire kit
// writes (a greeting, then a few requests), some closed at the end, some
// cut in a frame, and ones with lengths beyond the servers' limits.
#include <cstdint>
#include <string>

#include "LiveSession.h"
#include "SeedCorpus.h"
#include "wire/HTPWire.h"
#include "wire/VIServerWire.h"

namespace {

// The steps, then a frame's first bytes (at most 64), then the close.
Bytes CutAfter(Bytes steps, Bytes const& frame, size_t keep) {
    steps.push_back(static_cast<uint8_t>(live::kSendShort | ((keep - 1) << 2)));
    steps.insert(steps.end(), frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(keep));
    steps.insert(steps.end(), {live::kRun, live::kClose, live::kRun});
    return steps;
}

void WriteVIServerSessions(SeedCorpus& corpus) {
    char const* const target = "VIServerSessionFuzz";
    Bytes const greeting = wire::Message(0, 0, 6, {0, 0, 0, 11, 0, 0, 0, 0});
    Bytes const ping = wire::Message(0, 32, 1, {});
    corpus.Add(target, "ping-bye", live::SessionSteps({greeting, ping, wire::Message(0, 8, 2, {})}, true));
    corpus.Add(target, "requests",
               live::SessionSteps({greeting, wire::Message(0, 1, 6, {0, 0, 0, 0}), wire::Message(0, 44, 7, {}),
                                   wire::Message(0, 60, 0x100000, {}), wire::Message(0, 7, 5, {})},
                                  true));
    corpus.Add(target, "credentials",
               live::SessionSteps({greeting, wire::Message(0, 54, 8, {0, 0, 0, 2, 'h', 'i'}), ping}, true));
    corpus.Add(target, "old-peer", live::SessionSteps({wire::Message(0, 0, 6, {0, 0, 0, 6, 0, 0, 0, 0}), ping}, true));
    corpus.Add(target, "large-body",
               live::SessionSteps({greeting, wire::Message(0, 1, 10, Bytes(0x10001, 0x5A)), ping}, true));
    corpus.Add(target, "no-greeting", live::SessionSteps({ping}, true));
    corpus.Add(target, "left-open", live::SessionSteps({greeting, ping}, false));
    corpus.Add(target, "cut-frame", CutAfter(live::SessionSteps({greeting}, false), ping, 10));
    Bytes oversize = wire::EncodeHeader({0, 1, 12, 0xFFFFFFF0u});
    corpus.Add(target, "oversize-length", live::SessionSteps({greeting, oversize, ping}, true));
    // The references the target's connection holds: 0x5100 + kind.
    Bytes const releases[] = {wire::Message(0, 7, 0x5100, {}), wire::Message(0, 34, 0x5101, {}),
                              wire::Message(0, 46, 0x5102, {}), wire::Message(0, 53, 0x5103, {}),
                              wire::Message(0, 60, 0x5104, {})};
    corpus.Add(target, "releases",
               live::SessionSteps({greeting, releases[0], releases[1], releases[2], releases[3], releases[4],
                                   wire::Message(0, 7, 0x5100, {}), ping},
                                  true));
    corpus.Add(target, "writes-later", live::SessionSteps(live::kWritesLater, {greeting, ping, ping, ping}, true));
    corpus.Add(target, "writes-later-bye",
               live::SessionSteps(live::kWritesLater, {greeting, ping, wire::Message(0, 8, 2, {})}, false));
    corpus.Add(target, "writes-fail", live::SessionSteps(live::kWritesFail, {greeting, ping}, true));
    corpus.Add(target, "reads-later", live::SessionSteps(live::kReadsLater, {greeting, ping, releases[1]}, true));
    corpus.Add(target, "traced",
               live::SessionSteps(live::kVerbose | live::kWritesLater,
                                  {greeting, ping, releases[0], wire::Message(0, 1, 9, {0, 0, 0, 0})}, true));
    corpus.Add(target, "traced-left-open", live::SessionSteps(live::kVerbose, {greeting, releases[4]}, false));
    // Frames the server reads and refuses: an error with its detail, ids out of range and in the
    // wrong direction, greetings it refuses and credentials cut short.
    corpus.Add(target, "refused-frames",
               live::SessionSteps({greeting, wire::Message(7, 3, 4, {4, 'b', 'o', 'o', 'm'}), wire::Message(0, 99, 5, {}),
                                   wire::Message(0, 11, 6, {}), ping},
                                  true));
    corpus.Add(target, "oldest-client", live::SessionSteps({wire::Message(0, 0, 6, {0, 0, 0, 4}), ping}, true));
    corpus.Add(target, "cut-greeting", live::SessionSteps({wire::Message(0, 0, 6, {0, 0}), ping}, true));
    corpus.Add(target, "cut-credentials",
               live::SessionSteps({greeting, wire::Message(0, 54, 8, {0, 0, 0, 9, 'h'}), ping}, true));
}

Bytes HostMessage(uint32_t seq, uint32_t op, uint32_t reply, Bytes const& tail = {}) {
    wire::HTPHeader header;
    header.seq = seq;
    header.opCode = op;
    header.params[0] = reply;
    header.tailSz = static_cast<int32_t>(tail.size());
    return wire::EncodeHTPPacket(header, tail);
}

void WriteRTSessions(SeedCorpus& corpus) {
    char const* const target = "RTSessionFuzz";
    Bytes const greeting = wire::HTPGreeting(wire::kHTPBigEndianHost);
    corpus.Add(target, "messages",
               live::SessionSteps({greeting, HostMessage(1, 2, 2), HostMessage(2, 78, 28, Bytes(40, 6)), HostMessage(3, 11, 5)}, true));
    corpus.Add(target, "little-endian-host",
               live::SessionSteps({wire::HTPGreeting(wire::kHTPLittleEndianHost), HostMessage(1, 2, 70, Bytes(8, 1))}, true));
    corpus.Add(target, "bad-verifier", live::SessionSteps({wire::HTPGreeting(wire::kHTPBigEndianHost, 0)}, true));
    corpus.Add(target, "left-open", live::SessionSteps({greeting, HostMessage(3, 24, 17, Bytes(5000, 7))}, false));
    corpus.Add(target, "cut-greeting", CutAfter({}, greeting, 40));
    corpus.Add(target, "cut-header", CutAfter(live::SessionSteps({greeting}, false), HostMessage(4, 2, 2), 60));
    wire::HTPHeader oversize;
    oversize.seq = 5;
    oversize.opCode = 2;
    oversize.tailSz = 0x7FFFFFF0;
    corpus.Add(target, "oversize-tail", live::SessionSteps({greeting, wire::EncodeHTPPacket(oversize)}, true));
    corpus.Add(target, "large-tail", live::SessionSteps({greeting, HostMessage(6, 2, 2, Bytes(0x10001, 0x22))}, true));
    // The target's acknowledgements: the op-code 1101 + the first word % 120,
    // posted when the second word is odd, its result the fourth word, its
    // body the message's tail.
    auto const ack = [](uint32_t seq, uint32_t op, uint32_t posted, Bytes const& tail = {}) {
        wire::HTPHeader header;
        header.seq = seq;
        header.opCode = 2;
        header.params[0] = op - 1101;
        header.params[1] = posted;
        header.params[2] = posted ? 7 : 0;
        header.params[3] = 1;
        header.tailSz = static_cast<int32_t>(tail.size());
        return wire::EncodeHTPPacket(header, tail);
    };
    Bytes text(300, 'a');
    text[0] = 40;
    Bytes list = {2, 0, 0, 0, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'};
    corpus.Add(target, "bodies",
               live::SessionSteps({greeting, ack(1, 1188, 0, Bytes(12, 3)), ack(2, 1211, 0, Bytes(9, 4)),
                                   ack(3, 1220, 0, Bytes(5, 5)), ack(4, 1193, 0, text), ack(5, 1195, 0, text),
                                   ack(6, 1213, 0, list), ack(7, 1198, 0), ack(8, 1112, 0), ack(9, 1202, 0),
                                   ack(10, 1203, 0), ack(11, 1196, 0), ack(12, 1207, 0)},
                                  true));
    corpus.Add(target, "posted", live::SessionSteps({greeting, ack(1, 1104, 1), ack(2, 1129, 1), ack(3, 1171, 1)}, true));
    corpus.Add(target, "writes-later",
               live::SessionSteps(live::kWritesLater, {greeting, ack(1, 1104, 0), ack(2, 1104, 1), HostMessage(3, 11, 5)},
                                  true));
    corpus.Add(target, "writes-later-left-open",
               live::SessionSteps(live::kWritesLater | live::kReadsLater, {greeting, ack(1, 1111, 0)}, false));
    corpus.Add(target, "writes-fail", live::SessionSteps(live::kWritesFail, {greeting, ack(1, 1104, 0)}, true));
    // More acknowledgements than the target queues while the host does not read.
    Bytes flood;
    for (uint32_t seq = 1; seq <= 12; ++seq) {
        Bytes const m = ack(seq, seq % 2 ? 1104 : 1114, seq % 3 == 0);
        flood.insert(flood.end(), m.begin(), m.end());
    }
    corpus.Add(target, "queue-full", live::SessionSteps(live::kWritesLater, {greeting, flood}, true));
    corpus.Add(target, "answer-fails", live::SessionSteps(live::kWritesFail, {greeting}, true));
    corpus.Add(target, "reads-later",
               live::SessionSteps(live::kReadsLater, {greeting, ack(1, 1104, 0, Bytes(30, 1)), ack(2, 1112, 1)}, true));
}

void WriteWebSessions(SeedCorpus& corpus) {
    char const* const target = "WebSessionFuzz";
    struct Session {
        char const* name;
        std::string request;
    } const sessions[] = {
        {"get", "GET /index.html HTTP/1.0\r\nUser-Agent: Mozilla/5.0\r\n\r\n"},
        {"get-0.9", "GET /\r\n"},
        {"post", "POST /cgi HTTP/1.0\r\nContent-Length: 5\r\n\r\nhello"},
        {"post-too-long", "POST /cgi HTTP/1.0\r\nContent-Length: 99999999\r\n\r\n"},
        {"snap", "GET /.snap?vi.vi&type=png HTTP/1.1\r\n\r\n"},
        {"monitor", "GET /.monitor?vi.vi&refresh=5 HTTP/1.1\r\n\r\n"},
        {"fpp", "FPP /vi.vi HTTP/1.0\r\n\r\n"},
        {"bare-lf", "GET / HTTP/1.0\n\n"},
        {"long-header", "GET / HTTP/1.0\r\nX: " + std::string(9000, 'a') + "\r\n\r\n"},
        // The target's root holds index.html, big.bin and the folder docs.
        {"page", "GET /index.html HTTP/1.1\r\nHost: fuzz\r\n\r\n"},
        {"large-file", "GET /big.bin HTTP/1.0\r\n\r\n"},
        {"folder", "GET /docs HTTP/1.0\r\n\r\n"},
        {"missing", "GET /docs/none.html HTTP/1.0\r\n\r\n"},
        {"probe", "GET /.ZB_FrontPanelProtocol.rpvi82 HTTP/1.0\r\n\r\n"},
        {"escaped-missing", "GET /docs/%3Cno%20ne%3E+\"x\"&.html HTTP/1.0\r\n\r\n"},
        {"long-request-line", "GET /" + std::string(9000, 'a') + " HTTP/1.0\r\n\r\n"},
        {"long-unended-line", "GET /" + std::string(9000, 'a')},
        {"bare-lf-then-header", "GET / HTTP/1.0\nHost: x\r\n\r\n"},
        {"snap-from-browser", "GET /.snap?vi.vi HTTP/1.0\r\nUser-Agent: Mozilla/4.0\r\nReferer: x\r\n\r\n"},
        {"missing-0.9", "GET /none\r\n"},
    };
    for (Session const& s : sessions) {
        Bytes const bytes = BytesOf(s.request);
        corpus.Add(target, s.name, live::SessionSteps({bytes}, true));
    }
    // The same requests over a socket that makes the server wait, fail or
    // log in detail.
    struct Moded {
        char const* name;
        uint8_t mode;
        char const* request;
    } const moded[] = {
        {"page-writes-later", live::kWritesLater, "GET / HTTP/1.0\r\n\r\n"},
        {"large-file-writes-later", live::kWritesLater | live::kReadsLater, "GET /big.bin HTTP/1.0\r\n\r\n"},
        {"error-writes-later", live::kWritesLater, "DELETE / HTTP/1.0\r\n\r\n"},
        {"page-writes-fail", live::kWritesFail, "GET /index.html HTTP/1.0\r\n\r\n"},
        {"error-writes-fail", live::kWritesFail, "GET /docs HTTP/1.0\r\n\r\n"},
        {"post-reads-later", live::kReadsLater, "POST /cgi HTTP/1.0\r\nContent-Length: 5\r\n\r\nhello"},
        {"logged", live::kVerbose | live::kWritesLater, "GET /index.html HTTP/1.0\r\nUser-Agent: x\r\n\r\n"},
    };
    for (Moded const& m : moded)
        corpus.Add(target, m.name, live::SessionSteps(m.mode, {BytesOf(m.request)}, true));
    Bytes const get = BytesOf("GET /index.html HTTP/1.0\r\n\r\n");
    corpus.Add(target, "left-open", live::SessionSteps({Bytes(get.begin(), get.begin() + 20)}, false));
    corpus.Add(target, "cut-line", CutAfter({}, get, 12));
}

}  // namespace

void WriteLiveSessionSeeds(SeedCorpus& corpus) {
    WriteVIServerSessions(corpus);
    WriteRTSessions(corpus);
    WriteWebSessions(corpus);
}
