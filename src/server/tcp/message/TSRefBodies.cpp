/*
 * Reads the bodies of the messages that open, call, create and cast references, and puts the
 * fields of their replies. The readers take fields strictly in wire order through small helpers
 * that check the bytes left, and they stop at the first error. What was read until then stays in
 * the out structure, whose paths and value buffers are freed by its own members and destructor. A
 * call is read in two steps, the reference first and then the connectors, which need a function
 * descriptor.
 */
#include "server/tcp/message/TSRefBodies.h"

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "server/tcp/message/TSBodyFields.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/core/descriptor/TDCompare.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";

MgErr ReadInt(TCPPacketInflateHelper& r, int32_t* out) {
    // Success is 0, so callers chain these reads with || and stop at the first that fails.
    return TSReadInt(r, out) ? mgNoErr : mgArgErr;
}

MgErr ReadU32(TCPPacketInflateHelper& r, uint32_t* out) {
    int32_t v = 0;
    MgErr const err = ReadInt(r, &v);
    *out = static_cast<uint32_t>(v);
    return err;
}

// A long string whose count fits the body.
MgErr ReadText(TCPPacketInflateHelper& r, std::string* out) {
    if (TSRemaining(r) < 4)
        return mgArgErr;
    // The count is only peeked at here, because ReadLStrHandle takes it again with the text. With
    // 10 bytes left the count may be at most 6.
    int32_t const n = r.ReadLong(0);
    if (n < 0 || n > TSRemaining(r) - 4)
        return mgArgErr;
    LStrHandle const s = r.ReadLStrHandle(1);
    if (n > 0 && !s)
        return mFullErr;
    out->assign(s ? reinterpret_cast<char const*>((*s)->str) : "", s ? static_cast<size_t>((*s)->cnt) : 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(s));
    return mgNoErr;
}

MgErr ReadPascal(TCPPacketInflateHelper& r, std::string* out) {
    unsigned char* const p = r.ReadPStr(1);
    if (!p)
        return mgArgErr;
    out->assign(reinterpret_cast<char const*>(p + 1), p[0]);
    DSDisposePtr(p);
    return mgNoErr;
}

void SkipPad(TCPPacketInflateHelper& r) {
    // An odd offset moves on by one byte, 13 to 14. At the end of the body nothing is skipped, so
    // a last field may come without its pad.
    if ((r.Offset() & 1) && TSRemaining(r) > 0)
        r.SetOffset(r.Offset() + 1);
}

MgErr ReadPadded(TCPPacketInflateHelper& r, std::string* out) {
    MgErr const err = ReadText(r, out);
    SkipPad(r);
    return err;
}

// A path of n bytes (none for 0).
MgErr ReadPathField(TCPPacketInflateHelper& r, int32_t n, TSBodyPath* out) {
    if (n == 0)
        return mgNoErr;
    if (n < 0 || n > TSRemaining(r))
        return mgArgErr;
    Path_t** const path = r.ReadPath(n, 1);
    if (!path)
        return mgArgErr;
    out->reset(path);
    return mgNoErr;
}

// A type in the peer's form, or the empty one (a 16- or 32-bit zero).
MgErr ReadType(TCPPacketInflateHelper& r, int32_t peerVersion, TDR* out) {
    int32_t const old = TSPeerOldForm(peerVersion);
    int32_t const word = old ? 2 : 4;
    if (TSRemaining(r) < word)
        return mgArgErr;
    // The word is peeked at, since a value other than zero begins the descriptor itself. A zero is
    // then stepped over by hand, 2 bytes in the old form and 4 in the new, and counts as success,
    // so callers may get an empty type.
    if ((old ? r.ReadWord(0) : r.ReadLong(0)) == 0) {
        r.SetOffset(r.Offset() + word);
        *out = TDR();
        return mgNoErr;
    }
    *out = r.ReadTypeDescriptor(1, old, nullptr);
    return out->IsEmpty() ? bogusError : mgNoErr;
}

