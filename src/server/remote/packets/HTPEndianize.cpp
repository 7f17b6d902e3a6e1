#include "server/remote/packets/HTPEndianize.h"

#include <algorithm>
#include <span>
#include <utility>

#include "context/execbehavior/RTOpCodes.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/remote/packets/HTPPacket.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/protocolezb";

enum FieldKind : uint8_t { kWord, kHalf, kTailWord, kTailHalf };
struct Field {
    FieldKind kind;
    uint16_t offset;
};
using Fields = std::span<Field const>;

constexpr Field kW36[] = {{kWord, 36}};
constexpr Field kW36W40[] = {{kWord, 36}, {kWord, 40}};
constexpr Field kW36To44[] = {{kWord, 36}, {kWord, 40}, {kWord, 44}};
constexpr Field kW36To48[] = {{kWord, 36}, {kWord, 40}, {kWord, 44}, {kWord, 48}};
constexpr Field kFPDSStatus[] = {{kWord, 36}, {kWord, 40}, {kWord, 44}, {kWord, 52}};
constexpr Field kQUILLETStatus[] = {{kWord, 36}, {kWord, 40}, {kWord, 48}};
constexpr Field kW36H40[] = {{kWord, 36}, {kHalf, 40}};
constexpr Field kW36H50W52[] = {{kWord, 36}, {kHalf, 50}, {kWord, 52}};
constexpr Field kW40[] = {{kWord, 40}};
constexpr Field kW44[] = {{kWord, 44}};
constexpr Field kW52[] = {{kWord, 52}};
constexpr Field kW68[] = {{kWord, 68}};
constexpr Field kW56W68[] = {{kWord, 56}, {kWord, 68}};
constexpr Field kQueueEntry[] = {{kWord, 56}, {kWord, 60}, {kWord, 64}, {kWord, 68}};
constexpr Field kMultiStep[] = {{kWord, 36}, {kWord, 40}, {kWord, 44}, {kWord, 48}, {kWord, 52},
                                {kWord, 56}, {kWord, 60}, {kWord, 64}, {kWord, 68}, {kWord, 76},
                                {kWord, 80}, {kWord, 84}, {kWord, 88}, {kWord, 92}};
constexpr Field kH42[] = {{kHalf, 42}};
constexpr Field kH46[] = {{kHalf, 46}};
constexpr Field kH48[] = {{kHalf, 48}};
constexpr Field kH52[] = {{kHalf, 52}};
constexpr Field kT0T4[] = {{kTailWord, 0}, {kTailWord, 4}};
constexpr Field kT0T4T8[] = {{kTailWord, 0}, {kTailWord, 4}, {kTailWord, 8}};
constexpr Field kVIState[] = {{kTailWord, 0},  {kTailWord, 4},  {kTailWord, 8},  {kTailWord, 12}, {kTailHalf, 18},
                              {kTailHalf, 20}, {kTailHalf, 22}, {kTailHalf, 24}, {kTailHalf, 26}, {kTailHalf, 28},
                              {kTailHalf, 30}, {kTailHalf, 32}, {kTailWord, 36}};
constexpr Field kDownload[] = {{kTailWord, 0},   {kTailWord, 4},   {kTailWord, 8},   {kTailWord, 12},
                               {kTailWord, 272}, {kTailWord, 276}, {kTailWord, 280}, {kTailHalf, 284},
                               {kTailHalf, 286}, {kTailHalf, 288}, {kTailWord, 292}, {kTailWord, 296},
                               {kTailWord, 316}, {kTailWord, 320}, {kTailWord, 324}, {kTailWord, 328},
                               {kTailWord, 332}};
constexpr Field kDownloadSB[] = {{kTailWord, 0}, {kTailWord, 4}, {kTailWord, 264}, {kTailWord, 268}, {kTailWord, 272}};
constexpr Field kDll[] = {{kTailWord, 512}, {kTailWord, 516}};
constexpr Field kOneButton[] = {{kTailWord, 0}, {kTailWord, 520}, {kTailWord, 524}};
constexpr Field kTwoButton[] = {{kTailWord, 516}, {kTailWord, 0}, {kTailWord, 520}, {kTailWord, 524}};

// What an op-code needs beyond its fields.
enum class Extra : uint8_t { kNone, kUnhandled, kSystemTime, kNExtra, kBlocks, kConditionalWord, kCountedWords };

struct Layout {
    Fields fields;
    Extra extra = Extra::kNone;
};

Layout LayoutOf(uint32_t op) {
    switch (op) {
    case 15: case 24: case 41: case 66: case 93: case 96: case 97: case 98: case 1183: case 1187:
        return {kW36};
    case 27: case 46: case 59: case 67: case 88: case 1212:
        return {kW36W40};
    case 28: case 65: case 1114: case 1151: case 1163: case 1174: case 1186: case 1188: case 1189: case 1218:
        return {kW36To44};
    case 6:
        return {kW36To44, Extra::kNExtra};
    case 1184: case 1185:
        return {kW36To48};
    case 1211:
        return {kFPDSStatus};
    case 1220:
        return {kQUILLETStatus};
    case 51:
        return {kW36H40};
    case 22:
        return {kW36H50W52};
    case 1217:
        return {kW40};
    case 1104: case 1167:
        return {kW44};
    case 23:
        return {kW52};
    case 26:
        return {kW68};
    case 1136:
        return {kW56W68};
    case 30: case 31: case 32: case 39: case 44: case 47: case 1162:
        return {kQueueEntry};
    case 1171:
        return {kMultiStep};
    case 29:
        return {kH42};
    case 52:
        return {kH46};
    case 34: case 53: case 55:
        return {kH48};
    case 1165:
        return {kH52};
    case 3:
        return {kT0T4};
    case 1112: case 1129:
        return {kT0T4T8};
    case 1118: case 1126:
        return {kVIState};
    case 9: case 1216:
        return {kDownload, Extra::kBlocks};
    case 20:
        return {kDownloadSB, Extra::kConditionalWord};
    case 64: case 1193:
        return {kDll};
    case 1194:
        return {kOneButton};
    case 1195:
        return {kTwoButton};
    case 1207:
        return {{}, Extra::kCountedWords};
    case 62:
        return {{}, Extra::kSystemTime};
    case 1: case 43: case 54: case 56: case 57: case 60: case 83: case 87: case 89: case 94: case 95: case 1137:
    case 1140: case 1141: case 1157: case 1175: case 1181: case 1190: case 1191: case 1206: case 1209:
        return {{}, Extra::kUnhandled};
    default:
        // 99 to 1101 are nobody's; the rest have only the fixed words.
        return {{}, op >= 99 && op <= 1101 ? Extra::kUnhandled : Extra::kNone};
    }
}

