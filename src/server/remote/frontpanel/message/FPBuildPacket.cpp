// The server connection's packet builder: the 52-byte header and the tail
// of every message the server sends, from its description. Header words go
// native (the write path puts them in wire order); tails are written in wire
// order, but for the length words of a VI image's blocks, which the write
// path converts with the header.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "data/flatten/ZBDataWriter.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/locate/XMLFileLocator.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/files/FileBufs.h"
#include "manager/files/FileManager.h"
#include "manager/memory/OutputBuf.h"
#include "manager/net/NetAddress.h"
#include "manager/path/PathManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "manager/report/FourCharCode.h"
#include "server/panel/FPAsyncRef.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/message/FPImageBuilder.h"
#include "server/remote/frontpanel/packet/FPMsgLayout.h"
#include "server/remote/frontpanel/packet/FPPacketTail.h"
#include "server/remote/frontpanel/packet/FPProbeValue.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/remote/paneldata/RTBlocks.h"
#include "server/remote/paneldata/RTPanelData.h"
#include "server/remote/paneldata/RTPanelTables.h"
#include "vi/VirtualInstrument.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/code/VIRunSteps.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecQueue.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";

// How a message's tail is made.
enum class Tail : uint8_t {
    kNone,
    kOpenReply,      // h32: the code type on a debugging connection
    kText,           // the Pascal string at P0
    kAlert,          // the alert record
    kImageNamed,     // VI image, the name at P0
    kImageQualified, // VI image, the VI's qualified name
    kImageOfP1,      // VI image of the VI of reference P1, its qualified name
    kVector,         // P0 bytes from P1, P4 .. P8 and a reserved word
    kBlockP3P4,      // P4 bytes from P3
    kBlockP2P3,      // P3 bytes from P2
    kHandleP4,       // the whole handle P4
    kHandleP3,
    kHandleP2,
    kTwoWords,       // P2, P4
    kWordAndBlock,   // P2, then P7 bytes from P6
    kMultiStep,      // P0 .. P13
    kVIState,        // execution flags and state of the VI
    kDbgVIState,     // the VI debug state without node flags or queued elements
    kDbgVIStateFull, // the VI debug state with node flags and queued elements
    kDCOUpdate,      // the display update of object P0
    kChartCleared,   // none; the client's points sent of chart P1 of object P0 reset
    kNodeFlags,      // the data space's node flag table
    kProbeValue,     // the value of probe P0
    kIdentity,       // the flattened identity of the VI
    kLibrary,        // identity, length and file bytes of the library of cookie viRef
    kTagRecord,      // the remote tag record of P0 .. P5 for the client
};

struct WordFrom {
    int8_t word;     // header word index
    int8_t param;    // parameter index
    bool registers;  // the parameter is a pending reference, sent by its id
};

struct Row {
    uint8_t op;
    Tail tail;
    std::initializer_list<WordFrom> words;
};

constexpr int8_t h20 = 5, h24 = 6, h28 = 7, h32 = 8, h36 = 9, h40 = 10, h44 = 11;