TDRFunction FunctionOf(TDR const& fn) {
    return TDRFunction(fn.GetTDImpPtr(), 1);
}

}  // namespace

TSBodyPath::~TSBodyPath() {
    reset(nullptr);
}

void TSBodyPath::reset(Path_t** path) {
    if (m_path)
        FDisposePath(m_path);
    m_path = path;
}

MgErr TSReadGetVIRefBody(TCPPacketInflateHelper& r, int32_t peerVersion, TSGetVIRefBody* out) {
    int32_t n = 0;
    if (ReadU32(r, &out->options) || ReadInt(r, &n))
        return mgArgErr;
    out->options &= kTSOpenOptionsMask;
    // A path length of 0 means that a name follows instead: a long string from version 8 on, a
    // Pascal string before.
    if (n == 0) {
        if (MgErr const err = peerVersion >= 8 ? ReadText(r, &out->name) : ReadPascal(r, &out->name))
            return err;
    } else if (MgErr const err = ReadPathField(r, n, &out->path)) {
        return err;
    }
    SkipPad(r);
    if (MgErr const err = ReadType(r, peerVersion, &out->type))
        return err;
    // The password is optional: fewer than 4 bytes cannot hold its count, and the body is then
    // accepted without it. An empty password that is present still sets hasPassword.
    if (TSRemaining(r) < 4) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "GetVIRefRequest::InflateFromFlat: msgLen < offset+4 ???: msgLen=" << r.Size()
            << ", offset=" << r.Offset();
        return mgNoErr;
    }
    out->hasPassword = true;
    return ReadText(r, &out->password);
}

std::vector<std::string> TSSplitQualifiedName(std::string const& name) {
    std::vector<std::string> parts;
    if (name.empty())
        return parts;
    size_t start = 0;
    // "Lib:Sub.vi" splits at 3 into "Lib" and "Sub.vi". Empty parts are kept, so "a::b" gives
    // three and a trailing colon adds an empty one.
    for (size_t colon = name.find(':'); colon != std::string::npos; colon = name.find(':', start)) {
        parts.push_back(name.substr(start, colon - start));
        start = colon + 1;
    }
    parts.push_back(name.substr(start));
    return parts;
}

void TSPutGetVIRefReturn(TCPServerPacket& p, uint32_t ref, bool reentrant) {
    p.PutLong(ref);
    p.PutLong(reentrant ? 1 : 0);
}

TSCallBody::~TSCallBody() {
    for (TSCallConnector& c : connectors)
        TSDisposeValueBuffer(c.type, c.data);
}

MgErr TSReadCallReference(TCPPacketInflateHelper& r, uint32_t* ref) {
    return ReadU32(r, ref);
}

MgErr TSReadCallConnectors(TCPPacketInflateHelper& r, int32_t peerVersion, TDR const& fn, ZBContext* context,
                           TSCallBody* out) {
    TDRFunction const f = FunctionOf(fn);
    int32_t const n = f.GetNumElts();
    if (fn.IsEmpty() || n < 0)
        return mgArgErr;
    out->connectors.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        TSCallConnector& c = out->connectors[static_cast<size_t>(i)];
        int32_t size = 0;
        if (ReadInt(r, &size))
            return mgArgErr;
        if (size == 0)
            continue;
        // For an output the size is only a mark that it is wired. No bytes follow, so the offset
        // stays, and a size other than 1 is logged but accepted.
        if (f.GetThrallEntry(static_cast<uint32_t>(i)) & kTSConnOutput) {
            if (size != 1)
                DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
                    << "CallVIRefRequest::InflateFromFlat: dataSize (" << size << ") != 1";
            c.wired = true;
            continue;
        }
        if (size < 0 || size > TSRemaining(r))
            return mgArgErr;
        int32_t tdSize = 0;
        TDR const type = r.ReadTypeDescriptor(0, TSPeerOldForm(peerVersion), &tdSize);
        TDR const expected = f.GetEltTD(static_cast<uint32_t>(i));
        if (type.IsEmpty() || tdSize > size || type.CmpTD(expected, kCmpIgnoreTypedefs) != 0)
            return bogusError;
        if (MgErr const err = TSNewValueBuffer(type, r.Size(), &c.data))
            return err;
        // Set before the datum is read, so that the destructor has the buffer's type if the
        // reading fails.
        c.type = type;
        if (MgErr const err = r.UnFlattenData(type, c.data, tdSize, size - tdSize, context))
            return err;
        c.wired = true;
        // The offset still stands at the descriptor, so one step of size passes both type and
        // datum: with size 14 and tdSize 4, the datum had 10 bytes.
        r.SetOffset(r.Offset() + size);
    }
    // A body with more entries than the VI has connectors.
    return TSRemaining(r) == 0 ? mgNoErr : mgArgErr;
}

