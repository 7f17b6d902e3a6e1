/*
 * Turns one host-target message into one line of text. PrintMessage reads the header through a
 * MessageReader, DetailText picks the row of kDetails for the direction and op-code, and Format
 * merges the fetched values into the row's format and then into the line's own. Emit hands the
 * line to the debug stream and, while gTraceFile is set, to that file too. Header reads are
 * unchecked and rely on a full 100-byte header; tail reads are checked against tailLength, so a
 * short tail leaves a value zero or empty.
 */
#include "server/remote/packets/HTPTrace.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "context/execbehavior/RTOpCodes.h"
#include "manager/diag/ReportHandler.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/remote/packets/HTPPacket.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/protocolezb";

// Owned here once HTPSetTraceFile has taken it, until HTPCloseTraceFile closes it. Null means that
// lines go to the debug stream only.
File gTraceFile = nullptr;

// Where a value of a detail text comes from.
enum class From : uint8_t {
    kNone,
    kWord,        // header word
    kHalf,        // header 16-bit half
    kTailWord,
    kTailHalf,
    kTailCText,   // a C text in the tail
    kTailPName,   // a Pascal string in the tail
    kVI,          // the VI of the message's channel
    kChannelVI,   // the VI of the channel in a header word
    kDataBytes,   // " [%d data bytes]" with the tail's first word when word 44 is not 0
};
// offset counts bytes from the start of the header or of the tail, depending on from; kVI and
// kDataBytes ignore it.
struct Source {
    From from = From::kNone;
    uint16_t offset = 0;
};

// Bits, so that one row can serve both directions: kBoth is kRecv | kSent.
enum : uint8_t { kRecv = 1, kSent = 2, kBoth = 3 };

// One row: the op-codes and directions it serves, and the values its format takes. Values are
// matched to the format's specifiers by position; unused entries stay kNone and are dropped before
// formatting.
struct Detail {
    uint8_t directions;
    std::array<int16_t, 4> ops;  // -1 fills
    char const* format;
    std::array<Source, 10> values;
};

constexpr Source W(uint16_t o) { return {From::kWord, o}; }
// A 16-bit half of a big-endian word: H(42) is the low half of the word at 40, H(40) its high
// half.
constexpr Source H(uint16_t o) { return {From::kHalf, o}; }
constexpr Source TW(uint16_t o) { return {From::kTailWord, o}; }
constexpr Source TH(uint16_t o) { return {From::kTailHalf, o}; }

