/*
 * Turns the parameter vector of a property or method request into records, and writes records back
 * as a reply vector. Inflate checks the entry count, then takes the entries one by one in wire
 * order, ending each with its type and datum. The records hold bare pointers to types, name
 * records and selector paths that the vector object owns, so they are good only until the next
 * Inflate or the destructor. The reply writer runs one routine twice, first to measure and then to
 * write, with the packet's allocation in between.
 */
#include "server/tcp/message/TSParamVector.h"

#include <cstddef>
#include <cstring>

#include "context/app/UnknownContext.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "server/base/ZBObjLookups.h"
#include "server/tcp/message/TSBodyFields.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDCompare.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";
constexpr int32_t kDefaultMaxEntries = 1024;
// Flags and size: the least an entry takes.
constexpr int32_t kLeastEntryBytes = 8;

// A Pascal string as a C string in the name record.
MgErr ReadName(TCPPacketInflateHelper& r, ZBObjNameRec& rec, int32_t which) {
    unsigned char* const p = r.ReadPStr(1);
    if (!p)
        return mgArgErr;
    MgErr err = mgNoErr;
    // An empty name is not set in the record. The length byte is at most 255, so the zeroed
    // 256-byte buffer keeps its terminator.
    if (p[0]) {
        char text[256] = {};
        std::memcpy(text, p + 1, p[0]);
        err = rec.SetName(which, text);
    }
    DSDisposePtr(p);
    return err;
}

// The reply's flags: whole for 37, 39, 59 and peers of 9 on; else bit 0.
bool KeepsWholeFlags(uint32_t replyId, int32_t peerVersion) {
    // Each of these ids is one above an id in TSVectorHasExternalTypes, whose requests keep their
    // flags whole in ReadEntry. The two lists have to change together.
    return replyId == 37 || replyId == 39 || replyId == 59 || peerVersion >= 9;
}

}  // namespace

int32_t TSMaxVectorEntries() {
    int32_t value = 0;
    if (CfgGetDefault(kCfgLong, CfgKey("server.tcp.maxVectorEntries").text, &value) != mgNoErr || value <= 0)
        return kDefaultMaxEntries;
    return value;
}

bool TSVectorHasExternalTypes(uint32_t msgId) {
    return msgId == 36 || msgId == 38 || msgId == 58;
}

TSParamVector::~TSParamVector() {
    Release();
}

void TSParamVector::Release() {
    // The buffers go first, because each is disposed by the type at the same index in m_types,
    // which is cleared below.
    for (size_t i = 0; i < m_records.size(); ++i) {
        TSDisposeValueBuffer(m_types[i], m_records[i].data);
    }
    for (PropList* list : m_paths)
        DSDisposePtr(reinterpret_cast<UPtr>(list));
    m_paths.clear();
    m_records.clear();
    m_types.clear();
    m_clientTypes.clear();
    m_names.clear();
}

MgErr TSParamVector::Inflate(TCPPacketInflateHelper& r, TSVectorRequest const& req, int32_t expected,
                             int32_t tolerance) {
    Release();
    int32_t n = 0;
    if (!TSReadInt(r, &n) || n <= 0)
        return mgArgErr;
    // With expected 5 and tolerance 2, a count of 3 or 4 passes with a log line, 5 passes
    // silently, and 2 and 6 are refused.
    if (expected >= 0 && n != expected) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "ServerParamVectorRequest::InflateParamVector: expected " << expected << ", got " << n << " entries";
        if (n > expected || n < expected - tolerance)
            return mgArgErr;
    }
    // Every entry takes its flags and its size at least.
    if (n > TSMaxVectorEntries() || n > TSRemaining(r) / kLeastEntryBytes)
        return mgArgErr;
    auto const count = static_cast<size_t>(n);
    // Both vectors get their full length before an entry is read, because records point into
    // m_types and later growth would move the types.
    m_records.resize(count);
    m_types.resize(count);
    m_clientTypes.reserve(count);
    for (int32_t i = 0; i < n; ++i)
        if (MgErr const err = ReadEntry(r, req, i))
            return err;
    return mgNoErr;
}

