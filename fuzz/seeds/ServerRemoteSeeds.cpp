// Seeds of the host-target packet readers: greetings and answers, and
// packets of the op-codes whose layouts reach into the tail, each with the
// tail its layout asks for.
#include <cstdint>
#include <string>

#include "SeedCorpus.h"
#include "context/execbehavior/RTOpCodes.h"
#include "manager/report/EngineVersion.h"
#include "server/remote/packets/HTPGreeting.h"
#include "server/remote/packets/HTPPacket.h"
#include "server/remote/packets/HTPVerifier.h"

namespace {

// Fields not set here stay zero. The casts keep the bit pattern, so a verifier with its top bit
// set is stored unchanged.
Bytes Greeting(uint32_t verifier, uint32_t version, uint32_t cpuKind, uint32_t osKind) {
    Bytes g(kHTPGreetingSize, 0);
    SetALong(&g[kHTPGreetVerifier], int32_t(verifier));
    SetALong(&g[kHTPGreetProtocolVersion], int32_t(version));
    SetALong(&g[kHTPGreetCPUKind], int32_t(cpuKind));
    SetALong(&g[kHTPGreetOSKind], int32_t(osKind));
    return g;
}

// The op-code selector, then a header with tailSz and the tail.
Bytes Packet(uint16_t op, Bytes const& tail) {
    // The selector is the op-code in two bytes, high byte first: 1101 is 04 4D. It stands before
    // the header, which carries the op-code again as a full word.
    Bytes b = {uint8_t(op >> 8), uint8_t(op)};
    Bytes header(kHTPHeaderSize, 0);
    // Each header byte holds its own index, so a word that is swapped or moved shows, as it would
    // not among zeros. The op-code and tail size are set afterwards, or the fill would overwrite
    // them.
    for (size_t i = 0; i < header.size(); ++i)
        header[i] = uint8_t(i);
    SetALong(&header[kHTPOpCode], op);
    SetALong(&header[kHTPTailSize], int32_t(tail.size()));
    return Concat({b, header, tail});
}

// Bytes after the given words keep the filler 0x11. The size must be at least four times the
// number of words, since SetALong writes into the vector without growing it.
Bytes Words(std::initializer_list<uint32_t> words, size_t size) {
    Bytes b(size, 0x11);
    size_t at = 0;
    for (uint32_t w : words) {
        SetALong(&b[at], int32_t(w));
        at += 4;
    }
    return b;
}

// A header of the host with tailSz and the reply selector in its first
// parameter word, then the tail.
Bytes HostMessage(uint32_t seq, uint32_t op, uint32_t reply, Bytes const& tail) {
    // The other header words stay zero. AckMessage relies on this layout and sets the three
    // parameter words after the first one itself.
    Bytes header(kHTPHeaderSize, 0);
    SetALong(&header[kHTPSeq], int32_t(seq));
    SetALong(&header[kHTPOpCode], int32_t(op));
    SetALong(&header[kHTPParams], int32_t(reply));
    SetALong(&header[kHTPTailSize], int32_t(tail.size()));
    return Concat({header, tail});
}

// A message the host-target fuzz targets acknowledge with the target's
// op-code, posted or at once, its result 1 and its body the tail.
Bytes AckMessage(uint32_t seq, uint32_t op, bool posted, Bytes const& tail) {
    // Op-code 2 marks the acknowledgement, and the reply selector counts from 1101: op 1188 is
    // sent as 87. An op below 1101 would wrap round to a huge unsigned value.
    Bytes m = HostMessage(seq, 2, op - 1101, tail);
    SetALong(&m[kHTPParams + 4], posted);
    SetALong(&m[kHTPParams + 8], posted ? 7 : 0);
    SetALong(&m[kHTPParams + 12], 1);
    return m;
}

// A front-panel message: thirteen big-endian words, then the tail.
Bytes FPMessage(uint32_t seq, uint32_t op, uint32_t refSeq, Bytes const& tail) {
    // Thirteen words of four bytes make 52, and the last of them, at 48, is the tail size. Words
    // not set here are zero.
    Bytes m(52, 0);
    SetALong(&m[4], int32_t(seq));
    SetALong(&m[8], int32_t(op));
    SetALong(&m[12], int32_t(refSeq));
    SetALong(&m[48], int32_t(tail.size()));
    m.insert(m.end(), tail.begin(), tail.end());
    return m;
}

}  // namespace

