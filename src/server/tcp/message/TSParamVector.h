// The parameter vectors of property and method messages: the reader that
// turns a request's vector into parameter records it owns, and the writer
// of reply vectors in the packet's two passes. Every count, size, type and
// flag a peer sends is checked against the bytes there before it is used.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "context/app/TargetRefRequests.h"
#include "manager/report/MgErr.h"
#include "server/tcp/message/TCPPacketInflateHelper.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "typedesc/core/descriptor/TDHandles.h"

struct PropList;

// The built-in descriptor that stands for any type.
inline constexpr int32_t kTSAnyTypeEntry = 118;
// The reply id of a vector written without a header.
inline constexpr uint32_t kTSNoHeaderReplyId = 0x7FFFFFFF;
// At most this many selectors in a property path.
inline constexpr int32_t kTSMaxPathSelectors = 64;

// "server.tcp.maxVectorEntries" (default 1024): the most entries a vector
// may hold.
int32_t TSMaxVectorEntries();

// What a vector's reading depends on.
struct TSVectorRequest {
    uint32_t msgId = 0;
    int32_t peerVersion = 0;
    int32_t classId = 0;
    int32_t selector = 0;  // the method's; unused for properties
    bool isMethod = false;
};

// Whether the message's entries always carry their extra word, whose
// objects have no descriptors: the plug-in and external messages.
bool TSVectorHasExternalTypes(uint32_t msgId);

class TSParamVector {
public:
    TSParamVector() = default;
    ~TSParamVector();
    TSParamVector(TSParamVector const&) = delete;
    TSParamVector& operator=(TSParamVector const&) = delete;

    // Reads the count and the entries. expected -1: no check of the count
    // against a descriptor; else at most expected and at least expected -
    // tolerance entries. 1 for a count or size out of range or a truncated
    // entry, 2 when memory is short, 42 for a type that does not match the
    // declared one, else the unflattener's error.
    MgErr Inflate(TCPPacketInflateHelper& r, TSVectorRequest const& req, int32_t expected, int32_t tolerance);

    int32_t Count() const { return static_cast<int32_t>(m_records.size()); }
    ZBObjParamRec* Records() { return m_records.data(); }
    // The type the peer sent for entry i; empty when it sent none.
    std::vector<TDR> const& ClientTypes() const { return m_clientTypes; }

private:
    MgErr ReadEntry(TCPPacketInflateHelper& r, TSVectorRequest const& req, int32_t i);
    MgErr ReadSelector(TCPPacketInflateHelper& r, TSVectorRequest const& req, ZBObjParamRec& rec);
    MgErr ReadValue(TCPPacketInflateHelper& r, TSVectorRequest const& req, int32_t i, int32_t s);
    void Release();

    std::vector<ZBObjParamRec> m_records;
    // The record types, one per record; records point into it.
    std::vector<TDR> m_types;
    std::vector<TDR> m_clientTypes;
    std::vector<std::unique_ptr<ZBObjNameRec>> m_names;
    std::vector<PropList*> m_paths;
};

// The reply's error fields (property replies only).
struct TSVectorErrors {
    uint32_t errIndex = 0;  // 1 + the index of the failed entry; 0: none
    int32_t errCode = 0;
    unsigned char const* errText = nullptr;  // Pascal string; null: empty
};

// Writes the reply vector (header first unless replyId is
// kTSNoHeaderReplyId) in both passes and allocates the packet in between:
// 0, or the error of SetNParams or AllocatePacket.
MgErr SrvrFlattenParamVector(TCPServerParamPacket& packet, int32_t peerVersion, bool isMethod, uint32_t replyId,
                             uint32_t uniqueId, int32_t count, ZBObjParamRec const* records,
                             std::vector<TDR> const& clientTypes, TSVectorErrors const& errors);
