/*
 * Reads typed values out of resources and changes the file behind them, through one bound object,
 * m_object. Raw lookups go through Fetch, which lends the bytes, or TakeHandle, which gives the
 * data handle away; decoding that works on raw bytes runs inside WithBytes. Lifetime hangs on
 * m_owns, set by Open, and on m_refnum, which is registered on demand and ended before an owned
 * object is disposed of. RFReadWrite adds edits over the same state and relies on m_object then
 * being a ResFile.
 */
#include "manager/resfile/RFReadWrite.h"

#include <algorithm>
#include <cstring>

#include "manager/memory/InputBuf.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/NullResFile.h"
#include "manager/resfile/ResHandleCache.h"
#include "manager/resfile/RsrcFormat.h"
#include "manager/resfile/RsrcLookup.h"
#include "manager/resfile/ZBResFile.h"

static const char _rcsid_[] = "";

using rsrc::S32;
using rsrc::U32;

namespace {

constexpr char kSource[] = "manager/RFReadWrite";
constexpr uint32_t kPathMagic = 0x50544830;  // "PTH0"

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8. In 64 bits a length of 0xFFFFFFFF
// becomes 0x100000000 instead of wrapping to 0.
uint64_t Padded(uint64_t n) {
    return (n + 3) & ~uint64_t(3);
}

// Reads one "PTH0" record from the bytes; a partly built path is destroyed.
MgErr ReadPath(uint8_t const* data, uint64_t size, Path_t*** out) {
    MemInputBuf in(data, uint32_t(size));
    const MgErr err = ReadFlatPath(&in, out, &kBigEndianizer);
    if (err)
        FDestroyPath(out);
    return err;
}

// Offset of the index-th path record of a "PTH#" list, checked to lie in it, or -1.
int64_t PathRecord(uint8_t const* data, uint64_t size, int32_t index) {
    uint64_t at = 4;
    // Lengths vary, so the earlier records have to be walked: after a first length of 5, the walk
    // goes from 4 to 4 + 8 + 8 = 20. Each pass moves on by at least 8, so a damaged list ends at
    // the size check. An index below 1 would never match; GetIndPath refuses it first through
    // HoldsIndex.
    for (int32_t k = 1;; ++k) {
        if (at + 8 > size || U32(data + at) != kPathMagic) {
            DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "This doesn't contain a path resource";
            return -1;
        }
        const uint64_t length = U32(data + at + 4);
        // The unpadded length is what must fit, so the last record may lack its padding.
        if (k == index)
            return at + 8 + length <= size ? int64_t(at) : -1;
        at += 8 + Padded(length);
    }
}

// Under the lock, hands the bytes of resource (type, id) to f.
template <typename F>
MgErr WithBytes(RFReader& reader, uint32_t type, int32_t id, F f) {
    // One lock spans the lookup and f, so the borrowed bytes stay put while they are decoded. Get
    // enters RsrcLocked again, so the lock has to nest.
    return RsrcLocked([&]() -> MgErr {
        void const* data = nullptr;
        int32_t size = 0;
        if (MgErr err = reader.Get(type, id, &data, &size))
            return err;
        return f(static_cast<uint8_t const*>(data), uint64_t(std::max(size, 0)));
    });
}

// Whether a list whose count is its first four bytes holds the index-th (from 1) element.
bool HoldsIndex(uint8_t const* data, uint64_t end, int32_t index) {
    // The size test guards the read of the count. A negative count holds nothing, as index is at
    // least 1.
    return end >= 4 && index >= 1 && index <= S32(data);
}

}  // namespace

RFReader::RFReader() = default;

RFReader::RFReader(ResChain* object) : m_object(object) {}

RFReader::RFReader(int32_t refnum) {
    RsrcLock lock;
    m_object = &AnyOf(RsrcRefnumFromCookie(MagicCookie_t(refnum)));
}

RFReader::~RFReader() {
    // A borrowed object is left open and only its refnum ends. After Close, m_refnum is already
    // null and the second Unregister does nothing.
    if (m_owns)
        Close();
    Unregister();
}

void RFReader::Unregister() {
    if (!m_refnum)
        return;
    RsrcLock lock;
    if (gMap)
        gMap->Unregister(m_refnum);
    gResHandleCache.Empty();
    m_refnum = nullptr;
}

MgErr RFReader::Open(Path_t** path, uint32_t permission, uint32_t* type, uint32_t* creator) {
    // An owned file is closed before the new one is opened, so a failed open then leaves the
    // reader unbound. A borrowed object stays bound until the open succeeds.
    if (m_owns)
        Close();
    ResFile* file = nullptr;
    const MgErr err = ResFileFactory::ROpenFile(path, int32_t(permission), &file, type, creator);
    if (err)
        return err;
    // MapToObsoleteRsrcFile reuses a non-null m_refnum, so one left from a borrowed object would
    // go on naming that object.
    Unregister();
    m_object = file;
    m_owns = 1;
    return mgNoErr;
}