void WriteServerRemoteSeeds(SeedCorpus& corpus) {
    corpus.Add("HTPGreetingFuzz", "big-endian-host", Greeting(kHTPVerifier, 3, 2, 14));
    corpus.Add("HTPGreetingFuzz", "little-endian-host", Greeting(kHTPVerifier, 3, 3, 15));
    corpus.Add("HTPGreetingFuzz", "wrong-verifier-and-version", Greeting(0, 2, 3, 8));
    corpus.Add("HTPGreetingFuzz", "short", Bytes(40, 0));
    Bytes answer(kHTPGreetingSize);
    // The answer is built in place, so the vector has its full size before the call.
    BuildHTPGreetingAnswer(answer.data(), kZBEngineVersion, 4, 20);
    corpus.Add("HTPGreetingFuzz", "answer", answer);

    for (uint16_t op : {0, 6, 22, 62, 1101, 1171, 1211, 1220, 1300})
        corpus.Add("HTPEndianizeFuzz", "header-" + std::to_string(op), Packet(op, {}));
    // Every op-code of the host's and the target's, with a tail longer than any layout's.
    for (int32_t op = 0; op < kRTTargetOpCodeFirst + kRTTargetOpCodeCount; ++op)
        if (op < kRTHostOpCodeCount || op >= kRTTargetOpCodeFirst)
            corpus.Add("HTPEndianizeFuzz", "op-" + std::to_string(op), Packet(uint16_t(op), Bytes(600, 0)));
    // Op-code 3 as the selector, then just four bytes, too few for a header.
    corpus.Add("HTPEndianizeFuzz", "no-header", {0, 3, 1, 2, 3, 4});
    // Two bytes short of the eight-byte tail in the next seed, with the header's tail size still
    // telling the true six.
    corpus.Add("HTPEndianizeFuzz", "attach-short-tail", Packet(3, Bytes(6, 1)));
    corpus.Add("HTPEndianizeFuzz", "attach", Packet(3, Bytes(8, 1)));
    corpus.Add("HTPEndianizeFuzz", "sync-ack", Packet(1129, Bytes(12, 2)));
    corpus.Add("HTPEndianizeFuzz", "vi-state", Packet(1118, Bytes(300, 3)));
    corpus.Add("HTPEndianizeFuzz", "dll-request", Packet(1193, Bytes(520, 4)));
    corpus.Add("HTPEndianizeFuzz", "two-button-alert", Packet(1195, Bytes(528, 5)));
    // Four words fill the sixteen bytes exactly, so no filler is left.
    corpus.Add("HTPEndianizeFuzz", "dll-loadable", Packet(1207, Words({3, 1, 2, 3}, 16)));
    Bytes sb = Words({0, 0}, 300);
    // The word at 272 would otherwise hold the filler 0x11111111. With 8 there, the 24 bytes left
    // after it are more than enough.
    SetALong(&sb[272], 8);
    corpus.Add("HTPEndianizeFuzz", "download-sb", Packet(20, sb));
    // Room for eight blocks from 336 on, each a four-byte length and its data. The lengths 0 to 7
    // add up to 28, so the tail is 336 + 32 + 28 = 396 bytes.
    Bytes download(336 + 8 * 4 + 28, 0x22);
    // at moves on by the current n before n is raised. The lengths thus stand at 336, 340, 345,
    // 351, 358, 366, 375 and 385, and the last block's seven bytes end at 396. Raising n first
    // would put them out of step with the data.
    for (size_t at = 336, n = 0; n < 8; at += 4 + n, ++n)
        SetALong(&download[at], int32_t(n));
    corpus.Add("HTPEndianizeFuzz", "download", Packet(9, download));
    corpus.Add("HTPEndianizeFuzz", "download-1216", Packet(1216, download));
    // The first block's length, 0 until now, becomes -1. Packet has copied the bytes, so the seeds
    // already added keep the valid lengths.
    SetALong(&download[336], -1);
    corpus.Add("HTPEndianizeFuzz", "download-negative-block", Packet(9, download));
    SetALong(&sb[272], -8);
    corpus.Add("HTPEndianizeFuzz", "download-sb-negative-length", Packet(20, sb));

    // A whole connection as one stream: the greeting, then three messages numbered from 1. The
    // tail of 5000 bytes makes the last one far longer than the others.
    Bytes const session = Concat({Greeting(kHTPVerifier, 3, 2, 14), HostMessage(1, 2, 2, {}),
                                  HostMessage(2, 78, 28, Bytes(40, 6)), HostMessage(3, 24, 17, Bytes(5000, 7))});
    // A fixed part of 580 zero bytes, then six blocks, each a big-endian length of 2 and two data
    // bytes: 616 bytes in all.
    Bytes image(580, 0);
    for (int block = 0; block < 6; ++block)
        image.insert(image.end(), {0, 0, 0, 2, 9, 9});
    // The first message carries a name as a length byte and six letters. The numbers run from 0 to
    // 5 and then jump to 9, so the stream also holds a gap in the sequence.
    Bytes const fpSession = Concat({FPMessage(0, 0, 0, {6, 'c', 'l', 'i', 'e', 'n', 't'}), FPMessage(1, 13, 0, {}),
                                    FPMessage(2, 31, 0, {}), FPMessage(3, 17, 0, image), FPMessage(4, 7, 0, Bytes(5000, 1)),
                                    FPMessage(5, 32, 0, {}), FPMessage(9, 29, 0, {})});
    // The mode byte goes before the stream, so the same messages are replayed under each mode.
    for (uint8_t mode : {0, 2, 4, 6, 8})
        corpus.Add("FPConnectionFuzz", "session-" + std::to_string(mode), Concat({Bytes{mode}, fpSession}));
    // After the open: each kind of request, a truncated tail, a control
    // message, an alert answer, a failed acknowledgement, the close.
    Bytes const commands = Concat({FPMessage(1, 3, 0, {}), FPMessage(2, 113, 0, Bytes(4, 0)), FPMessage(3, 41, 0, {}),
                                   FPMessage(4, 8, 0, Bytes(40, 2)), FPMessage(5, 12, 0, {}), FPMessage(6, 38, 0, {}),
                                   FPMessage(7, 2, 0, {4, 'a', '.', 'v', 'i'}), FPMessage(8, 31, 0, {}),
                                   FPMessage(9, 96, 0, {}), FPMessage(10, 1, 0, {})});
    for (uint8_t mode : {0, 1, 2, 5, 8})
        corpus.Add("CommandActionFuzz", "commands-" + std::to_string(mode), Concat({Bytes{mode}, commands}));
    // The same fixed part as the panel image, but nine blocks, which gives 634 bytes. The byte
    // before the image, 0 or 1, tells the two kinds apart.
    Bytes debugImage(580, 0);
    for (int block = 0; block < 9; ++block)
        debugImage.insert(debugImage.end(), {0, 0, 0, 2, 9, 9});
    corpus.Add("VIImageWalkFuzz", "panel", Concat({Bytes{0}, image}));
    corpus.Add("VIImageWalkFuzz", "debugging", Concat({Bytes{1}, debugImage}));
    for (uint8_t mode : {0, 2, 4, 6, 8})
        corpus.Add("RTConnectionFuzz", "session-" + std::to_string(mode), Concat({Bytes{mode}, session}));
    Bytes text(300, 'a');
    // Read as a string with a length byte, the text is now 40 letters long and well inside its 300
    // bytes; the letter 'a' left there would claim 97.
    text[0] = 40;
    // Tails of several sizes, and some empty, so that body readers meet both. Op 1114 comes twice,
    // posted and then at once, to take it through both forms.
    Bytes const bodies = Concat({AckMessage(1, 1188, false, Bytes(12, 3)), AckMessage(2, 1211, false, Bytes(9, 4)),
                                 AckMessage(3, 1220, false, Bytes(5, 5)), AckMessage(4, 1193, false, text),
                                 AckMessage(5, 1195, false, text),
                                 AckMessage(6, 1213, false, {2, 0, 0, 0, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'}),
                                 AckMessage(7, 1198, false, {}), AckMessage(8, 1112, false, {}),
                                 AckMessage(9, 1202, false, {}), AckMessage(10, 1203, false, {}),
                                 AckMessage(11, 1196, false, {}), AckMessage(12, 1207, false, {}),
                                 AckMessage(13, 1104, true, {}), AckMessage(14, 1114, true, {}),
                                 AckMessage(15, 1114, false, {})});
    for (uint8_t mode : {0, 4})
        corpus.Add("RTConnectionFuzz", "bodies-" + std::to_string(mode),
                   Concat({Bytes{mode}, Greeting(kHTPVerifier, 3, 2, 14), bodies}));
    // The acknowledgement of every target op-code, so that each row's builder runs.
    for (int32_t op = kRTTargetOpCodeFirst + 1; op < kRTTargetOpCodeFirst + kRTTargetOpCodeCount; ++op)
        corpus.Add("RTConnectionFuzz", "ack-" + std::to_string(op),
                   Concat({Bytes{0}, Greeting(kHTPVerifier, 3, 2, 14), AckMessage(1, uint32_t(op), false, text)}));
    corpus.Add("RTConnectionFuzz", "little-endian-host",
               Concat({Bytes{0}, Greeting(kHTPVerifier, 3, 3, 3), HostMessage(1, 2, 70, Bytes(8, 1))}));
    // One more message follows op 11, so the input does not simply end at the disconnect.
    corpus.Add("RTConnectionFuzz", "disconnect-ack", Concat({Bytes{0}, Greeting(kHTPVerifier, 3, 2, 14),
                                                              HostMessage(1, 11, 5, {}), HostMessage(2, 2, 2, {})}));
    // Each row is a mode byte and a greeting. The loop below adds the same first host message to
    // all of them, so the rows differ in nothing else.
    struct {
        char const* name;
        uint8_t mode;
        Bytes greeting;
    } const establish[] = {
        {"accepted", 0, Greeting(kHTPVerifier, 3, 2, 14)},
        {"accepted-later", 6, Greeting(kHTPVerifier, 3, 3, 15)},
        {"wrong-verifier-and-version", 4, Greeting(0, 2, 2, 14)},
        {"refused-peer", 16, Greeting(kHTPVerifier, 3, 2, 14)},
        {"write-fails", 8, Greeting(kHTPVerifier, 3, 2, 14)},
    };
    for (auto const& e : establish)
        corpus.Add("RTEstablishFuzz", e.name, Concat({Bytes{e.mode}, e.greeting, HostMessage(1, 2, 2, {})}));
    Bytes const emptyPassword = {0, 0, 0, 0};
    // A password is a big-endian length word and its letters; the empty one is the length word
    // alone.
    Bytes const password = {0, 0, 0, 2, 'p', 'w'};
    // Op 9 is sent with the same tail before and after the message with the empty password, so the
    // request is met on both sides of it. The longer password comes later, and op 12 is last.
    Bytes const requests = Concat({HostMessage(1, 2, 0, {}), HostMessage(2, 9, 0, Bytes(40, 1)),
                                   HostMessage(3, 81, 0, emptyPassword), HostMessage(4, 9, 0, Bytes(40, 1)),
                                   HostMessage(5, 24, 0, {}), HostMessage(5, 50, 0, {}), HostMessage(6, 14, 0, {}),
                                   HostMessage(7, 81, 0, password), HostMessage(8, 18, 0, {}),
                                   HostMessage(9, 97, 0, {}), HostMessage(10, 1183, 0, {}),
                                   HostMessage(11, 12, 0, {})});
    for (uint8_t mode : {0, 6, 16, 32, 48})
        corpus.Add("RTCommandDispatchFuzz", "session-" + std::to_string(mode),
                   Concat({Bytes{mode}, Greeting(kHTPVerifier, 3, 2, 14), requests}));
    corpus.Add("RTCommandDispatchFuzz", "little-endian-host",
               Concat({Bytes{0}, Greeting(kHTPVerifier, 3, 3, 15), requests}));
    // As with the connection seeds, a message after op 11 gives the reader something left to read.
    corpus.Add("RTCommandDispatchFuzz", "disconnect",
               Concat({Bytes{0}, Greeting(kHTPVerifier, 3, 2, 14), HostMessage(1, 11, 0, {}), HostMessage(2, 2, 0, {})}));
    // The password claims nine bytes but one follows. The header's tail size is the true five, so
    // the mismatch lies inside the tail and not in the framing.
    corpus.Add("RTCommandDispatchFuzz", "short-password",
               Concat({Bytes{32}, Greeting(kHTPVerifier, 3, 2, 14), HostMessage(1, 81, 0, {0, 0, 0, 9, 'p'})}));
    // After one whole message the stream ends in four bytes that read as -16 in a signed
    // big-endian word, with no more header behind them.
    corpus.Add("RTConnectionFuzz", "negative-tail", Concat({Bytes{2}, Greeting(kHTPVerifier, 3, 2, 14),
                                                             HostMessage(1, 2, 2, {}), Bytes{0xFF, 0xFF, 0xFF, 0xF0}}));
}