Row const kRows[] = {
    {15, Tail::kOpenReply, {}},
    {16, Tail::kNone, {}},
    {17, Tail::kImageNamed, {}},
    {18, Tail::kNone, {}},
    {19, Tail::kNone, {{h20, 0, false}}},
    {20, Tail::kDCOUpdate, {{h20, 0, false}}},
    {21, Tail::kNone, {}},
    {22, Tail::kVIState, {}},
    {23, Tail::kVector, {{h20, 0, false}, {h24, 3, false}, {h28, 2, false}}},
    {24, Tail::kText, {}},
    {25, Tail::kNone, {{h20, 0, false}, {h24, 1, false}, {h28, 2, false}}},
    {26, Tail::kNone, {{h20, 0, false}, {h24, 1, false}}},
    {27, Tail::kBlockP3P4, {{h20, 0, false}, {h24, 1, false}, {h28, 2, false}, {h32, 4, false}}},
    {28, Tail::kNone, {}},
    {30, Tail::kChartCleared, {{h20, 0, false}, {h24, 1, false}}},
    {31, Tail::kNone, {}},
    {33, Tail::kNone, {}},
    {34, Tail::kNone, {{h24, 1, false}}},
    {35, Tail::kNone, {{h20, 0, false}, {h24, 1, false}}},
    {36, Tail::kNone, {}},
    {37, Tail::kNone, {{h20, 0, true}}},
    {42, Tail::kImageQualified, {{h20, 0, true}, {h24, 1, false}}},
    {43, Tail::kAlert, {}},
    {44, Tail::kAlert, {}},
    {45, Tail::kHandleP4, {{h20, 0, false}, {h24, 1, false}, {h28, 2, false}, {h32, 3, false}, {h36, 5, true}}},
    {47, Tail::kNone, {{h20, 0, false}, {h24, 1, true}}},
    {48, Tail::kHandleP3, {{h20, 0, false}, {h24, 2, false}, {h28, 1, false}, {h32, 4, true}}},
    {49, Tail::kHandleP2, {{h20, 0, false}, {h24, 1, false}, {h28, 3, true}}},
    {51, Tail::kTwoWords, {{h24, 1, false}, {h28, 3, false}, {h32, 5, false}, {h44, 9, false}}},
    {52, Tail::kTwoWords, {{h24, 1, false}, {h28, 3, false}, {h32, 5, false}}},
    {53, Tail::kWordAndBlock, {{h24, 1, false}, {h28, 3, false}, {h36, 7, false}, {h40, 8, false}}},
    {54, Tail::kNone, {}},
    {56, Tail::kNone, {}},
    {58, Tail::kNone, {{h20, 0, false}}},
    {59, Tail::kImageOfP1, {{h20, 0, false}, {h24, 2, false}}},
    {60, Tail::kNone, {{h24, 2, false}}},
    {62, Tail::kTagRecord, {}},
    {63, Tail::kImageNamed, {}},
    {64, Tail::kNone, {}},
    {66, Tail::kNone, {}},
    {67, Tail::kNodeFlags, {}},
    {68, Tail::kMultiStep, {}},
    {69, Tail::kNone, {}},
    {74, Tail::kProbeValue, {}},
    {76, Tail::kNone, {{h20, 0, false}, {h24, 1, false}, {h28, 2, false}}},
    {80, Tail::kProbeValue, {}},
    {81, Tail::kNone, {}},
    {82, Tail::kNone, {}},
    {84, Tail::kDbgVIStateFull, {}},
    {85, Tail::kDbgVIState, {}},
    {87, Tail::kNone, {}},
    {88, Tail::kIdentity, {}},
    {89, Tail::kLibrary, {}},
    {90, Tail::kNone, {{h20, 0, true}, {h24, 1, false}}},
    // The remote-debugging server registers its request itself: P0 is its id.
    {91, Tail::kImageQualified, {{h20, 0, false}, {h24, 1, false}}},
    {92, Tail::kNone, {}},
    {93, Tail::kNone, {{h20, 0, false}, {h24, 2, false}}},
    {95, Tail::kNone, {}},
    {98, Tail::kNone, {}},
    {99, Tail::kNone, {}},
    {100, Tail::kNone, {}},
    {101, Tail::kNone, {}},
    {103, Tail::kNone, {}},
    {105, Tail::kText, {}},
    {106, Tail::kNone, {}},
    {107, Tail::kNone, {}},
    {110, Tail::kNone, {}},
    {112, Tail::kNone, {}},
    {115, Tail::kNone, {{h24, 1, false}, {h32, 3, false}}},
    {116, Tail::kNone, {}},
    {119, Tail::kBlockP2P3, {{h20, 0, false}, {h24, 1, false}, {h28, 3, false}}},
};

Row const* FindRow(uint32_t op) {
    for (Row const& row : kRows)
        if (row.op == op)
            return &row;
    return nullptr;
}

// Execution-flag bits a client is not told: the panel one also hides 0x200.
constexpr uint32_t kHiddenExecFlagsPanel = 0x13200;
constexpr uint32_t kHiddenExecFlagsDebug = 0x13000;
constexpr uint32_t kMultiStepWords = 14;
constexpr uint32_t kDbgStateSize = 304;
// Identities go out in this flatten version, from a buffer of this size.
constexpr uint32_t kFPIdentityVersion = 0x08208002;
constexpr uint32_t kFPIdentityBufferSize = 4096;
// VI flags under which the full debug state lists the waiting elements.
constexpr uint32_t kQueuedElementsShown = 0xC0;