MgErr RFReader::Close() {
    if (!m_object)
        return fnfErr;
    RsrcLock lock;
    // The error is kept for the end: the reader unbinds even when closing fails, so a second Close
    // gives fnfErr.
    const MgErr err = m_object->RCloseFile();
    // A refnum must not outlive the object; an object the reader did not open stays its owner's.
    Unregister();
    if (m_owns)
        DisposeResObject(m_object);
    m_object = nullptr;
    m_owns = 0;
    return err;
}

template <typename Ask>
MgErr RFReader::Fetch(Ask ask, void const** data, int32_t* size) {
    if (data)
        *data = nullptr;
    if (size)
        *size = 0;
    if (!m_object)
        return rNotFound;
    return RsrcLocked([&]() -> MgErr {
        Resource* r = nullptr;
        if (MgErr err = ask(&r))
            return err;
        if (data)
            *data = r->GetData();
        if (size)
            *size = r->GetSize();
        return mgNoErr;
    });
}

template <typename Ask>
MgErr RFReader::TakeHandle(Ask ask, UHandle* h) {
    if (!h)
        return mgArgErr;
    *h = nullptr;
    if (!m_object)
        return rNotFound;
    return RsrcLocked([&]() -> MgErr {
        Resource* r = nullptr;
        UHandle data = nullptr;
        if (MgErr err = SharedHandleOf(ask, &r, &data))
            return err;
        // A changed resource is refused here, leaving *h null and the resource in its file. On
        // success the object belongs to this method as well, hence the delete; only the data
        // handle is passed on.
        if (MgErr err = r->DetachResource())
            return err;
        delete r;
        *h = data;
        return mgNoErr;
    });
}

MgErr RFReader::Get(uint32_t type, int32_t id, void const** data, int32_t* size) {
    return Fetch([&](Resource** r) { return m_object->RGet(type, id, r); }, data, size);
}

MgErr RFReader::GetHandle(uint32_t type, int32_t id, UHandle* h) {
    return TakeHandle([&](Resource** r) { return m_object->RGet(type, id, r); }, h);
}

MgErr RFReader::GetNamed(uint32_t type, ConstPStr name, void const** data, int32_t* size) {
    return Fetch([&](Resource** r) { return m_object->RGetNamed(type, name, r); }, data, size);
}

MgErr RFReader::GetNamedHandle(uint32_t type, ConstPStr name, UHandle* h) {
    return TakeHandle([&](Resource** r) { return m_object->RGetNamed(type, name, r); }, h);
}

ResChain* RFReader::GetFile() {
    if (!m_object) {
        DebugStream(kSource, __LINE__, _rcsid_, kDAbort) << "Uninitialized RFReader";
        return &gNULLResFile;
    }
    return m_object;
}

MgErr RFReader::GetString(int32_t id, PStr out) {
    if (!out)
        return mgArgErr;
    out[0] = 0;
    return WithBytes(*this, kRsrcTypeSTR, id, [&](uint8_t const* data, uint64_t end) -> MgErr {
        // The text's length follows the resource's size, not its length byte.
        const int32_t n = std::min(int32_t(end) - 1, 255);
        // A resource of 6 bytes gives 5 characters, and one of 300 gives 255, the most a length
        // byte can state. Size 0 gives -1, so out stays empty.
        if (n > 0) {
            std::memcpy(out + 1, data + 1, size_t(n));
            out[0] = uint8_t(n);
        }
        return mgNoErr;
    });
}

MgErr RFReader::GetStringHandle(int32_t id, UHandle* h) {
    return GetHandle(kRsrcTypeSTR, id, h);
}

MgErr RFReader::GetIndString(PStr out, int32_t id, int32_t index) {
    if (!out)
        return mgArgErr;
    out[0] = 0;
    if (!m_object)
        return rNotFound;
    return RsrcLocked([&]() -> MgErr {
        ConstPStr s = nullptr;
        if (MgErr err = m_object->RGetIndStringPtr(&s, id, index, kRsrcTypeSTRs))
            return err;
        // The string lies inside the loaded list resource, so it is copied before the lock is let
        // go.
        PStrCpy(out, s);
        return mgNoErr;
    });
}