// Called once with writing false to store the entry sizes and once with true to put them in front
// of the entries. Both calls need the same arguments, or the stored sizes will not fit.
void TSPutCallReturn(TCPServerParamPacket& p, int32_t peerVersion, TDR const& fn, std::vector<bool> const& wanted,
                     std::vector<void const*> const& data, bool writing) {
    TDRFunction const f = FunctionOf(fn);
    int32_t const n = f.GetNumElts();
    for (int32_t i = 0; i < n; ++i) {
        auto const index = static_cast<uint32_t>(i);
        p.PutLong(static_cast<uint32_t>(writing ? p.GetParamSize(index) : 0));
        uint16_t const flags = f.GetThrallEntry(index);
        // An aliased output takes its datum from another connector. If connector 3 is aliased to
        // 1, the type sent is that of 3, while data[1] is laid out by the type of 1.
        uint32_t from = (flags & kTSConnAliased) ? (flags & kTSConnAliasMask) : index;
        bool const output = (flags & kTSConnOutput) != 0;
        bool const asked = index < wanted.size() && wanted[index];
        // An alias past the connectors or a missing datum sends nothing.
        if (!output || !asked || from >= static_cast<uint32_t>(n) || from >= data.size() || !data[from])
            continue;
        int32_t bytes = p.PutTypeDescriptor(f.GetEltTD(index), TSPeerOldForm(peerVersion));
        bytes += p.PutData(data[from], f.GetEltTD(from));
        bytes += p.Align2();
        if (!writing)
            p.SetParamSize(index, bytes);
    }
}

MgErr TSReadCreateNewVIBody(TCPPacketInflateHelper& r, int32_t peerVersion, TSCreateNewVIBody* out) {
    int32_t n = 0;
    if (ReadU32(r, &out->options) || ReadInt(r, &out->viType) || ReadU32(r, &out->templateRef) || ReadInt(r, &n))
        return mgArgErr;
    if (MgErr const err = ReadPathField(r, n, &out->templatePath))
        return err;
    if (n)
        SkipPad(r);
    if (MgErr const err = ReadText(r, &out->password))
        return err;
    return ReadType(r, peerVersion, &out->type);
}

void TSPutCreateNewVIReturn(TCPServerPacket& p, int32_t peerVersion, uint32_t ref, std::string const& name) {
    p.PutLong(ref);
    if (peerVersion >= 11) {
        // A long string laid out in int32 words.
        std::vector<int32_t> words(2 + name.size() / sizeof(int32_t), 0);
        // One word holds the count and size / 4 + 1 words hold the text: a name of 5 bytes gets 3
        // words, 12 bytes for the 9 needed.
        auto* const s = reinterpret_cast<LStr*>(words.data());
        s->cnt = static_cast<int32_t>(name.size());
        name.copy(reinterpret_cast<char*>(s->str), name.size());
        p.PutLStrPtr(s);
        return;
    }
    // A Pascal string counts to 255, so a name of 300 bytes is cut to its first 255.
    unsigned char text[256] = {static_cast<unsigned char>(name.size() > 255 ? 255 : name.size())};
    name.copy(reinterpret_cast<char*>(text + 1), text[0]);
    p.PutPStr(text);
}