// The packet's bytes up to the end of what of its tail is there.
class PacketBytes {
public:
    PacketBytes(uint8_t* packet, size_t end) : m_packet(packet), m_end(end) {}

    bool Has(size_t at, size_t n) {
        bool const fits = at <= m_end && n <= m_end - at;
        m_short = m_short || !fits;
        return fits;
    }
    void Word(size_t at) {
        if (Has(at, 4))
            RevBL(m_packet + at);
    }
    void Half(size_t at) {
        if (Has(at, 2))
            SwapBW(m_packet + at);
    }
    // The big-endian word before it is converted; 0 when it is not there.
    int32_t Peek(size_t at) { return Has(at, 4) ? GetALong(m_packet + at) : 0; }
    // A length or count that no packet can have.
    void Fail() { m_short = true; }
    bool Short() const { return m_short; }

private:
    uint8_t* m_packet;
    size_t m_end;
    bool m_short = false;
};

constexpr size_t kTail = kHTPHeaderSize;
constexpr size_t kFixedWords[] = {kHTPSeq,         kHTPOpCode, kHTPHostChannelID, kHTPChannelID, kHTPAnsweredSeq,
                                  kHTPError,       kHTPResult, kHTPReserved1,     kHTPReserved2, kHTPTailSize};

void Unhandled(uint32_t op) {
    DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "EndianizePacket: unhandled opcode: " << op;
}

}  // namespace

MgErr EndianizePacket(uint8_t* packet, size_t length) {
    if (!packet || length < kHTPHeaderSize) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "EndianizePacket: no header";
        return mgArgErr;
    }
    uint32_t const op = uint32_t(GetALong(packet + kHTPOpCode));
    int32_t const tailSz = GetALong(packet + kHTPTailSize);
    size_t const tailPresent = std::min(tailSz > 0 ? size_t(tailSz) : 0, length - kHTPHeaderSize);
    PacketBytes p(packet, kHTPHeaderSize + tailPresent);
    for (size_t at : kFixedWords)
        p.Word(at);
    if (op > uint32_t(kRTTargetOpCodeFirst + kRTTargetOpCodeCount - 1)) {
        Unhandled(op);
        return mgNoErr;
    }
    // The target sends 1216 without a tail; the download layout is for the
    // one that has it.
    Layout const layout = op == 1216 && tailPresent == 0 ? Layout{} : LayoutOf(op);
    if (layout.extra == Extra::kNExtra && GetALong(packet + 44) != 0)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "Shouldn't have nExtra?";
    int32_t const sbSecond = layout.extra == Extra::kConditionalWord ? p.Peek(kTail + 4) : 0;
    int32_t const sbLength = layout.extra == Extra::kConditionalWord ? p.Peek(kTail + 272) : 0;
    int32_t const count = layout.extra == Extra::kCountedWords ? p.Peek(kTail) : 0;
    for (Field f : layout.fields) {
        size_t const at = f.offset + (f.kind == kTailWord || f.kind == kTailHalf ? kTail : 0);
        if (f.kind == kHalf || f.kind == kTailHalf)
            p.Half(at);
        else
            p.Word(at);
    }
    switch (layout.extra) {
    case Extra::kUnhandled:
        Unhandled(op);
        break;
    case Extra::kSystemTime:
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "EndianizePacket - No Mac version or endianization for kOpSetSystemTime";
        break;
    case Extra::kBlocks: {
        size_t at = kTail + 336;
        for (int block = 0; block < 8 && p.Has(at, 4); ++block) {
            int32_t const n = p.Peek(at);
            p.Word(at);
            if (n < 0)
                p.Fail();
            if (n < 0 || !p.Has(at + 4, size_t(n)))
                break;
            at += 4 + size_t(n);
        }
        break;
    }
    case Extra::kConditionalWord:
        if (sbSecond == 0 && sbLength < 0)
            p.Fail();
        else if (sbSecond == 0 && p.Has(kTail + 272, size_t(sbLength)))
            p.Word(kTail + 272 + size_t(sbLength));
        break;
    case Extra::kCountedWords:
        p.Word(kTail);
        for (int32_t i = 0; i < count && p.Has(kTail + 4 + 4 * size_t(i), 4); ++i)
            p.Word(kTail + 4 + 4 * size_t(i));
        break;
    default:
        break;
    }
    if (p.Short()) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "EndianizePacket: packet too short for the layout of opcode " << op;
        return mgArgErr;
    }
    return mgNoErr;
}