void Report(_DebugOutputLevel level, char const* text) {
    DebugStream(kSource, __LINE__, _rcsid_, level) << text;
}

uint32_t Word(uintptr_t p) {
    return static_cast<uint32_t>(p);
}

uint32_t PStrSize(unsigned char const* s) {
    return 1u + s[0];
}

uint32_t HandleBytes(UHandle h) {
    return h ? static_cast<uint32_t>(DSGetHandleSize(h)) : 0;
}

// The pending references a build put into the connection's list. Unless
// the build succeeds they are taken out again and their words put back in
// the message, so that dropping the message finishes them.
class Registrations {
public:
    explicit Registrations(FPAsyncRefList& list) : m_list(list) {}
    ~Registrations() {
        if (!m_kept)
            while (m_count > 0) {
                Entry const& e = m_entries[--m_count];
                *e.word = reinterpret_cast<uintptr_t>(m_list.Take(e.id));
            }
    }
    Registrations(Registrations const&) = delete;
    Registrations& operator=(Registrations const&) = delete;

    // Registers the reference in the word, which the list then holds; its
    // id, 0 when the list cannot take it.
    uint32_t Add(uintptr_t& word) {
        if (m_count == kFPMsgInfoParamWords)
            return 0;
        uint32_t const id = m_list.Add(reinterpret_cast<FPAsyncRef*>(word));
        if (id != 0) {
            m_entries[m_count++] = {&word, id};
            word = 0;
        }
        return id;
    }
    void Keep() { m_kept = true; }

private:
    struct Entry {
        uintptr_t* word;
        uint32_t id;
    };
    FPAsyncRefList& m_list;
    Entry m_entries[kFPMsgInfoParamWords]{};
    size_t m_count = 0;
    bool m_kept = false;
};

class Builder {
public:
    Builder(FPServerConnection& conn, FPMsgInfo& msg, FPPacketHeader& header, Registrations& registered)
        : m_conn(conn), m_msg(msg), m_header(header), m_registered(registered) {}

    // The tail's length: 0, or the error (nothing sent).
    MgErr Tail_(Tail kind, uint32_t* tailLength);

private:
    MgErr Bytes(void const* data, uint32_t n, uint32_t* tailLength) {
        MgErr err = mgNoErr;
        uint8_t* const out = FPGrowTail(m_conn.packet, n, &err);
        if (!out)
            return err;
        if (n)
            std::memcpy(out, data, n);
        *tailLength = n;
        return mgNoErr;
    }
    MgErr Alert(uint32_t* tailLength);
    MgErr Vector(uint32_t* tailLength);
    void KeepPendingCall();
    MgErr Words(std::initializer_list<uint32_t> words, void const* block, uint32_t blockSize, uint32_t* tailLength);
    MgErr VIState();
    MgErr DbgVIState(bool full, uint32_t* tailLength);
    MgErr DCOUpdate(uint32_t* tailLength);
    MgErr ChartCleared();
    MgErr NodeFlags(uint32_t* tailLength);
    MgErr ProbeValue(uint32_t* tailLength);
    MgErr Identity(uint32_t* tailLength);
    MgErr Library(uint32_t* tailLength);
    MgErr TagRecord(uint32_t* tailLength);
    MgErr Image(VirtualInstrument* vi, unsigned char const* name, uint32_t* tailLength);

    VirtualInstrument* VI() { return PanelResolveVIRef(m_msg.viRefS); }
    // The VI of a reference the client holds: what a debugging answer may
    // tell of, whatever reference the request named.
    VirtualInstrument* HeldVI() { return m_conn.GivenVI(m_msg.viRefS); }

    FPServerConnection& m_conn;
    FPMsgInfo& m_msg;
    FPPacketHeader& m_header;
    Registrations& m_registered;
};

MgErr Builder::Words(std::initializer_list<uint32_t> words, void const* block, uint32_t blockSize,
                     uint32_t* tailLength) {
    uint64_t const n = 4 * uint64_t{words.size()} + blockSize;
    MgErr err = mgNoErr;
    uint8_t* out = FPGrowTail(m_conn.packet, n, &err);
    if (!out)
        return err;
    for (uint32_t w : words) {
        SetALong(out, static_cast<int32_t>(w));
        out += 4;
    }
    if (blockSize)
        std::memcpy(out, block, blockSize);
    *tailLength = static_cast<uint32_t>(n);
    return mgNoErr;
}

