// The front-panel wire format: the 52-byte header of thirteen big-endian
// words and its tail, the op-code catalogue, sequence-number order and the
// one place where wire order and native values meet (StandardizePacket).
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/report/MgErr.h"

// Word indexes of the header (byte offset = 4 * index).
enum FPHeaderWord : int32_t {
    kFPWordViRef = 0,
    kFPWordSeqNo = 1,
    kFPWordOpCode = 2,
    kFPWordRefSeqNo = 3,
    kFPWordError = 4,
    kFPWordArg0 = 5,  // arg0 .. arg6: words 5 .. 11 (offsets 20 .. 44)
    kFPWordTailLength = 12,
    kFPHeaderWords = 13
};
inline constexpr uint32_t kFPPacketHeaderSize = 52;
static_assert(kFPPacketHeaderSize == 4 * kFPHeaderWords);

// The header as the engine holds it: native words.
struct FPPacketHeader {
    uint32_t w[kFPHeaderWords];
    uint32_t OpCode() const { return w[kFPWordOpCode]; }
    uint32_t SeqNo() const { return w[kFPWordSeqNo]; }
    uint32_t RefSeqNo() const { return w[kFPWordRefSeqNo]; }
    int32_t Error() const { return static_cast<int32_t>(w[kFPWordError]); }
    uint32_t Arg(int32_t i) const { return w[kFPWordArg0 + i]; }
    uint32_t TailLength() const { return w[kFPWordTailLength]; }
};
static_assert(sizeof(FPPacketHeader) == kFPPacketHeaderSize);

// The opening line of a remote-panel client and the protocol version of its
// kFPClientOpen (word 28).
inline constexpr char kFPPOpeningLine[] = "FPP /Zembrol.FrontPanelProtocol HTTP/1.0\r\n\r\n";
inline constexpr uint32_t kFPProtocolVersion = 15;
// True when the buffer starts with the opening line.
bool FPPIsOpeningLine(char const* buffer, size_t length);

