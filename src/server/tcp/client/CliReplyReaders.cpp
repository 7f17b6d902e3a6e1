/*
 * Reads the replies to property and method requests into the caller's entries. CliRcvPropVector
 * and CliRcvMethParams wrap a connection's received body in a reader and pass it to
 * CliReadPropVector or CliReadMethParams, which walk the entries in the order they were asked for.
 * For each entry the flags, size and type must agree with the request before a datum is
 * unflattened into its buffer. Errors come back as a code, with a Pascal string in errText where
 * one is given. Entries are filled one by one, so those before a failing entry already hold their
 * new values.
 */
#include "server/tcp/client/CliReplyReaders.h"

#include <cstring>

#include "context/app/TargetRefRequests.h"
#include "manager/report/DebugStream.h"
#include "server/base/ZBObjLookups.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/message/TSParamVector.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDCompare.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";
constexpr MgErr kMismatchErr = 42;
// The first byte is the length, 0x1A or 26 characters. The literal is split after it because the B
// and a of Bad are hex digits and would otherwise join the escape.
constexpr unsigned char kBadPropList[] = "\x1A" "Bad returned property list";

// Copies the length byte and the text, up to 256 bytes, so errText needs room for that many.
void SetText(unsigned char* errText, unsigned char const* text) {
    if (errText)
        std::memcpy(errText, text, static_cast<size_t>(text[0]) + 1);
}

// Clears the text, so that the caller does not show an older message with this error.
MgErr Mismatch(unsigned char* errText) {
    if (errText)
        errText[0] = 0;
    return kMismatchErr;
}

bool SameType(TDR const& a, TDR const& b) {
    // A difference in typedefs alone is masked out; any other bit left in the comparison makes the
    // types differ.
    return (a.CmpTD(b, kCmpIgnoreTypedefs) & ~kCmpTypedefDiffers) == 0;
}

// Whether the entry's value came back: flags reduced to bit 0 for newer
// peers and for the plug-in object messages.
bool ReturnedValue(int32_t flags, CliReplyRequest const& req) {
    // A flag word of 2 counts as a value from a version 8 peer, where any bit will do, but not
    // from version 9, where only the get bit is looked at.
    bool const reduce = req.peerVersion > 8 || IsPlugInObjMsg(req.msgId);
    return (reduce ? (flags & ZBObjParamRec::kGet) : flags) != 0;
}

// The entry's own type when it names one, else the declared one.
TDR DeclaredType(ZBObjParamRec const& rec, TDR const& tableType) {
    if ((rec.flags & ZBObjParamRec::kClientType) && rec.type)
        return *static_cast<TDR const*>(rec.type);
    return tableType;
}

// One value of s bytes at the reader: its type, checked against the declared
// one, then the datum into the entry's buffer, which is laid out by the
// entry's own type; the reader then stands past the value.
MgErr ReadValue(TCPPacketInflateHelper& r, CliReplyRequest const& req, ZBObjParamRec& rec, TDR const& declared,
                int32_t s, ZBContext* context, unsigned char* errText) {
    int32_t const start = r.Offset();
    int32_t tdSize = 0;
    TDR const received = r.ReadTypeDescriptor(0, TSPeerOldForm(req.peerVersion), &tdSize);
    // The type must lie within the entry's own s bytes, which also keeps s - tdSize below from
    // going negative.
    if (received.IsEmpty() || tdSize <= 0 || tdSize > s)
        return Mismatch(errText);
    // An entry declared as any type, or without a declared type, skips this comparison; the one
    // against the caller's buffer below still applies.
    bool const any = declared == GetBuiltInTD(kTSAnyTypeEntry);
    if (!any && !declared.IsEmpty() && !SameType(received, declared))
        return Mismatch(errText);
    // An entry without a buffer, without a type or not asked for has its value passed over.
    if (rec.data && rec.type && (rec.flags & ZBObjParamRec::kGet)) {
        TDR const& buffer = *static_cast<TDR const*>(rec.type);
        // The server never chooses how the caller's buffer is read.
        if (buffer.IsEmpty() || !SameType(received, buffer))
            return Mismatch(errText);
        // With s = 12 and a type of 4 bytes the datum may take up to 8.
        if (MgErr const err = r.UnFlattenData(buffer, rec.data, tdSize, s - tdSize, context))
            return err;
    }
    // Set from the start and not from where the datum ended, so that bytes left over in the entry
    // do not shift the next one.
    r.SetOffset(start + s);
    return mgNoErr;
}