MgErr TSReadGetObjRefBody(TCPPacketInflateHelper& r, int32_t peerVersion, TSGetObjRefBody* out) {
    if (ReadU32(r, &out->viRef) || ReadU32(r, &out->ownerRef))
        return mgArgErr;
    if (MgErr const err = ReadType(r, peerVersion, &out->type))
        return err;
    int32_t n = 0;
    if (ReadInt(r, &out->fourth) || ReadInt(r, &out->seventh))
        return mgArgErr;
    if (MgErr const err = ReadPadded(r, &out->eighth))
        return err;
    // Each string takes its count at least.
    if (ReadInt(r, &n) || n < 0 || n > TSRemaining(r) / 4)
        return mgArgErr;
    // The check above bounds this allocation by the body: 40 bytes left allow at most 10 strings.
    out->sixth.resize(static_cast<size_t>(n));
    for (std::string& s : out->sixth)
        if (MgErr const err = ReadPadded(r, &s))
            return err;
    return ReadText(r, &out->fifth);
}

MgErr TSReadCreateNewVIObjBody(TCPPacketInflateHelper& r, int32_t peerVersion, TSCreateNewVIObjBody* out) {
    if (ReadU32(r, &out->viRef) || ReadU32(r, &out->ownerRef))
        return mgArgErr;
    if (MgErr const err = ReadType(r, peerVersion, &out->type))
        return err;
    int32_t flag = 0;
    if (ReadInt(r, &out->style) || TSRemaining(r) < 4)
        return mgArgErr;
    // ReadPoint's outcome is not tested, so its 4 bytes are checked just above. The offset and
    // bounds below do the same with 4 and 8.
    r.ReadPoint(&out->position, 1);
    if (ReadU32(r, &out->relativeRef) || ReadU32(r, &out->options) || ReadInt(r, &flag))
        return mgArgErr;
    out->hasOffset = flag != 0;
    if (out->hasOffset) {
        if (ReadU32(r, &out->offsetRef) || ReadInt(r, &out->offsetValue) || TSRemaining(r) < 4)
            return mgArgErr;
        r.ReadZBPoint(&out->offset, 1);
    }
    if (ReadInt(r, &flag))
        return mgArgErr;
    out->hasBounds = flag != 0;
    if (out->hasBounds) {
        if (TSRemaining(r) < 8)
            return mgArgErr;
        r.ReadZBBounds(&out->bounds, 1);
    }
    if (peerVersion >= 11) {
        if (ReadInt(r, &flag))
            return mgArgErr;
        out->byName = flag != 0;
        // A name takes the path's place and ends the body here. Older peers send no such flag and
        // go straight to the path length, 0 for none.
        if (out->byName)
            return ReadPadded(r, &out->name);
    }
    int32_t n = 0;
    if (ReadInt(r, &n))
        return mgArgErr;
    return ReadPathField(r, n, &out->path);
}

MgErr TSReadTypeCastBody(TCPPacketInflateHelper& r, int32_t peerVersion, TSTypeCastBody* out) {
    if (ReadU32(r, &out->ref))
        return mgArgErr;
    if (MgErr const err = ReadType(r, peerVersion, &out->type))
        return err;
    // Each type may be empty on its own, and an empty one still takes its zero word, so mode is
    // found either way.
    if (MgErr const err = ReadType(r, peerVersion, &out->secondType))
        return err;
    return ReadInt(r, &out->mode);
}

void TSPutRefReturn(TCPServerPacket& p, uint32_t ref) {
    p.PutLong(ref);
}