MgErr Builder::Alert(uint32_t* tailLength) {
    auto* const ref = reinterpret_cast<FPAsyncRef*>(m_msg.params[kFPAlertAsyncRef]);
    uint32_t id = 0;
    if (ref && (id = m_registered.Add(m_msg.params[kFPAlertAsyncRef])) == 0)
        return mFullErr;
    UHandle const text = reinterpret_cast<UHandle>(m_msg.params[kFPAlertText]);
    uint32_t const textSize = HandleBytes(text);
    unsigned char const* const first = FPMsgText(m_msg, kFPAlertButtons);
    unsigned char const* const second = first + kFPAlertButtonBytes;
    bool const two = m_msg.opCode == 44;
    uint32_t const n = 16 + 4 + textSize + PStrSize(first) + (two ? PStrSize(second) : 0);
    MgErr err = mgNoErr;
    uint8_t* out = FPGrowTail(m_conn.packet, n, &err);
    if (!out) {
        Report(kDWarnInternal, "FPServerConnection::BuildPacket: SetPacketSize failed for synchronous message");
        return err;
    }
    for (uint32_t w : {Word(m_msg.params[kFPAlertWordA]), Word(m_msg.params[kFPAlertWordB]),
                       Word(m_msg.params[kFPAlertWordC]), id}) {
        SetALong(out, static_cast<int32_t>(w));
        out += 4;
    }
    SetALong(out, static_cast<int32_t>(textSize));
    out += 4;
    if (textSize)
        std::memcpy(out, *text, textSize);
    out += textSize;
    std::memcpy(out, first, PStrSize(first));
    out += PStrSize(first);
    if (two)
        std::memcpy(out, second, PStrSize(second));
    *tailLength = n;
    return mgNoErr;
}

MgErr Builder::Vector(uint32_t* tailLength) {
    uint32_t const size = Word(m_msg.params[0]);
    auto const* const data = reinterpret_cast<uint8_t const*>(m_msg.params[1]);
    if (size && !data)
        return mgArgErr;
    MgErr err = mgNoErr;
    uint8_t* out = FPGrowTail(m_conn.packet, uint64_t{size} + 24, &err);
    if (!out)
        return err;
    if (size)
        std::memcpy(out, data, size);
    out += size;
    for (int32_t i = 4; i <= 8; ++i, out += 4)
        SetALong(out, static_cast<int32_t>(Word(m_msg.params[i])));
    SetALong(out, 0);
    *tailLength = size + 24;
    KeepPendingCall();
    return mgNoErr;
}

// The call waits for the answer of a client that controls the panel, under
// this message's sequence number; a call to any other client is finished
// with no result when the message goes.
void Builder::KeepPendingCall() {
    uintptr_t& word = m_msg.params[kFPCallAsyncRefWord];
    VirtualInstrument* const vi = word ? VI() : nullptr;
    if (!vi)
        return;
    {
        std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
        FPObserver* const observer = FindRemoteFPObserver(vi, &m_conn);
        if (!observer || !observer->Answers())
            return;
    }
    void* const local = RefWord<void>(Word(m_msg.params[kFPCallLocalRefWord]));
    if (m_conn.CallRefs().Add(reinterpret_cast<AsyncRef*>(word), m_header.SeqNo(), local, vi) == mgNoErr)
        word = 0;
}

MgErr Builder::VIState() {
    VirtualInstrument* const vi = VI();
    if (!vi)
        return mgArgErr;
    uint32_t const hidden = m_conn.remoteDebug ? kHiddenExecFlagsDebug : kHiddenExecFlagsPanel;
    m_header.w[h20] = vi->GetVIInstrState() & ~hidden;
    m_header.w[h24] = vi->GetExecState() & 0xF;
    DataSpace* const ds = vi->GetDataBlock();
    uint8_t const state = ds && ds->Header() ? ds->Header()->startedFromTop : 0;
    // The byte at offset 28: the high byte of the word in wire order.
    m_header.w[h28] = uint32_t{state} << 24;
    return mgNoErr;
}