// The entry's size, within what is left of the body.
bool ReadSize(TCPPacketInflateHelper& r, int32_t* s) {
    // The size may equal what is left, as for the last value of a body, and may be 0.
    return TSReadInt(r, s) && *s >= 0 && *s <= TSRemaining(r);
}

// The id, or a path of ids, the caller asked for.
MgErr ReadSelector(TCPPacketInflateHelper& r, ZBObjParamRec const& rec, unsigned char* errText) {
    int32_t id = 0;
    if (!TSReadInt(r, &id))
        return Mismatch(errText);
    bool const byPath = (rec.flags & ZBObjParamRec::kSelectorPath) != 0;
    if (id == -1 && byPath) {
        int32_t m = 0;
        PropList const* const list = rec.sel.list;
        // The list is tested before its count is read. Each id takes 4 bytes, so 10 bytes left
        // allow a path of at most 2, and the loop below cannot run past the body.
        if (!TSReadInt(r, &m) || !list || m != list->count || m < 0 || m > TSRemaining(r) / 4) {
            SetText(errText, kBadPropList);
            return kMismatchErr;
        }
        // The ids must match one by one and in the same order.
        for (int32_t k = 0; k < m; ++k)
            if (r.ReadLong(1) != list->selectors[k]) {
                SetText(errText, kBadPropList);
                return kMismatchErr;
            }
        return mgNoErr;
    }
    // An entry asked for by path fails here when the reply names a single id, whatever that id is.
    return !byPath && id == rec.sel.selector ? MgErr{mgNoErr} : Mismatch(errText);
}

// The flag word, which must say whether a value was asked for, then (after
// the id, read by the caller between the two) the size.
bool ReadFlags(TCPPacketInflateHelper& r, CliReplyRequest const& req, ZBObjParamRec const& rec) {
    int32_t flags = 0;
    return TSReadInt(r, &flags) && ReturnedValue(flags, req) == ((rec.flags & ZBObjParamRec::kGet) != 0);
}

// The count of a vector: 0 or less reads nothing more.
int32_t ReadCount(TCPPacketInflateHelper& r) {
    // A count that cannot be read is treated like an empty vector.
    int32_t count = 0;
    return TSReadInt(r, &count) ? count : 0;
}

}  // namespace

MgErr CliReadPropVector(TCPPacketInflateHelper& r, CliReplyRequest const& req, int32_t n, ZBObjParamRec* entries,
                        int32_t* errIndex, int32_t* entryErr, unsigned char* errText, ZBContext* context) {
    int32_t const count = ReadCount(r);
    // An empty property reply is an error, whereas CliReadMethParams takes an empty one as
    // success, since a method may return nothing.
    if (count <= 0)
        return mgArgErr;
    if (count != n || !entries) {
        if (errText)
            errText[0] = 0;
        return mgArgErr;
    }
    int32_t index = 0, code = 0;
    if (!TSReadInt(r, &index) || !TSReadInt(r, &code))
        return Mismatch(errText);
    // Stored before the entries are read, so the caller keeps the server's index and code even
    // when a later entry does not match.
    if (errIndex)
        *errIndex = index;
    if (entryErr)
        *entryErr = code;
    for (int32_t i = 0; i < n; ++i) {
        ZBObjParamRec& rec = entries[i];
        if (!ReadFlags(r, req, rec))
            return Mismatch(errText);
        // The order follows the body: flags, then id or path, then size. Moving a read would shift
        // those after it.
        if (MgErr const err = ReadSelector(r, rec, errText))
            return err;
        int32_t s = 0;
        if (!ReadSize(r, &s))
            return Mismatch(errText);
        if (s == 0)
            continue;
        PropList const* const path = (rec.flags & ZBObjParamRec::kSelectorPath) ? rec.sel.list : nullptr;
        // The property's declared type is looked up by its path with id 0, or by its id with a
        // null path.
        TDR const declared = DeclaredType(rec, GetPropTD(req.classId, path ? 0 : rec.sel.selector, path));
        if (MgErr const err = ReadValue(r, req, rec, declared, s, context, errText))
            return err;
    }
    // Peers from version 8 on end the vector with a message. It is read even when errText is null,
    // and a body without it is a mismatch.
    if (req.peerVersion > 7) {
        unsigned char* const text = r.ReadPStr(1);
        if (!text)
            return Mismatch(errText);
        SetText(errText, text);
        // The string from ReadPStr belongs to this function and is freed once copied.
        DSDisposePtr(text);
    }
    return mgNoErr;
}