MgErr TSParamVector::ReadEntry(TCPPacketInflateHelper& r, TSVectorRequest const& req, int32_t i) {
    ZBObjParamRec& rec = m_records[static_cast<size_t>(i)];
    int32_t flags = 0;
    if (!TSReadInt(r, &flags))
        return mgArgErr;
    bool const external = TSVectorHasExternalTypes(req.msgId);
    bool const modern = req.peerVersion >= 9;
    // An older peer's flags count only as zero or not: a 6 from a version 8 peer becomes kGet
    // alone. External messages and peers from 9 on keep every bit.
    rec.flags = external || modern ? static_cast<uint32_t>(flags) : (flags ? ZBObjParamRec::kGet : 0);
    bool const extended = modern && (rec.flags & ZBObjParamRec::kExtended);
    if (external || extended) {
        int32_t extra = 0;
        if (!TSReadInt(r, &extra))
            return mgArgErr;
        rec.extra = static_cast<uint32_t>(extra);
    }
    if (extended) {
        int32_t present = 0;
        if (!TSReadInt(r, &present))
            return mgArgErr;
        if (present) {
            auto names = std::make_unique<ZBObjNameRec>();
            int32_t first = 0;
            int32_t second = 0;
            if (MgErr const err = ReadName(r, *names, 0))
                return err;
            if (MgErr const err = ReadName(r, *names, 1))
                return err;
            if (!TSReadInt(r, &first) || !TSReadInt(r, &second))
                return mgArgErr;
            names->first = static_cast<uint16_t>(first);
            names->second = static_cast<uint16_t>(second);
            // The record borrows the name record. m_names holds it by pointer, so its address
            // stays the same as that vector grows.
            rec.nameRec = names.get();
            m_names.push_back(std::move(names));
        }
    }
    if (!req.isMethod)
        if (MgErr const err = ReadSelector(r, req, rec))
            return err;
    int32_t s = 0;
    // A size never moves backwards nor past the body.
    if (!TSReadInt(r, &s) || s < 0 || s > TSRemaining(r))
        return mgArgErr;
    // An entry without a value still adds an empty client type, since m_clientTypes needs one
    // element per entry for its indices to match the records.
    if (s == 0) {
        m_clientTypes.emplace_back();
        return mgNoErr;
    }
    int32_t const start = r.Offset();
    if (MgErr const err = ReadValue(r, req, i, s))
        return err;
    // The next entry starts where the size says, whatever the value's reading used. For a kGet
    // entry this also passes over bytes behind the type.
    r.SetOffset(start + s);
    return mgNoErr;
}

MgErr TSParamVector::ReadSelector(TCPPacketInflateHelper& r, TSVectorRequest const& req, ZBObjParamRec& rec) {
    int32_t selector = 0;
    if (!TSReadInt(r, &selector))
        return mgArgErr;
    // From version 9 on the flag bit alone marks a path and the selector word is not looked at;
    // before that, a selector of -1 marks it.
    bool const byPath = req.peerVersion >= 9 ? (rec.flags & ZBObjParamRec::kSelectorPath) != 0 : selector == -1;
    // The path bit tells the handlers what the selector field holds.
    if (!byPath) {
        rec.flags &= ~ZBObjParamRec::kSelectorPath;
        rec.sel.selector = selector;
        return mgNoErr;
    }
    int32_t m = 0;
    if (!TSReadInt(r, &m) || m < 0 || m > kTSMaxPathSelectors || m > TSRemaining(r) / 4)
        return mgArgErr;
    auto const bytes = static_cast<uint32_t>(offsetof(PropList, selectors) + sizeof(int32_t) * (m ? m : 1));
    auto* const list = reinterpret_cast<PropList*>(DSNewPClr(bytes));
    if (!list)
        return mFullErr;
    // Owned from here on, so a later failure in the entry still frees the list through Release.
    m_paths.push_back(list);
    list->count = m;
    for (int32_t k = 0; k < m; ++k)
        list->selectors[k] = r.ReadLong(1);
    rec.flags |= ZBObjParamRec::kSelectorPath;
    rec.sel.list = list;
    return mgNoErr;
}

MgErr TSParamVector::ReadValue(TCPPacketInflateHelper& r, TSVectorRequest const& req, int32_t i, int32_t s) {
    ZBObjParamRec& rec = m_records[static_cast<size_t>(i)];
    // The descriptor must lie within the entry.
    int32_t tdSize = 0;
    TDR const client = r.ReadTypeDescriptor(0, TSPeerOldForm(req.peerVersion), &tdSize);
    if (client.IsEmpty() || tdSize > s)
        return bogusError;
    m_clientTypes.push_back(client);
    if (m_clientTypes.size() != static_cast<size_t>(i) + 1) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << "ServerParamVectorRequest::InflateParamVector : Unexpected size";
        return bogusError;
    }
    TDR& type = m_types[static_cast<size_t>(i)];
    // The record starts with the peer's type, and keeps it without a buffer if no declared type is
    // found.
    type = client;
    rec.type = &type;
    // A peer's own type only where the object has no descriptors to hold
    // it to; elsewhere it must match the declared one.
    TDR declared;
    if (TSVectorHasExternalTypes(req.msgId) && (rec.flags & ZBObjParamRec::kClientType))
        declared = client;
    else if (req.isMethod)
        declared = GetMethParamTD(req.classId, req.selector, i);
    else
        declared = GetPropTD(req.classId, rec.sel.selector,
                             (rec.flags & ZBObjParamRec::kSelectorPath) ? rec.sel.list : nullptr);
    if (declared == GetBuiltInTD(kTSAnyTypeEntry)) {
        declared = client;
    } else if (!declared.IsEmpty()) {
        // A typedef difference alone does not refuse the entry. Any other does, unless both types
        // contain an enum and the comparison reports kCmpVariantDiffers.
        int32_t const diff = client.CmpTD(declared, kCmpIgnoreTypedefs);
        bool const enumOnly = client.HasEnum() && declared.HasEnum() && (diff & kCmpVariantDiffers);
        if ((diff & ~kCmpTypedefDiffers) && !enumOnly)
            return bogusError;
    }
    if (declared.IsEmpty())
        return mgNoErr;
    if (MgErr const err = TSNewValueBuffer(declared, r.Size(), &rec.data))
        return err;
    // The buffer is laid out and freed by the type it holds.
    type = declared;
    if (rec.flags & ZBObjParamRec::kGet)
        return mgNoErr;
    // Refnums in the datum are taken in the unknown context.
    ZBContext* const context = gUnknownZBContext ? *gUnknownZBContext : nullptr;
    // The datum is what the entry holds behind its descriptor: with s 20 and tdSize 12, the 8
    // bytes from position 12.
    return r.UnFlattenData(declared, rec.data, tdSize, s - tdSize, context);
}