MgErr RFReader::GetIndLString(LStrHandle* out, int32_t id, int32_t index, uint32_t type) {
    if (!out)
        return mgArgErr;
    *out = nullptr;
    return WithBytes(*this, type, id, [&](uint8_t const* data, uint64_t end) -> MgErr {
        if (!HoldsIndex(data, end, index))
            return rNotFound;
        uint64_t at = 4;
        // With a first length of 5, the second entry starts at 4 + 4 + 8 = 16. A walk that passes
        // the end stops here and is refused by the next test.
        for (int32_t k = 1; k < index && at + 4 <= end; ++k)
            at += 4 + Padded(U32(data + at));
        if (at + 4 > end || at + 4 + U32(data + at) > end)
            return rNotFound;
        // The entry ends within a size that was itself an int32, so its length can't be negative
        // here.
        const int32_t length = S32(data + at);
        LStrHandle s = reinterpret_cast<LStrHandle>(DSNewHandle(uint32_t(sizeof(int32_t)) + uint32_t(length)));
        if (!s)
            return mFullErr;
        (*s)->cnt = length;
        std::memcpy((*s)->str, data + at + 4, size_t(length));
        *out = s;
        return mgNoErr;
    });
}

MgErr RFReader::GetPath(uint32_t type, int32_t id, Path_t*** out) {
    if (!out)
        return mgArgErr;
    *out = nullptr;
    return WithBytes(*this, type, id,
                     [&](uint8_t const* data, uint64_t end) -> MgErr { return ReadPath(data, end, out); });
}

MgErr RFReader::GetIndPath(Path_t*** out, int32_t id, int32_t index) {
    if (!out)
        return mgArgErr;
    *out = nullptr;
    return WithBytes(*this, kRsrcTypePTHs, id, [&](uint8_t const* data, uint64_t end) -> MgErr {
        if (!HoldsIndex(data, end, index))
            return rNotFound;
        const int64_t at = PathRecord(data, end, index);
        if (at < 0)
            return rNotFound;
        // Passes the 8-byte head and the length without padding, so that reading can't run into
        // the next record.
        return ReadPath(data + at, 8 + uint64_t(U32(data + at + 4)), out);
    });
}

RsrcFile_t* RFReader::MapToObsoleteRsrcFile() {
    RsrcLock lock;
    // Registered once, then reused. ResFileMap::LookupFile does not accept this kind of refnum;
    // the one RFReadWrite registers it does.
    if (!m_refnum && m_object && gMap)
        m_refnum = gMap->RegisterLookup(m_object);
    return m_refnum;
}

RFReadWrite::RFReadWrite(ResFile* file) : RFReader(file) {}

RFReadWrite::RFReadWrite(int32_t refnum) {
    RsrcLock lock;
    // FileOf is used here, not AnyOf, because GetFile casts m_object down to ResFile without a
    // check.
    m_object = &FileOf(RsrcRefnumFromCookie(MagicCookie_t(refnum)));
}

MgErr RFReadWrite::Create(Path_t** path, int32_t replace, uint32_t creator, uint32_t type, int32_t permissions) {
    return ResFileFactory::RCreateFile(path, replace, creator, type, permissions);
}

ResFile* RFReadWrite::GetFile() {
    if (!m_object) {
        DebugStream(kSource, __LINE__, _rcsid_, kDAbort) << "Uninitialized RFReadWrite";
        return &gNULLResFile;
    }
    // A writer is only ever bound to a file.
    return static_cast<ResFile*>(m_object);
}

MgErr RFReadWrite::AddPtr(void const* data, int32_t size, uint32_t type, int32_t id, ConstPStr name) {
    return GetFile()->RAddPtr(static_cast<unsigned char const*>(data), size, type, id, name);
}

MgErr RFReadWrite::AddFromHandle(UHandle h, int32_t take, uint32_t type, int32_t id, ConstPStr name) {
    if (!h) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "Do not pass NULL to RFReadWrite::AddFromHandle";
        return bogusError;
    }
    if (!m_object)
        return rNotFound;
    if (take)
        return GetFile()->RAdd(h, type, id, name);
    return RsrcLocked([&]() -> MgErr { return GetFile()->RAddPtr(*h, DSGetHandleSize(h), type, id, name); });
}

MgErr RFReadWrite::ReplaceFromHandle(UHandle h, int32_t take, uint32_t type, int32_t id, ConstPStr name) {
    if (!m_object)
        return rNotFound;
    // Remove succeeds for an absent resource, so this can also add a new one.
    if (MgErr err = Remove(type, id))
        return err;
    return AddFromHandle(h, take, type, id, name);
}

MgErr RFReadWrite::Remove(uint32_t type, int32_t id) {
    // The resource is only lent by RGet, so finding and removing it share one lock.
    return RsrcLocked([&]() -> MgErr {
        ResFile* file = GetFile();
        Resource* r = nullptr;
        const MgErr err = file->RGet(type, id, &r);
        if (err == rNotFound)
            return mgNoErr;
        return err ? err : file->RRemove(r);
    });
}

MgErr RFReadWrite::Update() {
    return GetFile()->RUpdateFile();
}

RsrcFile_t* RFReadWrite::MapToObsoleteRsrcFile() {
    RsrcLock lock;
    if (!m_refnum && m_object && gMap)
        m_refnum = gMap->RegisterFile(GetFile());
    return m_refnum;
}
