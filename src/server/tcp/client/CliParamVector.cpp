/*
 * Turns a parameter vector into the bytes of a property or method request. CliFlattenParamVector
 * runs the same layout code twice: the first pass only measures and notes the size of each entry,
 * then the packet is allocated, and the second pass writes. Both passes must make the same
 * sequence of Put calls, or the measured size no longer fits what is written. VectorLayout decides
 * which fields the peer's version, the class and the message call for. SendParamVectorRequest
 * queues the result on a connection, while SendAttrVectorPacket hands out the body without a
 * header.
 */
#include "server/tcp/client/CliParamVector.h"

#include <algorithm>
#include <cstring>

#include "manager/report/DebugStream.h"
#include "server/base/ZBObjClassTable.h"
#include "server/base/ZBObjLookups.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/message/TSParamVector.h"
#include "server/tcp/connection/TSWritePump.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";
constexpr int32_t kAppClass = 1;
constexpr uint16_t kVIClass = 2;
constexpr int32_t kPlugInContainerClass = 71;
// Peers above this take class ids of VI classes, whole flags and names.
constexpr int32_t kVersion8 = 8;
// Peers above this take the application's reference.
constexpr int32_t kVersion9 = 9;

// What the layout of one request depends on.
struct VectorLayout {
    int32_t peerVersion;
    int32_t kind;
    int32_t classId;
    int32_t selector;
    uint32_t methodId;
    uint32_t msgId;

    bool PlugIn() const { return IsPlugInObjMsg(msgId); }
    bool Modern() const { return peerVersion > kVersion8; }
    // Only the application class at an old peer goes without: class 1 sends no reference to a
    // version 9 peer but does to version 10, and class 2 sends it to both.
    bool SendsRef() const { return peerVersion > kVersion9 || classId != kAppClass; }
    // The application class is never named. A VI class is named from version 9 on, and any other
    // class is named to every peer.
    bool SendsClass() const {
        return classId != kAppClass &&
               (!ZBObjClassIsA(static_cast<uint16_t>(classId), kVIClass) || Modern());
    }
    // Outside the plug-in cases the id goes along only when the selector is negative: selector -1
    // sends it to a version 9 peer but not to version 8.
    bool SendsMethodId() const {
        return PlugIn() || classId == kPlugInContainerClass || (Modern() && selector < 0);
    }
    bool SendsExtra(uint32_t flags) const {
        return PlugIn() || classId == kPlugInContainerClass || (Modern() && (flags & ZBObjParamRec::kExtended));
    }
};

// A C string as a Pascal string; null is the empty one.
void PutCStringAsPStr(TCPServerPacket& p, char const* text) {
    // One length byte and at most 255 characters; of a text of 300 characters the first 255 are
    // sent.
    unsigned char pstr[256] = {};
    if (text) {
        size_t const n = std::min<size_t>(std::strlen(text), 255);
        pstr[0] = static_cast<unsigned char>(n);
        std::memcpy(pstr + 1, text, n);
    }
    p.PutPStr(pstr);
}

void PutParamNameRecord(TCPServerPacket& p, ZBObjNameRec const* names) {
    // The leading long says whether a name record follows, 0 or 1.
    if (!names) {
        p.PutLong(0);
        return;
    }
    p.PutLong(1);
    PutCStringAsPStr(p, names->Name(0));
    PutCStringAsPStr(p, names->Name(1));
    // Keeps the low 16 bits and extends their sign, so 0xFFFF goes out as 0xFFFFFFFF and 0x7FFF as
    // 0x00007FFF.
    p.PutLong(static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(names->first))));
    p.PutLong(static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(names->second))));
}

void PutSelector(TCPServerPacket& p, ZBObjParamRec const& rec) {
    if (!(rec.flags & ZBObjParamRec::kSelectorPath) || !rec.sel.list) {
        p.PutLong(static_cast<uint32_t>(rec.sel.selector));
        return;
    }
    // An id of -1 announces a path, followed by its length and its ids: the path 5, 9 becomes -1,
    // 2, 5, 9. ReadSelector in the reply reader expects the same form.
    p.PutLong(0xFFFFFFFFu);
    p.PutLong(static_cast<uint32_t>(rec.sel.list->count));
    for (int32_t k = 0; k < rec.sel.list->count; ++k)
        p.PutLong(static_cast<uint32_t>(rec.sel.list->selectors[k]));
}

