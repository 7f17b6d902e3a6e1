/*
 * Builds a packet by running one sequence of Put calls twice. While m_data is null the calls just
 * advance m_offset; AllocatePacket turns that offset into the block's size and rewinds, and the
 * same calls then copy bytes. Fixed-size fields go through Put, length-prefixed ones through
 * PutCounted and typed data through PutFlat, so the bounds checks sit close to the copying.
 * Descriptor blocks kept while counting form a queue consumed in call order, so both passes must
 * make the same calls in the same order. ReleasePacket ends the work by giving the block away.
 */
#include "server/tcp/message/TCPServerPacket.h"

#include <cstring>
#include <new>

#include "data/core/DataBuiltInTDs.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "data/mutation/TypeMutation.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "panel/formats/TDStandardizeWalk.h"
#include "typedesc/core/saved/TDSavedTypeList.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/TCPServerPacket";

// A pointer block freed with its owner.
struct PtrBlock {
    explicit PtrBlock(UPtr p) : ptr(p) {}
    ~PtrBlock() { DSDisposePtr(ptr); }
    PtrBlock(PtrBlock const&) = delete;
    PtrBlock& operator=(PtrBlock const&) = delete;
    UPtr ptr;
};

// Starts empty because FlattenOneType fills the handle through its address. Setting handle to null
// gives up ownership, which is how a block passes to m_flatForms.
struct HandleBlock {
    HandleBlock() = default;
    ~HandleBlock() { DSDisposeHandle(handle); }
    HandleBlock(HandleBlock const&) = delete;
    HandleBlock& operator=(HandleBlock const&) = delete;
    DSHandle handle = nullptr;
};

}  // namespace

TCPServerPacket::~TCPServerPacket() {
    if (m_data)
        DSDisposePtr(m_data);
    DropFlatForms();
}

// The two forms come from different allocators, so oldForm decides whether a block goes back as a
// pointer or as a handle.
void TCPServerPacket::DropFlatForms() {
    for (FlatForm& f : m_flatForms) {
        if (f.oldForm)
            DSDisposePtr(static_cast<UPtr>(f.block));
        else
            DSDisposeHandle(static_cast<DSHandle>(f.block));
    }
    m_flatForms.clear();
    m_flatFormsUsed = 0;
}

// Looks at the front of the queue alone. On a mismatch the index stays put, so the caller flattens
// afresh and the entry still waits for its own call. The block returned remains owned by
// m_flatForms and must not be freed by the caller.
void* TCPServerPacket::KeptFlatForm(TDR const& td, int32_t oldForm) {
    if (!m_data || m_flatFormsUsed >= m_flatForms.size())
        return nullptr;
    FlatForm const& f = m_flatForms[m_flatFormsUsed];
    // Both flags are reduced to zero or nonzero, so oldForm 1 and oldForm 2 count as the same
    // form.
    if (!(f.td == td) || (f.oldForm != 0) != (oldForm != 0))
        return nullptr;
    ++m_flatFormsUsed;
    return f.block;
}

// Ownership moves only on true. In the writing pass the answer is false, which leaves a freshly
// made block to the caller's guard.
bool TCPServerPacket::KeepFlatForm(TDR const& td, int32_t oldForm, void* block) {
    if (m_data)
        return false;
    try {
        m_flatForms.push_back({td, oldForm, block});
    } catch (std::bad_alloc const&) {
        return false;  // the writing pass flattens it again
    }
    return true;
}

bool TCPServerPacket::Fits(int32_t n) const {
    // Subtracts rather than adding n to the offset, so a huge n cannot overflow. With size 10 and
    // offset 8, n = 2 fits and n = 3 does not.
    return n >= 0 && m_offset <= m_size && n <= m_size - m_offset;
}

// The counting pass advances without a bound, since the size is not known yet. When writing, the
// check comes before the copy and the move.
int32_t TCPServerPacket::Put(unsigned char const* bytes, int32_t n) {
    if (m_data) {
        if (!Fits(n))
            return -1;
        if (bytes && n)
            std::memcpy(m_data + m_offset, bytes, static_cast<size_t>(n));
    }
    m_offset += n;
    return n;
}

// Goes through a local array, so the field may land on an unaligned offset.
int32_t TCPServerPacket::PutLong(uint32_t v) {
    unsigned char bytes[4];
    SetALong(bytes, static_cast<int32_t>(v));
    return Put(bytes, 4);
}

int32_t TCPServerPacket::PutWord(uint16_t v) {
    unsigned char bytes[2];
    SetAWord(bytes, v);
    return Put(bytes, 2);
}

