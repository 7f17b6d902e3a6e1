// The reader of the saved form of descriptors: a typed binary reader that
// keeps the descriptors of the records read so far, so that a record index
// read from the stream names the descriptor of that record.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/format/BinDataReader.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/core/descriptor/TMTypeList.h"

class TDR;
class ZBContext;

// Most descriptors a reader accepts in the tree of one descriptor, counting
// a record as often as it is referred to.
inline constexpr uint32_t kMaxTDTreeSize = 1u << 20;

class TDDataReader : public BinDataReader {
public:
    // Neither the buffer, the context nor the endianizer is owned.
    TDDataReader(InputBuf* buffer, uint32_t version, ZBContext* context, uint32_t flags,
                 Endianizer const& endianizer);
    TDDataReader(InputBuf* buffer, uint32_t version, Endianizer const& endianizer)
        : TDDataReader(buffer, version, nullptr, 0, endianizer) {}

    uint32_t GetVersion() const { return m_version; }
    ZBContext* GetContext() const { return m_context; }
    uint32_t GetFlags() const { return m_flags; }
    // The bytes of the input consumed so far.
    uint32_t GetPosition() const { return m_buffer ? m_buffer->GetBytesRead() : 0; }
    // The next n bytes without consuming them; null (no error set) when
    // fewer remain, n is 0 or the reader has an error.
    uint8_t const* PeekBytes(uint32_t n);
    // Sets the sticky error unless the reader has one already.
    void SetError(MgErr err);

    // A value in index width: a non-negative int16, or a negative one
    // completed by the next 16 bits into ((first & 0x7FFF) << 16) | second.
    int32_t ReadFlatTypeIndex();
    // The descriptor of the record at the next index read; empty when the
    // index names no record read so far.
    TDImpPtr ReadTDRef();
    TDR ReadTD();
    // The slot of the record at the next index read.
    TDImpPtr const& ReadTDImpPtr();
    // The slot of record index, counted as a reference of the current
    // record as the reads above count it; the null holder when none.
    TDImpPtr const& LookUpTDRef(int32_t index);
    // The descriptor of record i, without reading.
    TDImpPtr const& GetTDImpPtr(uint32_t i) const;
    int32_t GetNumTDs() const { return m_types.GetCount(); }

    // Starts a record: the records it refers to are counted from here.
    void BeginRecord() { m_refs = Tree{}; }
    // Appends the descriptor of the record just read and returns its slot;
    // the shared null holder when its tree would be deeper than
    // kMaxNestingDepth or larger than kMaxTDTreeSize, or the list cannot grow.
    TDImpPtr const& AppendTD(TDImpPtr const& td);

protected:
    // The version the rest of the stream is read at.
    void SetVersion(uint32_t version) { m_version = version; }

private:
    uint32_t m_version;
    ZBContext* m_context;
    uint32_t m_flags;
    // The depth and size of a record's tree: 0 and 1 for one that refers to
    // no other, one level deeper than the deepest one it refers to else.
    struct Tree {
        uint32_t depth = 0;
        uint32_t size = 0;
    };

    TMTypeList m_types;
    std::vector<Tree> m_trees;
    // What the records referred to since BeginRecord add up to.
    Tree m_refs;
};

// The version of the flattened data the reader reads: a TDDataReader's; 0,
// the current one, for other readers.
uint32_t ReaderDataVersion(BinDataReader* reader);
// The option bits of a reader of flattened data; 0 for other readers.
uint32_t ReaderDataFlags(BinDataReader* reader);
