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
    };
    for (Session const& s : sessions) {
        Bytes const bytes = BytesOf(s.request);
        corpus.Add(target, s.name, live::SessionSteps({bytes}, true));
    }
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