MgErr CliReadMethParams(TCPPacketInflateHelper& r, CliReplyRequest const& req, int32_t n, ZBObjParamRec* params,
                        unsigned char* errText, ZBContext* context) {
    int32_t const count = ReadCount(r);
    if (count <= 0)
        return mgNoErr;
    // The count must be exactly what was asked for, and is checked before any parameter is
    // touched.
    if (count != n || !params) {
        if (errText)
            errText[0] = 0;
        return mgArgErr;
    }
    for (int32_t i = 0; i < n; ++i) {
        ZBObjParamRec& rec = params[i];
        int32_t s = 0;
        // A method reply carries no ids, so the size directly follows the flags and a parameter is
        // known by its position alone.
        if (!ReadFlags(r, req, rec) || !ReadSize(r, &s))
            return Mismatch(errText);
        if (s == 0)
            continue;
        TDR const declared = DeclaredType(rec, GetMethParamTD(req.classId, req.selector, i));
        if (MgErr const err = ReadValue(r, req, rec, declared, s, context, errText))
            return err;
    }
    return mgNoErr;
}

MgErr CliRcvPropVector(int32_t peerVersion, int32_t classId, int32_t n, ZBObjParamRec* entries, int32_t* errIndex,
                       int32_t* entryErr, unsigned char* errText, ZBContext* context, ConnInfo* conn) {
    // Unlike CliReadPropVector, which accepts a null errText, this entry point insists on one.
    if (!errText) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "CliRcvPropVector : Need errStrOut";
        return mgArgErr;
    }
    if (!conn)
        return Mismatch(errText);
    // The reader is bounded by the length in the header, which the size checks then measure
    // against.
    TCPPacketInflateHelper r(context, reinterpret_cast<DSHandle>(conn->receiveBuffer),
                             static_cast<int32_t>(conn->header.length));
    // The selector is 0 because a property reply names the id in each entry and does not use this
    // field.
    CliReplyRequest const req{static_cast<uint32_t>(conn->GetTCPMessageIDFromHeader()), peerVersion, classId, 0};
    return CliReadPropVector(r, req, n, entries, errIndex, entryErr, errText, context);
}

MgErr CliRcvMethParams(ZBContext* context, int32_t peerVersion, int32_t classId, int32_t n, ZBObjParamRec* params,
                       int32_t selector, unsigned char* errText, ConnInfo* conn) {
    if (!conn)
        return Mismatch(errText);
    TCPPacketInflateHelper r(context, reinterpret_cast<DSHandle>(conn->receiveBuffer),
                             static_cast<int32_t>(conn->header.length));
    // Here the selector matters: together with the position it finds the declared type of a
    // parameter.
    CliReplyRequest const req{static_cast<uint32_t>(conn->GetTCPMessageIDFromHeader()), peerVersion, classId,
                              selector};
    return CliReadMethParams(r, req, n, params, errText, context);
}