// The first row that fits the direction and op-code wins, so a second row for the same pair would
// not be reached. A new row needs its values in the order of its specifiers; one too few prints as
// 0 or as nothing.
constexpr Detail kDetails[] = {
    {kBoth, {1171, -1, -1, -1}, "qeIndex=%ld,ToHList=%ld,ToSSQ=%ld, curNIdx=%ld, lstNIdx=%ld",
     {W(56), W(44), W(48), W(60), W(64)}},
    {kRecv, {1183, -1, -1, -1}, "qeIndex = %ld", {W(36)}},
    {kRecv, {1193, -1, -1, -1}, "%s (%s)", {Source{From::kTailCText, 0}, Source{From::kTailCText, 256}}},
    {kBoth, {1215, -1, -1, -1}, "subpanel inserting VI", {}},
    {kRecv, {1167, -1, -1, -1}, "setFlag=0x%lx", {W(44)}},
    {kRecv, {1165, -1, -1, -1}, "kOpIncDecReservedCount=%ld", {H(52)}},
    {kRecv, {1151, -1, -1, -1}, "soIndex=%ld,isNode=%ld, setToPause=%ld", {W(40), W(44), W(36)}},
    {kSent, {1151, -1, -1, -1}, "soIndex=0x%lx, isNode=%ld,setToPause=%ld", {W(40), W(44), W(36)}},
    {kRecv, {1162, 31, -1, -1}, "qeIndex=%ld", {W(56)}},
    {kRecv, {1163, 1174, -1, -1}, "vi=%p,caller=%p,callerNodeIdx=%ld",
     {Source{From::kVI, 0}, Source{From::kChannelVI, 40}, W(44)}},
    {kSent, {1163, 1174, -1, -1}, "vi=%p,callerDSH=0x%lx,callerNodeIdx=%ld",
     {Source{From::kVI, 0}, Source{From::kChannelVI, 40}, W(44)}},
    {kRecv, {1118, -1, -1, -1},
     "insSt=0x%lx, exSt=0x%lx, rsvdCnt=%d, runCnt=%d,steppingFlag=%d,suspFlg=%d, updtFlg=%d,logFlg=%d,runingFlag=%d, "
     "dbgFlgs=%d",
     {TW(0), TW(4), TW(8), TW(12), TH(18), TH(20), TH(22), TH(24), TH(26), TH(28)}},
    {kRecv, {1136, -1, -1, -1}, "insSt=%ld", {W(56)}},
    {kSent, {1136, -1, -1, -1}, "qeIndex=%ld", {W(56)}},
    {kRecv, {1114, -1, -1, -1}, "dcoIdx=%ld", {W(36)}},
    {kSent, {1114, -1, -1, -1}, "dcoIdx=%ld,fltSz=%ld,nExtra=%d%s", {W(36), W(40), W(44), Source{From::kDataBytes, 0}}},
    {kBoth, {1104, -1, -1, -1}, "running=%ld", {W(44)}},
    {kRecv, {46, -1, -1, -1}, "set = 0x%lx, mask = 0x%lx", {W(36), W(40)}},
    {kSent, {46, -1, -1, -1}, "viFlag: set=0x%lx, mask=0x%lx", {W(36), W(40)}},
    {kRecv, {27, -1, -1, -1}, "instrState = 0x%lx, execState = 0x%lx", {W(36), W(40)}},
    {kSent, {27, -1, -1, -1}, "instState=0x%lx and exectState=0x%lx", {W(36), W(40)}},
    {kBoth, {23, -1, -1, -1}, "windowOpen=%ld", {W(52)}},
    {kSent, {31, 32, 44, 47}, "qeIndex=%ld, curNIdx=%ld, lstNIdx=%ld,nodeIndex =%ld", {W(56), W(60), W(64), W(68)}},
    {kSent, {30, 39, -1, -1}, "qeIndex=%ld, curNIdx=%ld, lstNIdx=%ld", {W(56), W(60), W(64)}},
    {kSent, {28, -1, -1, -1}, "idx=%ld, val=0x%lx, set=0x%lx", {W(36), W(40), W(44)}},
    {kSent, {29, -1, -1, -1}, "debugFlags=0x%lx, steppingFlag=0x%lx", {H(42), H(40)}},
    {kSent, {22, -1, -1, -1}, "fpHeap=0x%lx, viRecordingDSFlag=%d", {W(36), H(50)}},
    {kSent, {26, -1, -1, -1}, "nodeIndex=%ld", {W(68)}},
    {kSent, {9, -1, -1, -1}, "viName=%p", {Source{From::kTailPName, 16}}},
    {kSent, {20, -1, -1, -1}, "zbsbname=%p", {Source{From::kTailPName, 8}}},
    {kSent, {51, -1, -1, -1}, "loggingFlag=%ld", {H(40)}},
    {kSent, {52, -1, -1, -1}, "viWindowFlag=%d", {H(46)}},
    {kSent, {53, -1, -1, -1}, "viSuspendFlag=%d", {H(48)}},
    {kSent, {34, 55, -1, -1}, "priority=%ld", {H(48)}},
    {kSent, {64, -1, -1, -1}, "%s size=%ld(0 means Not Found), attrib=%ld",
     {Source{From::kTailCText, 0}, TW(512), TW(516)}},
    {kSent, {65, -1, -1, -1}, "dcoIdx=%d, setFlags=0x%x, clrFlags=0x%x", {W(36), W(40), W(44)}},
    {kSent, {1162, -1, -1, -1}, "qeIndex=0x%lx", {W(56)}},
    {kSent, {1165, -1, -1, -1}, "reservedCount=%ld", {H(52)}},
    {kSent, {1167, -1, -1, -1}, "set=%ld", {W(44)}},
    {kSent, {1188, -1, -1, -1}, "flat attr size=%d", {W(96)}},
    {kSent, {1183, -1, -1, -1}, "qeIndex=%ld", {W(36)}},
    {kSent, {1187, 1217, -1, -1}, "instState=0x%lx", {W(40)}},
};

// The sent op-codes whose detail is "(no info)", as ranges.
constexpr int32_t kNoInfoSent[][2] = {
    {1, 1},       {25, 25},     {43, 43},     {54, 54},     {56, 57},     {60, 60},     {63, 63},
    {72, 74},     {77, 77},     {80, 87},     {89, 89},     {91, 95},     {100, 1102},  {1106, 1107},
    {1137, 1137}, {1140, 1141}, {1157, 1157}, {1175, 1175}, {1181, 1181}, {1190, 1191}, {1193, 1195},
    {1198, 1201}, {1203, 1214}, {1216, 1216}, {1220, 1220},
};

// One value of a detail: a number, a text or a pointer.
struct Value {
    uint32_t bits = 0;
    std::string text;
    void const* pointer = nullptr;
    // Makes %p print the text instead of the pointer, so that an empty name shows as nothing
    // rather than as a null pointer.
    bool isText = false;
};