void PutRecord(TCPServerParamPacket& p, VectorLayout const& l, uint32_t i, ZBObjParamRec const& rec, bool writing) {
    // Older peers see the get bit alone, except in plug-in object messages, where the flags go out
    // whole.
    p.PutLong(l.PlugIn() || l.Modern() ? rec.flags : rec.flags & ZBObjParamRec::kGet);
    if (l.SendsExtra(rec.flags))
        p.PutLong(rec.extra);
    if (l.Modern() && (rec.flags & ZBObjParamRec::kExtended))
        PutParamNameRecord(p, rec.nameRec);
    if (l.kind == kCliPropVector)
        PutSelector(p, rec);
    // The size stands ahead of the bytes it counts, so the first pass puts a 0 as placeholder and
    // the second the size recorded at the end of the first.
    p.PutLong(static_cast<uint32_t>(writing ? p.GetParamSize(i) : 0));
    auto const* const type = static_cast<TDR const*>(rec.type);
    bool const typed = type && !type->IsEmpty();
    // Tested in the measuring pass only, so that an entry is reported once per request and not
    // twice.
    if (!typed && !writing)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "CliFlattenParamVector: no parmTdr for sel=" << static_cast<uint32_t>(rec.sel.selector)
            << ", methSel=" << l.selector << ", i=" << i;
    int32_t bytes = 0;
    // Without a type or a buffer the entry ends at its size, which is then 0. A get sends its type
    // alone, a set its type and datum, and the padding counts towards the size as well.
    if (typed && rec.data) {
        bytes += p.PutTypeDescriptor(*type, TSPeerOldForm(l.peerVersion));
        if (!(rec.flags & ZBObjParamRec::kGet))
            bytes += p.PutData(rec.data, *type);
        bytes += p.Align2();
    }
    if (!writing)
        p.SetParamSize(i, bytes);
}

}  // namespace

MgErr CliFlattenParamVector(int32_t peerVersion, int32_t kind, TCPServerParamPacket& packet, uint32_t ref,
                            int32_t classId, int32_t selector, uint32_t methodId, uint32_t n,
                            ZBObjParamRec const* params, uint32_t const* options, uint32_t msgId, uint32_t uniqueId) {
    // The packet must know the number of entries before the first pass, which stores a size for
    // each of them.
    if (MgErr const err = packet.SetNParams(n))
        return err;
    VectorLayout const l{peerVersion, kind, classId, selector, methodId, msgId};
    auto const pass = [&](bool writing) {
        // The header is four longs: a zero, the message id, the unique id and the body length. The
        // length leaves out the header and is known only in the second pass, when GetSize gives
        // the measured total.
        if (msgId != kTSNoHeaderReplyId) {
            packet.PutLong(0);
            packet.PutLong(msgId);
            packet.PutLong(uniqueId);
            packet.PutLong(
                static_cast<uint32_t>(writing ? packet.GetSize() - static_cast<int32_t>(kTSHeaderSize) : 0));
        }
        if (l.SendsRef())
            packet.PutLong(ref);
        if (l.SendsClass())
            packet.PutLong(static_cast<uint32_t>(classId));
        if (kind == kCliMethodCall) {
            packet.PutLong(static_cast<uint32_t>(selector));
            if (l.SendsMethodId())
                packet.PutLong(methodId);
        }
        packet.PutLong(n);
        for (uint32_t i = 0; i < n; ++i)
            PutRecord(packet, l, i, params[i], writing);
        // This word closes a property vector even without options, and is then 0; a method call
        // has none.
        if (kind == kCliPropVector)
            packet.PutLong(options ? *options : 0);
    };
    pass(false);
    if (MgErr const err = packet.AllocatePacket())
        return err;
    pass(true);
    return mgNoErr;
}

MgErr SendParamVectorRequest(ClientConnection* conn, int32_t kind, int32_t classId, int32_t selector,
                             uint32_t methodId, uint32_t n, ZBObjParamRec const* params, uint32_t uniqueId,
                             uint32_t msgId, uint32_t ref, uint32_t const* options) {
    // Checked first because the layout depends on the peer version held by the connection.
    if (!conn)
        return kTSClosingErr;
    TCPServerParamPacket packet;
    if (MgErr const err = CliFlattenParamVector(conn->peerVersion, kind, packet, ref, classId, selector, methodId, n,
                                                params, options, msgId, uniqueId))
        return err;
    return TSQueuePacket(conn, packet);
}

MgErr SendAttrVectorPacket(unsigned char** buffer, int32_t* size, uint32_t ref, int32_t kind, int32_t classId,
                           int32_t selector, uint32_t methodId, uint32_t n, ZBObjParamRec const* params,
                           uint32_t const* options, uint32_t connCookie) {
    *buffer = nullptr;
    *size = 0;
    // Cookie 0 is not looked up. It and a cookie that finds no connection both get the layout for
    // kTSProtocolVersion.
    ConnInfo* const conn = connCookie ? TSFindConnection(connCookie) : nullptr;
    int32_t const version = conn ? conn->peerVersion : kTSProtocolVersion;
    TCPServerParamPacket packet;
    // This message id suppresses the header, so the unique id of 0 is never written.
    if (MgErr const err = CliFlattenParamVector(version, kind, packet, ref, classId, selector, methodId, n, params,
                                                options, kTSNoHeaderReplyId, 0))
        return err;
    *size = packet.GetSize();
    *buffer = packet.ReleasePacket();
    return mgNoErr;
}