// The elements waiting on the data space, three words each: the index and
// the debugger's two words of its highlight entry. The caller holds
// "dsRights"; the walk is bounded by the queue's count.
std::vector<uint32_t> QueuedElementWords(DSHeader* h) {
    std::vector<uint32_t> words;
    ExecQ const* const queue = h->waitQueue;
    if (!queue || queue->tag != kExecQTag || queue->levels < 1 || queue->levels > kExecQMaxLevels)
        return words;
    int64_t left = ExecQCount(queue);
    for (int32_t l = 0; l < queue->levels; ++l)
        for (QElement* e = queue->level[l].head; e && left > 0; e = ExecQNext(e), --left) {
            uint32_t const* const entry = e->ds == h ? HiliteEntry(e) : nullptr;
            words.insert(words.end(), {static_cast<uint32_t>(e->index), entry ? entry[1] : 0u, entry ? entry[2] : 0u});
        }
    return words;
}

MgErr Builder::DbgVIState(bool full, uint32_t* tailLength) {
    VirtualInstrument* const vi = HeldVI();
    DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr;
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h || !IsValidDataSpace(h)) {
        m_header.w[kFPWordError] = 1;
        return mgNoErr;
    }
    uint32_t const n = full && h->tableA && h->tableACount > 0 ? static_cast<uint32_t>(h->tableACount) : 0;
    std::vector<uint32_t> queued;
    if (full && (vi->GetVIFlags() & kQueuedElementsShown)) {
        DSRightsHold rights(h);
        queued = QueuedElementWords(h);
    }
    uint64_t const size = kDbgStateSize + 4 * (uint64_t{n} + queued.size());
    MgErr err = mgNoErr;
    uint8_t* const out = FPGrowTail(m_conn.packet, size, &err);
    if (!out)
        return err;
    std::memset(out, 0, kDbgStateSize);
    SetALong(out + 0, static_cast<int32_t>(vi->GetVIFlags()));
    SetALong(out + 4, static_cast<int32_t>(vi->GetExecState()));
    SetALong(out + 8, vi->GetPriority());
    SetALong(out + 12, vi->GetButtonsHidden());
    uint8_t const values[8] = {h->panelActive, h->pendingStart,   h->retryRequested, h->startedFromTop,
                               h->resetState,  h->runningMark,    h->debugFlags,     h->panelOptions};
    for (int i = 0; i < 8; ++i)
        SetAWord(out + 18 + 2 * i, values[i]);
    SetALong(out + 36, h->execSystem);
    if (unsigned char const* name = vi->Identity().GetQualifiedPName())
        std::memcpy(out + 40, name, PStrSize(name));
    SetALong(out + 296, static_cast<int32_t>(n));
    uint8_t* at = out + 300;
    auto const* const flags = static_cast<uint32_t const*>(h->tableA);
    for (uint32_t i = 0; i < n; ++i, at += 4)
        SetALong(at, static_cast<int32_t>(flags[i]));
    SetALong(at, static_cast<int32_t>(queued.size() / 3));
    at += 4;
    for (uint32_t w : queued) {
        SetALong(at, static_cast<int32_t>(w));
        at += 4;
    }
    *tailLength = static_cast<uint32_t>(size);
    return mgNoErr;
}

// A chart sends the points its client was not sent yet, as the client's
// prev-x record counts them; without a record, all it holds.
MgErr Builder::DCOUpdate(uint32_t* tailLength) {
    VirtualInstrument* const vi = VI();
    DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr;
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return mgNoErr;
    int32_t const dco = static_cast<int32_t>(m_msg.params[0]);
    int32_t offset = 0;
    int32_t chart = 0;
    TDR type{};
    if (FindFPDCOInfo(h, dco, &offset, &type, &chart) != 0)
        return mgNoErr;
    std::vector<uint32_t> taken;
    bool const counted = chart != 0 && m_conn.GetPrevXValues(m_msg.viRefS, dco, &taken);
    std::vector<uint32_t> sent = taken;
    DCODisplayUpdate update;
    BuildUpdateDCODisplayCore(h, dco, m_conn.packet, offset, type, chart != 0, kFPPacketHeaderSize,
                              counted ? sent.data() : nullptr, static_cast<int32_t>(sent.size()), &update);
    if (counted && update.packetSize > 0)
        m_conn.PutPrevXValues(m_msg.viRefS, dco, taken, sent);
    m_header.w[h24] = static_cast<uint32_t>(update.valueSize);
    m_header.w[h28] = static_cast<uint32_t>(update.nDDOs);
    *tailLength = update.payloadSize > 0 ? static_cast<uint32_t>(update.payloadSize) : 0;
    return mgNoErr;
}

