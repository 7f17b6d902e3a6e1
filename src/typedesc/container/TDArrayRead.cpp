// Reading array data from flattened data: the sizes first, checked against
// the bytes the input still holds before anything is allocated, then the
// elements into a block sized for them or into a preallocated bounded or
// fixed block whose shape may differ from the stream's.
#include <algorithm>
#include <new>
#include <vector>

#include "manager/format/BinDataReader.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/container/TDArrayData.h"
#include "typedesc/container/TDArrayLayout.h"
#include "typedesc/core/flat/TDDataBlock.h"
#include "typedesc/core/descriptor/TDDataReader.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDArray";
constexpr MgErr kShortData = 74;
// The reader option that reads every array as variable-size.
constexpr uint32_t kReadAllVariable = 0x80;
// Streams up to this version hold Boolean arrays packed 16 to a word.
constexpr uint32_t kLastPackedBooleanVersion = 0x04502003;
// The zero bytes the least stream size of an element is measured on.
constexpr uint32_t kProbeBytes = 1 << 16;
uint8_t const kProbeZeros[kProbeBytes] = {};

uint32_t BytesLeft(BinDataReader* r) {
    InputBuf* const b = r->GetBuffer();
    if (!b)
        return 0;
    int64_t const left = static_cast<int64_t>(b->GetSize()) - b->GetBytesRead();
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

uint32_t Position(BinDataReader* r) {
    return r && r->GetBuffer() ? r->GetBuffer()->GetBytesRead() : 0;
}

// The least bytes one element takes in a stream of the reader's version
// and options: those it consumes reading an element from zero bytes into
// nothing, up to the first failure. The zero bytes are at most one more
// than the input holds. An element that takes room in the block counts at
// least one byte, so that no count of them is allocated from nothing.
uint64_t LeastFlatSize(TDImp const* elt, BinDataReader* r, int32_t datumSize) {
    auto const size = static_cast<uint32_t>(std::min<uint64_t>(kProbeBytes, static_cast<uint64_t>(BytesLeft(r)) + 1));
    MemInputBuf buffer(kProbeZeros, size);
    TDDataReader probe(&buffer, ReaderDataVersion(r), nullptr, ReaderDataFlags(r), r->GetEndianizer());
    int32_t err = 0;
    elt->ReadData(&probe, nullptr, 1, &err);
    uint64_t const least = buffer.GetBytesRead();
    return datumSize > 0 || elt->DataShape(1) ? std::max<uint64_t>(least, 1) : least;
}

// Where the elements of a region come from: the reader, one element at a
// time, or Booleans unpacked before.
class EltSource {
public:
    EltSource(BinDataReader* r, TDImp const* elt, uint8_t const* unpacked)
        : m_reader(r), m_elt(elt), m_unpacked(unpacked) {}

    // The next element into at, or into nothing for a null at.
    void Read(uint8_t* at, int32_t* err) {
        if (m_unpacked) {
            if (at)
                *at = m_unpacked[m_next];
            ++m_next;
        } else {
            m_elt->ReadData(m_reader, at, 1, err);
        }
    }
    // Default data at at; nothing for a null at.
    void Reset(uint8_t* at, int32_t* err) const {
        if (at)
            *err = m_elt->ResetToDefaultData(at);
    }

private:
    BinDataReader* m_reader;
    TDImp const* m_elt;
    uint8_t const* m_unpacked;
    size_t m_next = 0;
};

struct SizeStride {
    int32_t size;
    int32_t stride;
};

// Reads the stream's elements of sizes s into the region of a (null: into
// nothing) laid out by pairs, k dimensions deep; without stream the region
// is reset to default data.
void ReadRegion(EltSource& source, bool stream, uint8_t* a, int32_t k, int32_t const* s, SizeStride const* pairs,
                int32_t* err) {
    if (k == 0) {
        if (stream)
            source.Read(a, err);
        else
            source.Reset(a, err);
        return;
    }
    // Without a place for them (no block, or a block without elements here)
    // the stream's elements are read by the stream's own sizes, so that the
    // block's sizes multiply no walk.
    if (!a || std::any_of(pairs, pairs + k, [](SizeStride const& p) { return p.size == 0; })) {
        int32_t const n = stream ? NArrayElts(k, s) : 0;
        for (int32_t i = 0; i < n && !*err; ++i)
            source.Read(nullptr, err);
        return;
    }
    int32_t const size = pairs[0].size;
    for (int32_t i = 0; i < size && !*err; ++i) {
        ReadRegion(source, stream && i < s[0], a, k - 1, s + 1, pairs + 1, err);
        a += pairs[0].stride;
    }
    // The stream's rows past the block's are read into nothing by their
    // element count, so that rows without elements cost no walk.
    if (!stream || s[0] <= size)
        return;
    int64_t const rest = int64_t{s[0] - size} * NArrayElts(k - 1, s + 1);
    for (int64_t i = 0; i < rest && !*err; ++i)
        source.Read(nullptr, err);
}

// Reads the packed Booleans of c elements, rows of last, into out (one byte
// each) or into nothing.
void ReadPackedBooleans(BinDataReader* r, uint8_t* out, int32_t c, int32_t last, int32_t words) {
    if (!out) {
        r->ReadBytes(nullptr, 2 * static_cast<uint32_t>(words));
        return;
    }
    uint16_t word = 0;
    uint16_t mask = 1;
    int32_t column = 0;
    for (int32_t i = 0; i < c; ++i) {
        if (column == last) {
            mask = 1;
            column = 0;
        }
        if (mask == 1) {
            word = r->ReadU16();
            mask = 0x8000;
        } else {
            mask >>= 1;
        }
        out[i] = (word & mask) ? 1 : 0;
        ++column;
    }
}

void ReportNoBlock() {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "";
}

class ArrayDatumReader {
public:
    ArrayDatumReader(TDArrayImp const& t, BinDataReader* r) : m_t(t), m_l(t), m_r(r) {
        uint32_t const version = ReaderDataVersion(r);
        m_packed = m_l.elt && m_l.elt->IsBool() && version != 0 && version <= kLastPackedBooleanVersion;
        m_variable = (ReaderDataFlags(r) & kReadAllVariable) || m_l.declared == kVariableDim;
    }

    MgErr Read(DSHandle* hv, int32_t* err);

private:
    // Whether the input can hold c elements: every count is held against
    // the bytes left before anything is allocated.
    bool Plausible(int32_t c, std::vector<int32_t> const& sizes);
    // Fits the block's sizes to the stream's; true when they differ.
    bool FitBlock(DSHandle block, std::vector<int32_t> const& sizes) const;
    void ReadIntoRegion(DSHandle block, std::vector<int32_t> const& sizes, int32_t c, int32_t* err) const;
    void ReadElts(uint8_t* p, std::vector<int32_t> const& sizes, int32_t c, int32_t* err) const;
    int32_t PackedWords(std::vector<int32_t> const& sizes) const {
        return NPackedBoolArrayWords(m_l.n, sizes.data());
    }

    TDArrayImp const& m_t;
    TDArrayLayout const m_l;
    BinDataReader* m_r;
    bool m_packed = false;
    bool m_variable = false;
    // The least stream bytes of one element, measured once per reader.
    uint64_t m_least = 0;
    bool m_measured = false;
};

bool ArrayDatumReader::Plausible(int32_t c, std::vector<int32_t> const& sizes) {
    if (c == 0)
        return true;
    if (m_packed) {
        int32_t const words = PackedWords(sizes);
        return words >= 0 && 2 * static_cast<uint64_t>(words) <= BytesLeft(m_r);
    }
    if (!m_measured) {
        m_least = LeastFlatSize(m_l.elt, m_r, m_l.e);
        m_measured = true;
    }
    return static_cast<uint64_t>(c) * m_least <= BytesLeft(m_r);
}

bool ArrayDatumReader::FitBlock(DSHandle block, std::vector<int32_t> const& sizes) const {
    bool changed = false;
    for (int32_t i = 0; i < m_l.n; ++i) {
        int32_t const declared = m_t.GetDimSize(static_cast<uint32_t>(i));
        int32_t const bound = declared & INT32_MAX;
        if (declared < kVariableDim) {
            if (BlockSize(block, i) != bound)
                DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "fixed size array prealloc'd wrong?";
        } else {
            SetBlockSize(block, i, std::min(sizes[i], bound));
        }
        changed |= BlockSize(block, i) != sizes[i];
    }
    return changed;
}

void ArrayDatumReader::ReadElts(uint8_t* p, std::vector<int32_t> const& sizes, int32_t c, int32_t* err) const {
    if (m_packed) {
        ReadPackedBooleans(m_r, p, c, m_l.n > 0 ? sizes[m_l.n - 1] : c, PackedWords(sizes));
        return;
    }
    if (c == 0)
        return;
    if (m_l.e == 0) {
        // An element that holds nothing has its stream form by its type
        // alone: when one takes no bytes, none does, whatever the count.
        uint32_t const before = Position(m_r);
        m_l.elt->ReadData(m_r, p, 1, err);
        if (*err || Position(m_r) == before)
            return;
        --c;
    }
    m_l.elt->ReadData(m_r, p, c, err);
}

void ArrayDatumReader::ReadIntoRegion(DSHandle block, std::vector<int32_t> const& sizes, int32_t c,
                                      int32_t* err) const {
    if (m_l.e == 0) {
        ReadElts(*block + m_l.h, sizes, c, err);  // no region to place them in
        return;
    }
    std::vector<SizeStride> pairs(static_cast<size_t>(m_l.n));
    int64_t stride = m_l.e;
    for (int32_t i = m_l.n - 1; i >= 0; --i) {
        // A block whose dimensions give no 32-bit stride holds no region.
        if (stride > INT32_MAX || stride < INT32_MIN) {
            *err = kImplausibleDataSize;
            return;
        }
        pairs[static_cast<size_t>(i)] = {BlockSize(block, i), static_cast<int32_t>(stride)};
        stride *= BlockSize(block, i);
    }
    // Packed Booleans are unpacked first; the plausibility check has
    // bounded their count by the bytes the input holds.
    std::vector<uint8_t> unpacked;
    if (m_packed) {
        unpacked.resize(static_cast<size_t>(c));
        ReadElts(unpacked.data(), sizes, c, err);
    }
    EltSource source(m_r, m_l.elt, m_packed ? unpacked.data() : nullptr);
    ReadRegion(source, true, *block + m_l.h, m_l.n, sizes.data(), pairs.data(), err);
}

MgErr ArrayDatumReader::Read(DSHandle* hv, int32_t* err) {
    if (!m_l.elt)
        return *err = mgArgErr;
    std::vector<int32_t> sizes(static_cast<size_t>(m_l.n));
    for (int32_t& size : sizes)
        size = m_r->ReadI32();
    if (MgErr const e = m_r->GetError())
        return *err = e;
    int32_t const c = NArrayElts(m_l.n, sizes.data());
    if (c < 0 || !Plausible(c, sizes))
        return *err = kImplausibleDataSize;
    if (hv && !m_variable) {
        if (!m_l.HoldsCapacity(*hv))
            return *err = kShortData;
        if (*hv && FitBlock(*hv, sizes)) {
            ReadIntoRegion(*hv, sizes, c, err);
            return *err;
        }
    }
    if (hv) {
        bool const shaped = c == 0 && m_l.n > 1 &&
                            std::any_of(sizes.begin(), sizes.end(), [](int32_t s) { return s != 0; });
        if (m_variable && SetArraySizeFromTDPtr(&m_t, m_l.n, hv, shaped ? -1 : c))
            return *err = kShortData;
        if (*hv)
            MoveBlock(sizes.data(), **hv, 4 * static_cast<uint32_t>(m_l.n));
        else if (c != 0)
            ReportNoBlock();
    }
    ReadElts(hv && *hv ? **hv + m_l.h : nullptr, sizes, c, err);
    return *err;
}

}  // namespace

int32_t TDArrayImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    int32_t own = 0;
    if (!err)
        err = &own;
    if (*err || !reader || !reader->GetBuffer())
        return 0;
    uint32_t const before = Position(reader);
    ArrayDatumReader datum(*this, reader);
    auto* hv = static_cast<DSHandle*>(data);
    for (; *err == 0 && count > 0; --count) {
        if (datum.Read(hv, err))
            break;
        if (MgErr const e = reader->GetError()) {
            *err = e;
            break;
        }
        if (hv)
            ++hv;
    }
    return static_cast<int32_t>(Position(reader) - before);
}