namespace {

// The sum of two parts' results; -1 when either failed.
int32_t Sum(int32_t a, int32_t b) {
    // Adding blindly would hide a failure: -1 + 2 gives 1, which looks like a byte count.
    return a < 0 || b < 0 ? -1 : a + b;
}

}  // namespace

// The parts in field order (never as arguments of one call, whose order
// of evaluation is unspecified).
int32_t TCPServerPacket::PutPoint(Point const* p) {
    int32_t const first = PutWord(static_cast<uint16_t>(p->v));
    return Sum(first, PutWord(static_cast<uint16_t>(p->h)));
}

int32_t TCPServerPacket::PutZBPoint(ZBPoint const* p) {
    int32_t const first = PutWord(static_cast<uint16_t>(p->x));
    return Sum(first, PutWord(static_cast<uint16_t>(p->y)));
}

int32_t TCPServerPacket::PutZBBounds(ZBBounds const* b) {
    int32_t const first = PutLong(static_cast<uint32_t>(b->width));
    return Sum(first, PutLong(static_cast<uint32_t>(b->height)));
}

int32_t TCPServerPacket::PutPStr(unsigned char const* p) {
    // The first byte is the length, so a string of 5 characters takes 6 bytes and an empty one
    // still takes 1.
    return p ? Put(p, p[0] + 1) : 0;
}

int32_t TCPServerPacket::PutLStrHandle(LStr const* const* h) {
    // A null handle and a handle holding a null pointer both end as the zero count of PutLStrPtr.
    return PutLStrPtr(h ? *h : nullptr);
}

int32_t TCPServerPacket::PutCounted(unsigned char const* bytes, int32_t n) {
    // Tests the count and the bytes together, so a count is not written without its data. With 10
    // bytes left, n = 6 fits and n = 7 answers -1. Fits(4) runs first, which keeps the subtraction
    // from going below zero.
    if (m_data && (!Fits(4) || n > m_size - m_offset - 4))
        return -1;
    PutLong(static_cast<uint32_t>(n));
    Put(bytes, n);
    return n + 4;
}

int32_t TCPServerPacket::PutLStrPtr(LStr const* p) {
    // Null, empty and negative-count strings all become the same four zero bytes, so a reader
    // cannot tell them apart.
    return !p || p->cnt <= 0 ? PutLong(0) : PutCounted(p->str, p->cnt);
}

int32_t TCPServerPacket::PutFlat(TDR const& td, void const* data, int32_t flags, char const* what) {
    // Measured again in both passes; a negative size leaves the offset where it was.
    int32_t const size = FlatSizeTDR(td, data, flags);
    if (size < 0)
        return -1;
    if (!m_data) {
        m_offset += size;
        return size;
    }
    if (!Fits(size))
        return -1;
    MgErr err = mgNoErr;
    unsigned char* const end =
        FlattenDataTDR(m_data + m_offset, static_cast<uint32_t>(m_size - m_offset), td, data, flags, &err);
    auto const count = static_cast<int32_t>(end - (m_data + m_offset));
    if (count != size)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "TCPServerPacket::" << what << ": FlattenData (" << count << ") != FlatSize (" << size << ")";
    // Moves by the measured size even when the flattener's count differs, so the writing pass
    // stays in step with the counting pass.
    m_offset += size;
    return size;
}

int32_t TCPServerPacket::PutPath(Path_t** path) {
    // The flattener takes the address of the datum, and for a path the datum is the handle itself,
    // hence &path.
    return PutFlat(DataBuiltInTD(kBuiltInPath), &path, 0, "PutPath");
}

int32_t TCPServerPacket::Align2() {
    // Offset 7 gets one byte and becomes 8; offset 8 gets none. The answer is the padding added,
    // not the new offset.
    if (!(m_offset & 1))
        return 0;
    unsigned char const zero = 0;
    return Put(&zero, 1);
}

int32_t TCPServerPacket::PutTypeDescriptor(TDR const& td, int32_t oldForm) {
    return oldForm ? PutTypeDescriptorAsTDP(td) : PutTypeDescriptorAsFlatTDR(td);
}

// The zero has the width of the size field that opens a real descriptor, 16 bits in the old form
// and 32 in the new, so a reader that takes the size first finds 0.
void TCPServerPacket::PutTypeOrNone(TDR const& td, int32_t oldForm) {
    if (!td.IsEmpty())
        PutTypeDescriptor(td, oldForm);
    else if (oldForm)
        PutWord(0);
    else
        PutLong(0);
}