// The client's chart is cleared with the message: its next update starts
// from the first point held.
MgErr Builder::ChartCleared() {
    VirtualInstrument* const vi = VI();
    DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr;
    if (ds && ds->Header())
        m_conn.ResetPrevXValue(m_msg.viRefS, static_cast<int32_t>(m_msg.params[0]),
                               static_cast<int32_t>(m_msg.params[1]));
    return mgNoErr;
}

MgErr Builder::NodeFlags(uint32_t* tailLength) {
    VirtualInstrument* const vi = HeldVI();
    DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr;
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h || !h->tableA || h->tableACount <= 0)
        return mgNoErr;
    uint32_t const n = static_cast<uint32_t>(h->tableACount);
    if (n > INT32_MAX / 4)
        return mFullErr;
    MgErr err = mgNoErr;
    uint8_t* const out = FPGrowTail(m_conn.packet, 4 * n, &err);
    if (!out)
        return err;
    auto const* const table = static_cast<uint32_t const*>(h->tableA);
    for (uint32_t i = 0; i < n; ++i)
        SetALong(out + 4 * i, static_cast<int32_t>(table[i]));
    *tailLength = 4 * n;
    return mgNoErr;
}

MgErr Builder::ProbeValue(uint32_t* tailLength) {
    bool const asked = m_msg.opCode == kFPServerProbeValue;
    VirtualInstrument* const vi = HeldVI();
    DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr;
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h || !IsValidDataSpace(h)) {
        if (!asked)
            return mgArgErr;
        Report(kDWarn, "FPServerConnection::BuildPacket: Invalid DS Header");
        m_header.w[kFPWordError] = 1;
        return mgNoErr;
    }
    bool written = false;
    auto const probe = static_cast<int32_t>(m_msg.params[0]);
    if (MgErr const err = FPBuildProbeValue(h, probe, m_conn.packet, &m_header, &written, tailLength))
        return err;
    if (written)
        return mgNoErr;
    // The automatic value goes only with a value; the answer always goes.
    if (!asked)
        return mgArgErr;
    m_header.w[h20] = static_cast<uint32_t>(probe);
    m_header.w[kFPWordError] = 1;
    return mgNoErr;
}

// The identity in the version the debugging clients read, big-endian.
MgErr FlattenIdentity(LinkIdentity const& id, HandleOutputBuf* buffer) {
    ZBDataWriter writer(buffer, kFPIdentityVersion, 0, kBigEndianizer);
    if (MgErr const err = id.Flatten(&writer, nullptr))
        return err;
    return writer.GetError();
}

MgErr Builder::Identity(uint32_t* tailLength) {
    VirtualInstrument* const vi = VI();
    DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr;
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h || !IsValidDataSpace(h)) {
        Report(kDWarn, "FPServerConnection::BuildPacket: Invalid DS Header");
        m_header.w[kFPWordError] = 1;
        return mgNoErr;
    }
    HandleOutputBuf buffer(kFPIdentityBufferSize);
    if (MgErr const err = FlattenIdentity(vi->Identity(), &buffer))
        return err;
    DSHandle const bytes = buffer.GetHandle(false);
    if (!bytes)
        return mFullErr;
    return Bytes(*bytes, buffer.GetBytesWritten(), tailLength);
}