// Keeps references to the message and the look-up, so both must outlive it. The message's header
// must not be null.
class MessageReader {
public:
    MessageReader(HTPTraceMessage const& m, HTPTraceVILookup const& lookup) : m_message(m), m_lookup(lookup) {}

    uint32_t Word(size_t at) const { return uint32_t(GetALong(m_message.header + at)); }
    // Channel 0 or an empty look-up gives an empty result without a call.
    HTPTraceVI VIOf(uint32_t channel) const { return m_lookup && channel ? m_lookup(channel) : HTPTraceVI{}; }

    Value Get(Source s) const {
        Value v;
        switch (s.from) {
        case From::kNone: break;
        case From::kWord: v.bits = Word(s.offset); break;
        case From::kHalf: v.bits = uint16_t(GetAWord(m_message.header + s.offset)); break;
        case From::kTailWord:
            // A tail too short for the value leaves it 0, and the line is still printed.
            if (TailHas(s.offset, 4))
                v.bits = uint32_t(GetALong(m_message.tail + s.offset));
            break;
        case From::kTailHalf:
            if (TailHas(s.offset, 2))
                v.bits = uint16_t(GetAWord(m_message.tail + s.offset));
            break;
        case From::kTailCText:
            v.isText = true;
            // Ends at a zero byte or at the end of the tail, so the text need not be terminated.
            for (size_t i = s.offset; i < m_message.tailLength && m_message.tail[i]; ++i)
                v.text += char(m_message.tail[i]);
            break;
        case From::kTailPName:
            v.isText = true;
            // The first check covers the length byte before it is read, the second the characters
            // it announces. At offset 16 with a length byte of 5, the tail must have at least 22
            // bytes; otherwise the text stays empty.
            if (TailHas(s.offset, 1) && TailHas(s.offset + 1u, m_message.tail[s.offset]))
                v.text.assign(reinterpret_cast<char const*>(m_message.tail + s.offset + 1), m_message.tail[s.offset]);
            break;
        case From::kVI: v.pointer = VIOf(Word(kHTPChannelID)).vi; break;
        case From::kChannelVI: v.pointer = VIOf(Word(s.offset)).vi; break;
        case From::kDataBytes:
            if (Word(44) != 0) {
                char buffer[48];
                // The leading space lets the text follow the number before it directly, as in
                // "nExtra=%d%s". A tail under four bytes prints a count of 0.
                std::snprintf(buffer, sizeof buffer, " [%d data bytes]", int(Get(TW(0)).bits));
                v.text = buffer;
            }
            break;
        }
        return v;
    }

private:
    bool TailHas(size_t at, size_t n) const {
        // Subtracts only after at is known to be within the tail, so the unsigned difference
        // cannot wrap. With 6 bytes of tail, at 4 and n 4, 2 are left and the answer is false.
        return m_message.tail && at <= m_message.tailLength && n <= m_message.tailLength - at;
    }

    HTPTraceMessage const& m_message;
    HTPTraceVILookup const& m_lookup;
};

// The format with the values in order: %d and %ld signed 32-bit, %x and %lx
// hexadecimal, %s and %P a text, %p a pointer (a text where the value is one).
std::string Format(char const* format, std::vector<Value> const& values) {
    std::string out;
    size_t next = 0;
    for (char const* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        // The l is skipped, so %ld and %d are treated alike.
        if (*p == 'l')
            ++p;
        if (*p == '%' || !*p) {
            out += '%';
            // A lone % at the end of the format has to stop the loop here, or the next ++p would
            // step past the terminator.
            if (!*p)
                break;
            continue;
        }
        // A specifier without a value gets an empty one: 0 for a number, nothing for a text.
        Value const v = next < values.size() ? values[next] : Value{};
        ++next;
        char buffer[32] = {};
        switch (*p) {
        // The cast to int32_t comes first, so that the word 0xFFFFFFFF prints as -1 even where
        // long has 64 bits. A half was widened without sign, so 0xFFFF prints as 65535.
        case 'd': std::snprintf(buffer, sizeof buffer, "%ld", long(int32_t(v.bits))); break;
        case 'x': std::snprintf(buffer, sizeof buffer, "%lx", static_cast<unsigned long>(v.bits)); break;
        case 'p':
            if (!v.isText)
                std::snprintf(buffer, sizeof buffer, "%p", v.pointer);
            break;
        default: break;
        }
        // For %s and %P the buffer is still empty and only the text is added; a number's text is
        // empty in turn.
        out += buffer;
        out += v.text;
    }
    return out;
}