// Op-codes this layer acts on by number.
enum FPOpCode : uint32_t {
    kFPClientOpen = 0,
    kFPClientClose = 1,
    kFPClientVIRequest = 2,
    kFPClientDownloadVIAck = 3,
    kFPClientRunVI = 4,
    kFPClientRunVIContinuously = 5,
    kFPClientAbortVI = 6,
    kFPClientDCOUpdate = 7,
    kFPClientDDOPropOrMethCallDone = 8,
    kFPCodeSetAllDfltMsg = 9,
    kFPClientRequestControl = 10,
    kFPClientAcceptControl = 11,
    kFPClientCloseVI = 12,
    kFPClientSignalFPActivity = 13,
    kFPClientGiveupControl = 14,
    kFPServerOpenReply = 15,
    kFPServerClose = 16,
    kFPDownloadVI = 17,
    kFPServerVIRunning = 18,
    kFPServerVIIdle = 19,
    kFPServerDCOUpdate = 20,
    kFPServerVIState = 22,
    kFPServerDDOPropOrMethCall = 23,
    kFPServerVIError = 24,
    kFPServerInitDisposeStripChartRec = 25,
    kFPServerControlRequestReply = 26,
    kFPServerControlRevoked = 28,
    kFPClientCloseRemoteVI = 29,
    kFPClearChartHistory = 30,
    kFPAckWindow = 31,
    kFPServerVIStateReset = 33,
    kFPServerVIPaused = 34,
    kFPServerSetControlStatus = 35,
    kFPClientCloseSubVIAck = 38,
    kFPClientSubVIDownloadAck = 39,
    kFPClientOneButtonAlertAck = 40,
    kFPClientTwoButtonAlertAck = 41,
    kFPServerOpenSubVI = 42,
    kFPServerOneButtonAlert = 43,
    kFPServerTwoButtonAlert = 44,
    kFPClientDialogDone = 50,
    kFPServerClosePanel = 56,
    kFPServerControlTime = 58,
    kFPReserved59 = 59,
    kFPClientSubPanelDownloadAck = 60,
    kFPClientMsg61 = 61,
    kFPServerMsg62 = 62,
    kFPServerInsertSubPanelVI = 63,
    kFPClientRequestDbgVIs = 65,
    kFPReqNodeFlags = 66,
    kFPNodeFlag = 67,
    kFPServerDoMultiDebugStep = 68,
    kFPServerAddHiliteVI = 69,
    kFPDelQEFromHiliteList = 70,
    kFPEmptyHiliteList = 71,
    kFPSetVIState = 72,
    kFPSetDSNodeDBGFlags = 73,
    kFPDeQSSQ = 75,
    kFPDownloadProbeVI = 77,
    kFPSetAfterProbesState = 78,
    kFPClientGetProbeValue = 79,
    kFPServerProbeValue = 80,
    kFPServerBeginFileDialog = 81,
    kFPServerEndFileDialog = 82,
    kFPExecOpenFP = 83,
    kFPServerDbgVIStateFull = 84,
    kFPServerDbgVIState = 85,
    kFPSetDSNodeFlags = 86,
    kFPServerSetVIPaused = 87,
    kFPServerDbgCloneVI = 88,
    kFPServerLibraryInfo = 89,
    kFPServerDbgDownloadVI = 91,
    kFPGetCallerForStepOut = 94,
    kFPNodeFlagAck = 95,
    kFPClientAck96 = 96,
    kFPClientAck97 = 97,
    kFPDelQEFromHiliteListAck = 98,
    kFPEmptyHiliteListAck = 99,
    kFPSetVIStateAck = 100,
    kFPSetDSNodeDBGFlagsAck = 101,
    kFPClientAck102 = 102,
    kFPDeQSSQAck = 103,
    kFPClientDbgMsg104 = 104,
    kFPLoadVIAck = 105,
    kFPSetAfterProbesStateAck = 106,
    kFPExecOpenFPAck = 107,
    kFPSetDSNodeFlagsAck = 110,
    kFPClientAck111 = 111,
    kFPDbgVIsDone = 112,
    kFPClientVIStateRequest = 113,
    kFPClientDbgDownloadVIAck = 114,
    kFPGetCallerForStepOutAck = 115,
    kFPServerPing = 116,
    kFPLastOpCode = 119
};

// Who sends a message kind.
enum class FPDirection : uint8_t { kNone, kClientToServer, kServerToClient, kBoth };

struct FPOpInfo {
    char const* name;
    FPDirection direction;
    bool controllerOnly;  // acted on only from the controlling connection
    bool alwaysWritable;  // passes a closed window
};
// The catalogue entry of op-codes 0 .. 119; null above.
FPOpInfo const* FPOpCodeInfo(uint32_t opCode);

// Sequence numbers compare modulo 2^32: a is after b when it lies less than
// half the number range ahead of it.
inline bool FPSeqAfter(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) > 0;
}

// The acknowledgement window: at most this many messages beyond the last
// acknowledged one, acknowledged every half window.
inline constexpr uint32_t kFPMsgWindowSize = 10;
inline constexpr uint32_t kFPAckEvery = kFPMsgWindowSize / 2;

// Which way StandardizePacket converts.
enum class FPOrder { kFromWire, kToWire };

// The header's words between wire and native order, in place.
void FPStandardizeHeader(FPPacketHeader* header);

// Brings the tail of a message into the engine's order (kFromWire, header
// already native) or into wire order (kToWire), in place. tail (null when
// absent) holds tailSize bytes. The VI-image messages are walked: the
// 580-byte descriptor, then 6 (9 with remoteDebug) blocks of a 32-bit length
// and that many bytes, each length checked against the tail; their length
// words are converted. 0, or 1 when a length runs past the tail (nothing
// after the bad length is touched). Logs unrecognized op-codes and missing
// tails.
MgErr StandardizePacket(FPPacketHeader const& header, uint8_t* tail, uint32_t tailSize, bool remoteDebug,
                        FPOrder order);