MgErr Builder::Library(uint32_t* tailLength) {
    auto* const lib = static_cast<LinkObj*>(m_conn.GetLibraryFromCookie(m_msg.viRefS));
    if (!lib) {
        m_header.w[kFPWordError] = 1;
        return mgNoErr;
    }
    HandleOutputBuf buffer(kFPIdentityBufferSize);
    MgErr err = FlattenIdentity(lib->Identity(), &buffer);
    DSHandle const identity = err ? nullptr : buffer.GetHandle(false);
    if (!err && !identity)
        err = mFullErr;
    UHandle file = nullptr;
    if (!err) {
        XMLFileLocator locator(lib->Identity(), kLinkObjLibrary, nullptr);
        Path_t** const path = locator.LocateFile() == mgNoErr ? locator.GetPath() : nullptr;
        if (File const fd = locator.GetFile())
            FMClose(fd);
        err = path ? FReadWholeFile(path, &file) : MgErr{fnfErr};
        if (path)
            FDisposePath(path);
    }
    if (err) {
        // Nothing built: the connection goes with the error.
        m_conn.Close(err);
        return err;
    }
    uint32_t const idSize = buffer.GetBytesWritten();
    uint32_t const fileSize = HandleBytes(file);
    MgErr grow = mgNoErr;
    uint8_t* const out = FPGrowTail(m_conn.packet, uint64_t{idSize} + 4 + fileSize, &grow);
    if (!out) {
        DSDisposeHandle(file);
        m_header.w[kFPWordError] = static_cast<uint32_t>(mFullErr);
        return mgNoErr;
    }
    std::memcpy(out, *identity, idSize);
    SetALong(out + idSize, static_cast<int32_t>(fileSize));
    if (fileSize)
        std::memcpy(out + idSize + 4, *file, fileSize);
    DSDisposeHandle(file);
    *tailLength = idSize + 4 + fileSize;
    return mgNoErr;
}

MgErr Builder::Image(VirtualInstrument* vi, unsigned char const* name, uint32_t* tailLength) {
    // Without a reference the header goes alone; a stale one is reported.
    if (!vi && m_msg.viRefS == 0)
        return mgNoErr;
    if (!vi) {
        Report(kDPrintf, "FPServerConnection::BuildPacket: Couldn't resolve viRefS!");
        if (m_conn.remoteDebug)
            m_conn.Close(mgArgErr);
        return mgNoErr;
    }
    return FPBuildVIImage(&m_conn, vi, m_header, name, tailLength);
}

// The client is known to the tag lists by its address as dotted text (no
// name look-up on its message's way) and its port.
MgErr Builder::TagRecord(uint32_t* tailLength) {
    auto const write = GetRTBuildHooks().writeRemoteTagReply;
    if (!write)
        return mgNoErr;
    unsigned char address[256] = {};
    if (MgErr const err = NCIPToStr2(m_conn.ipAddr, address, 1))
        return err;
    std::vector<uint8_t> tail;
    if (MgErr const err = write(m_msg.params, address, m_conn.port, &tail))
        return err;
    return Bytes(tail.data(), static_cast<uint32_t>(tail.size()), tailLength);
}