// The detail of an op-code without a row is "(no info)" when it is sent and lies in kNoInfoSent,
// and otherwise empty.
std::string DetailText(bool received, uint32_t op, MessageReader const& reader) {
    uint8_t const direction = received ? kRecv : kSent;
    for (Detail const& d : kDetails) {
        if (!(d.directions & direction))
            continue;
        // The sign test keeps the -1 fill from matching op-code 0xFFFFFFFF after the cast to
        // unsigned.
        for (int16_t o : d.ops)
            if (o >= 0 && uint32_t(o) == op) {
                std::vector<Value> values;
                for (Source s : d.values)
                    if (s.from != From::kNone)
                        values.push_back(reader.Get(s));
                return Format(d.format, values);
            }
    }
    if (!received)
        for (auto const& range : kNoInfoSent)
            if (int64_t(op) >= range[0] && int64_t(op) <= range[1])
                return "(no info)";
    return {};
}

// The op-code's name; "[opCode %d ???]" outside the tables or for an empty entry.
std::string NameOf(uint32_t op) {
    // The name table is asked only for 0 to 98 and 1102 to 1220; the op-codes between and above
    // take the bracketed number.
    char const* const name = op <= 98 || (op >= 1102 && op <= 1220) ? RTOpCodeName(int32_t(op)) : nullptr;
    if (name && *name)
        return name;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "[opCode %ld ???]", long(int32_t(op)));
    return buffer;
}

// The file gets the line with a CR LF ending; the debug stream gets it without one.
void Emit(std::string const& line) {
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf).AppendRange(line.data(), line.data() + line.size());
    if (!gTraceFile)
        return;
    std::string const withEnd = line + "\r\n";
    int32_t written = 0;
    FMWrite(gTraceFile, int32_t(withEnd.size()), &written, withEnd.data());
}

// Copies by the length byte at p[0], not up to a zero byte; null gives an empty text.
std::string PStrText(unsigned char const* p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

}  // namespace

void PrintMessage(int received, HTPTraceMessage const& message, HTPTraceVILookup const& viOfChannel) {
    // Tested before anything is read or formatted, so a message costs almost nothing while
    // debugging is off.
    if (!gDebugging.load())
        return;
    // A missing header is reported for a sent packet only; for a received one the call returns
    // silently.
    if (!message.header) {
        if (!received)
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "PrintMessage: sending, but no data!";
        return;
    }
    MessageReader const reader(message, viOfChannel);
    uint32_t const op = reader.Word(kHTPOpCode);
    // The slots follow the format of the sent line: direction, sequence number, answered sequence
    // number, op-code name, detail, VI name, tail size.
    std::vector<Value> line(7);
    line[1].bits = reader.Word(kHTPSeq);
    line[2].bits = reader.Word(kHTPAnsweredSeq);
    line[5].text = PStrText(reader.VIOf(reader.Word(kHTPChannelID)).name);
    line[6].bits = reader.Word(kHTPTailSize);
    if (received) {
        // Stricter than NameOf: a received op-code 0 also counts as unknown. Such a message gets a
        // short line and a warning, and its detail is not looked up.
        if (!((op >= 1 && op <= 98) || (op >= 1102 && op <= 1220))) {
            Emit(Format("%s Unknown OpCode = %ld", {Value{0, "Recv"}, Value{op, {}}}));
            DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "PrintMessage: Unknown opcode";
            return;
        }
        // The range check above leaves only 1102 to 1220 here, which bounds the index into the
        // name table.
        if (op > 98 && !*gEZBOpCodeName[op - uint32_t(kRTTargetOpCodeFirst)])
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "PrintMessage: WHY NULL Message at gEZBOpCodeName[" << (op - uint32_t(kRTTargetOpCodeFirst))
                << "] ??";
        line[0].text = "Recv";
        line[3].text = NameOf(op);
        line[4].text = DetailText(true, op, reader);
        // Only the received line shows the error word, so it passes eight values, with the error
        // between the name and the detail.
        Value error{reader.Word(kHTPError), {}};
        Emit(Format("%s %ld:%ld: %s(err=%ld), %s; %P, tailSz=%ld",
                    {line[0], line[1], line[2], line[3], error, line[4], line[5], line[6]}));
        return;
    }
    if (op == 99 || op > 1220)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "PrintMessage got unhandled opcode";
    line[0].text = "Sent";
    line[3].text = NameOf(op);
    line[4].text = DetailText(false, op, reader);
    Emit(Format("%s %ld:%ld: %s %s; %P, msgTailSz=%ld", line));
}

// Closes the earlier file before storing the new one, so the file passed in must not be the one
// already set. Null just ends tracing to a file.
void HTPSetTraceFile(File file) {
    HTPCloseTraceFile();
    gTraceFile = file;
}

void HTPCloseTraceFile() {
    if (!gTraceFile)
        return;
    FFlush(gTraceFile);
    FMClose(gTraceFile);
    // Cleared so that a later Emit does not write to the closed file and a second close does
    // nothing.
    gTraceFile = nullptr;
}