MgErr SrvrFlattenParamVector(TCPServerParamPacket& packet, int32_t peerVersion, bool isMethod, uint32_t replyId,
                             uint32_t uniqueId, int32_t count, ZBObjParamRec const* records,
                             std::vector<TDR> const& clientTypes, TSVectorErrors const& errors) {
    if (count < 0 || (count && !records))
        return mgArgErr;
    if (MgErr const err = packet.SetNParams(static_cast<uint32_t>(count)))
        return err;
    int32_t const oldForm = TSPeerOldForm(peerVersion);
    bool const wholeFlags = KeepsWholeFlags(replyId, peerVersion);
    bool reported = false;
    // Both runs must put the same fields in the same order, since the first sizes the packet that
    // the second fills.
    auto pass = [&](bool writing) {
        if (replyId != kTSNoHeaderReplyId) {
            packet.PutLong(0);
            packet.PutLong(replyId);
            packet.PutLong(uniqueId);
            // The length leaves out the header's own 16 bytes, so a packet of 60 bytes gives 44.
            // The total is complete only in the writing run.
            packet.PutLong(static_cast<uint32_t>(packet.GetSize() - 16));
        }
        packet.PutLong(static_cast<uint32_t>(count));
        if (!isMethod) {
            packet.PutLong(errors.errIndex);
            packet.PutLong(static_cast<uint32_t>(errors.errCode));
        }
        for (int32_t i = 0; i < count; ++i) {
            ZBObjParamRec const& rec = records[i];
            packet.PutLong(wholeFlags ? rec.flags : rec.flags & ZBObjParamRec::kGet);
            if (!isMethod) {
                // Mirrors ReadSelector: -1, the count, then the selectors, so a path of 2 takes 16
                // bytes. The -1 is the only mark of a path for a peer whose flags were cut to
                // kGet.
                if ((rec.flags & ZBObjParamRec::kSelectorPath) && rec.sel.list) {
                    packet.PutLong(0xFFFFFFFFu);
                    packet.PutLong(static_cast<uint32_t>(rec.sel.list->count));
                    for (int32_t k = 0; k < rec.sel.list->count; ++k)
                        packet.PutLong(static_cast<uint32_t>(rec.sel.list->selectors[k]));
                } else {
                    packet.PutLong(static_cast<uint32_t>(rec.sel.selector));
                }
            }
            // The size stands in front of bytes not yet measured, so the first run puts 0 and
            // stores the result below for the second.
            packet.PutLong(static_cast<uint32_t>(writing ? packet.GetParamSize(static_cast<uint32_t>(i)) : 0));
            if (clientTypes.size() < static_cast<size_t>(i) + 1 && !reported) {
                DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
                    << "SrvrFlattenParamVector : clientTDRVect smaller than expected";
                reported = true;
            }
            TDR const* type = static_cast<TDR const*>(rec.type);
            if (clientTypes.size() > static_cast<size_t>(i) && !clientTypes[static_cast<size_t>(i)].IsEmpty())
                type = &clientTypes[static_cast<size_t>(i)];
            int32_t bytes = 0;
            // Without kGet the type goes back alone, with no datum behind it.
            if (rec.data && type && !type->IsEmpty()) {
                bytes += packet.PutTypeDescriptor(*type, oldForm);
                // The datum is laid out by the record's own type.
                if (rec.flags & ZBObjParamRec::kGet)
                    bytes += packet.PutData(rec.data, *static_cast<TDR const*>(rec.type ? rec.type : type));
            }
            bytes += packet.Align2();
            if (!writing)
                packet.SetParamSize(static_cast<uint32_t>(i), bytes);
        }
        // Property replies to peers above 7 end with the error text, which is a single zero byte
        // when there is none.
        if (!isMethod && peerVersion > 7) {
            static unsigned char const kEmpty[] = {0};
            packet.PutPStr(errors.errText ? errors.errText : kEmpty);
        }
    };
    pass(false);
    if (MgErr const err = packet.AllocatePacket())
        return err;
    pass(true);
    return mgNoErr;
}