int32_t TCPServerPacket::PutTypeDescriptorAsTDP(TDR const& td) {
    auto const kept = static_cast<UPtr>(KeptFlatForm(td, 1));
    PtrBlock made(nullptr);
    if (!kept) {
        // The inner block ends the version scope as soon as the descriptor is made.
        PreviousVersionScope const scope(static_cast<int32_t>(kTCPOldTDConvVersion));
        made.ptr = td.NewFlatTD(kTCPOldTDVersion);
    }
    UPtr const flat = kept ? kept : made.ptr;
    if (!flat)
        return 0;
    // The descriptor starts with its own size. The cast through uint16_t keeps large sizes
    // positive: 0x8004 is 32772, not -32764.
    auto const size = static_cast<int32_t>(static_cast<uint16_t>(GetAWord(flat)));
    if (!m_data) {
        // Once the list owns the block, the guard must let go of it or it would be freed twice. If
        // it was not kept, the guard frees it and the size is counted all the same.
        if (KeepFlatForm(td, 1, made.ptr))
            made.ptr = nullptr;
        m_offset += size;
        return size;
    }
    if (!Fits(size))
        return -1;
    unsigned char* const at = m_data + m_offset;
    std::memcpy(at, flat, static_cast<size_t>(size));
    // Converts the packet's copy in place, leaving the flat block as it was made.
    TDStandardize(at, static_cast<uint32_t>(size), kTDToStandard);
    m_offset += size;
    return size;
}

int32_t TCPServerPacket::PutTypeDescriptorAsFlatTDR(TDR const& td) {
    if (auto const kept = static_cast<DSHandle>(KeptFlatForm(td, 0)))
        return PutCounted(*kept, DSGetHandleSize(kept));
    HandleBlock form;
    // A failed flattening answers 0 and adds nothing to the packet, not even a count.
    if (FlattenOneType(td, kTCPTypeListVersion, &form.handle, &kBigEndianizer) != mgNoErr || !form.handle)
        return 0;
    int32_t const n = PutCounted(*form.handle, DSGetHandleSize(form.handle));
    // Must come after PutCounted, which still reads through form.handle.
    if (KeepFlatForm(td, 0, form.handle))
        form.handle = nullptr;
    return n;
}

int32_t TCPServerPacket::PutData(void const* data, TDR const& td) {
    return PutFlat(td, data, kTCPDataFlattenFlags, "PutData");
}

MgErr TCPServerPacket::AllocatePacket() {
    if (m_data)
        DSDisposePtr(m_data);
    m_data = nullptr;
    // The offset reached by counting becomes the size: a count of 37 gives a 37-byte block, and
    // writing restarts at 0.
    m_size = m_offset;
    // A block of at least one byte, so that an empty packet writes too.
    m_data = DSNewPClr(static_cast<uint32_t>(m_size > 0 ? m_size : 1));
    if (!m_data) {
        m_size = 0;
        return mFullErr;
    }
    m_offset = 0;
    // Rewinds the queue without emptying it, so the writing pass takes the kept descriptors from
    // the first on.
    m_flatFormsUsed = 0;
    return mgNoErr;
}

int32_t TCPServerPacket::GetSize() {
    return m_size;
}

// A size mismatch is logged and the block is handed over regardless. m_size is left alone, so
// GetSize still gives the length afterwards.
unsigned char* TCPServerPacket::ReleasePacket() {
    if (m_offset != m_size)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "TCPServerPacket::ReleasePacket: offset (" << m_offset << ") != size (" << m_size << ")";
    unsigned char* const data = m_data;
    m_data = nullptr;
    DropFlatForms();
    return data;
}

TCPServerParamPacket::~TCPServerParamPacket() {
    if (m_paramSizes)
        DSDisposePtr(reinterpret_cast<UPtr>(m_paramSizes));
}

// The old sizes go first, so after a failure the packet has no parameters rather than the previous
// ones.
MgErr TCPServerParamPacket::SetNParams(uint32_t n) {
    if (m_paramSizes)
        DSDisposePtr(reinterpret_cast<UPtr>(m_paramSizes));
    m_paramSizes = nullptr;
    m_nParams = 0;
    // Keeps the byte count within 32 bits: 0x40000000 entries would need 2^32 bytes, which the
    // cast would cut to 0.
    if (n > UINT32_MAX / sizeof(int32_t))
        return mFullErr;
    m_paramSizes = reinterpret_cast<int32_t*>(DSNewPClr(static_cast<uint32_t>(n * sizeof(int32_t))));
    if (!m_paramSizes)
        return mFullErr;
    m_nParams = n;
    return mgNoErr;
}

// An index out of range is ignored. GetParamSize answers 0 for one, the same as for an entry that
// was not set.
void TCPServerParamPacket::SetParamSize(uint32_t i, int32_t n) {
    if (m_paramSizes && i < m_nParams)
        m_paramSizes[i] = n;
}

int32_t TCPServerParamPacket::GetParamSize(uint32_t i) {
    return m_paramSizes && i < m_nParams ? m_paramSizes[i] : 0;
}