MgErr Builder::Tail_(Tail kind, uint32_t* tailLength) {
    switch (kind) {
    case Tail::kNone:
        return mgNoErr;
    case Tail::kOpenReply:
        if (m_conn.remoteDebug)
            m_header.w[h32] = kZBProcessorCode;
        return mgNoErr;
    case Tail::kText:
        return Bytes(FPMsgText(m_msg, 0), PStrSize(FPMsgText(m_msg, 0)), tailLength);
    case Tail::kAlert:
        return Alert(tailLength);
    case Tail::kImageNamed:
        return Image(VI(), FPMsgText(m_msg, 0), tailLength);
    case Tail::kImageQualified: {
        VirtualInstrument* const vi = VI();
        return Image(vi, vi ? vi->Identity().GetQualifiedPName() : nullptr, tailLength);
    }
    case Tail::kImageOfP1: {
        VirtualInstrument* const vi = PanelResolveVIRef(static_cast<VIReference_t>(m_msg.params[1]));
        return Image(vi, vi ? vi->Identity().GetQualifiedPName() : nullptr, tailLength);
    }
    case Tail::kVector:
        return Vector(tailLength);
    case Tail::kBlockP3P4:
        return Bytes(reinterpret_cast<void const*>(m_msg.params[3]),
                     m_msg.params[3] ? Word(m_msg.params[4]) : 0, tailLength);
    case Tail::kBlockP2P3:
        return Bytes(reinterpret_cast<void const*>(m_msg.params[2]),
                     m_msg.params[2] ? Word(m_msg.params[3]) : 0, tailLength);
    case Tail::kHandleP4:
    case Tail::kHandleP3:
    case Tail::kHandleP2: {
        int32_t const at = kind == Tail::kHandleP4 ? 4 : kind == Tail::kHandleP3 ? 3 : 2;
        UHandle const h = reinterpret_cast<UHandle>(m_msg.params[at]);
        return Bytes(h ? *h : nullptr, HandleBytes(h), tailLength);
    }
    case Tail::kTwoWords:
        if (m_msg.opCode == 51) {
            // A 16-bit field at offset 20: the first two bytes of P0.
            uint8_t bytes[4] = {};
            SetAWord(bytes, static_cast<int32_t>(Word(m_msg.params[0])));
            m_header.w[h20] = static_cast<uint32_t>(GetALong(bytes));
        }
        return Words({Word(m_msg.params[2]), Word(m_msg.params[4])}, nullptr, 0, tailLength);
    case Tail::kWordAndBlock: {
        auto const* const block = reinterpret_cast<uint8_t const*>(m_msg.params[6]);
        uint32_t const size = block ? Word(m_msg.params[7]) : 0;
        return Words({Word(m_msg.params[2])}, block, size, tailLength);
    }
    case Tail::kMultiStep: {
        uint8_t record[4 * kMultiStepWords];
        for (uint32_t i = 0; i < kMultiStepWords; ++i)
            SetALong(record + 4 * i, static_cast<int32_t>(Word(m_msg.params[i])));
        return Bytes(record, sizeof record, tailLength);
    }
    case Tail::kVIState:
        return VIState();
    case Tail::kDbgVIState:
        return DbgVIState(false, tailLength);
    case Tail::kDbgVIStateFull:
        return DbgVIState(true, tailLength);
    case Tail::kDCOUpdate:
        return DCOUpdate(tailLength);
    case Tail::kChartCleared:
        return ChartCleared();
    case Tail::kNodeFlags:
        return NodeFlags(tailLength);
    case Tail::kProbeValue:
        return ProbeValue(tailLength);
    case Tail::kIdentity:
        return Identity(tailLength);
    case Tail::kLibrary:
        return Library(tailLength);
    case Tail::kTagRecord:
        return TagRecord(tailLength);
    }
    return mgNoErr;
}

}  // namespace

void FPMsgSetText(FPMsgInfo& msg, int32_t word, size_t at, unsigned char const* text) {
    unsigned char* const out = FPMsgText(msg, word) + at;
    if (!text) {
        out[0] = 0;
        return;
    }
    std::memcpy(out, text, PStrSize(text));
}

MgErr FPServerConnection::FillPacket(FPMsgInfo& msg, uint32_t* length) {
    *length = 0;
    Row const* const row = msg.opCode <= 0xFF ? FindRow(msg.opCode) : nullptr;
    if (!row) {
        // Nothing goes out, and no sequence number is spent on it.
        Report(kDPrintf, "FPServerConnection::BuildPacket: unrecognized op code");
        return mgArgErr;
    }
    uint32_t const seqNo = seqCounter++;
    MgErr err = mgNoErr;
    if (!FPGrowTail(packet, 0, &err)) {
        --seqCounter;
        return err;
    }
    Registrations registered(AsyncRefs());
    FPPacketHeader header{};
    header.w[kFPWordViRef] = msg.viRefS;
    header.w[kFPWordSeqNo] = seqNo;
    header.w[kFPWordOpCode] = msg.opCode;
    header.w[kFPWordRefSeqNo] = msg.refSeqNo;
    header.w[kFPWordError] = static_cast<uint32_t>(msg.error);
    for (WordFrom const& from : row->words) {
        uintptr_t& p = msg.params[from.param];
        if (from.registers && p) {
            uint32_t const id = registered.Add(p);
            if (id == 0) {
                --seqCounter;
                return mFullErr;
            }
            header.w[from.word] = id;
        } else if (!from.registers) {
            header.w[from.word] = Word(p);
        }
    }
    uint32_t tail = 0;
    Builder builder(*this, msg, header, registered);
    if ((err = builder.Tail_(row->tail, &tail)) != mgNoErr) {
        --seqCounter;
        return err;
    }
    header.w[kFPWordTailLength] = tail;
    std::memcpy(*packet, &header, sizeof header);
    // The window shuts once more than its size went out unacknowledged.
    if (FPSeqAfter(seqNo, lastAckedByPeer + kFPMsgWindowSize) && writingAllowed.exchange(0))
        windowShut.Begin();
    *length = kFPPacketHeaderSize + tail;
    registered.Keep();
    return mgNoErr;
}
