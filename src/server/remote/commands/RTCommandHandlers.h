// The handlers of host requests. The dispatch hands each one the
// connection and what it found for the message: the received header, the
// tail, the channel, its live link object and, for a VI's link object, the
// VI and its top-level data space. A handler answers nonzero when the read
// goes on with the next header, 0 when reading stops here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/report/MgErr.h"

class DataSpace;
class RTEmbConnection;
class RTProtocol;
class VirtualInstrument;
struct ChanInfo;

struct RTCommandArgs {
    RTProtocol* protocol = nullptr;
    unsigned char const* header = nullptr;  // 100 bytes, big-endian
    unsigned char const* tail = nullptr;
    int32_t tailSize = 0;
    ChanInfo* channel = nullptr;
    void* linkObj = nullptr;
    VirtualInstrument* vi = nullptr;
    DataSpace* ds = nullptr;
    // The table's reply op-code of the request (0: none).
    uint32_t replyOpCode = 0;

    // The big-endian word, half and byte at a header offset.
    uint32_t Word(size_t offset) const;
    uint16_t Half(size_t offset) const;
    uint8_t Byte(size_t offset) const;
    uint32_t Seq() const;
    uint32_t OpCode() const;
    uint32_t HostChannel() const;
    uint32_t ChannelID() const;
};

using RTCommandHandler = int32_t (*)(RTEmbConnection* conn, RTCommandArgs const& args);

// Acknowledges the request: the reply op-code, link object, host channel and
// result given, the request's sequence number as the answered one.
void RTAckRequest(RTCommandArgs const& args, void* linkObj, uint32_t hostChannel, MgErr error, uint32_t result = 0);

// The handlers of download, attach, run and close, and of profiling on,
// which read the tail or only the received header.
template <int32_t (*Handler)(RTEmbConnection*, uint8_t const*, int32_t)>
int32_t RTWithTail(RTEmbConnection* conn, RTCommandArgs const& args) {
    return Handler(conn, args.tail, args.tailSize);
}
template <int32_t (*Handler)(RTEmbConnection*)>
int32_t RTWithHeader(RTEmbConnection* conn, RTCommandArgs const&) {
    return Handler(conn);
}

// Shared-library download (20).
int32_t FinishDownLoadZBSB(RTEmbConnection* conn, RTCommandArgs const& args);

// Panel data (6).
int32_t UserUpdateDCODisplay(RTEmbConnection* conn, RTCommandArgs const& args);

// VI commands and run-queue commands (16, 76, 26, 31, 39, 44, 58, 59, 91).
int32_t DoSetVIEdit(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t DoNodeFlag(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t DoEnQRunQ(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t DoDeQSSQ(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t DoEnqPrEQ(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t SendAllDCOValues(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t DoDDOAttrCallDone(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t DownloadErrorList(RTEmbConnection* conn, RTCommandArgs const& args);

// Code libraries, file transfer, aliases and clone maps (17, 45, 85, 86).
int32_t FinishUpdateCloneMap(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t AddAliases(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t TestDLLLoadable(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t TransferFile(RTEmbConnection* conn, RTCommandArgs const& args);

// Target settings (78, 79, 80, 82) and the password (81).
int32_t GetCfgInfo(RTEmbConnection* conn, RTCommandArgs const& args);
// Reads the host's preference record and commits it: the first error of the
// record or the configuration, else 0. The handler answers it, 1 for none.
MgErr SetCfgInfo(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t FinishSetCfgInfo(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t GetEmbeddedPath(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t GetEZBErrors(RTEmbConnection* conn, RTCommandArgs const& args);
int32_t ConfirmPassword(RTEmbConnection* conn, RTCommandArgs const& args);
