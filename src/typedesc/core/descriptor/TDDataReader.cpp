/*
 * Reads saved descriptors record by record and resolves indices in the stream to descriptors read
 * earlier. For each record the caller runs BeginRecord, reads the parts, whose references add to a
 * running depth and size, and then AppendTD, which checks those totals against the limits. The
 * type list and the tree list run in parallel, one entry per record.
 */
#include "typedesc/core/descriptor/TDDataReader.h"

#include <algorithm>
#include <new>

#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

static const char _rcsid_[] = "";

TDDataReader::TDDataReader(InputBuf* buffer, uint32_t version, ZBContext* context, uint32_t flags,
                           Endianizer const& endianizer)
    : BinDataReader(buffer, endianizer), m_version(version), m_context(context), m_flags(flags) {}

void TDDataReader::SetError(MgErr err) {
    if (!m_error)
        m_error = err;
}

int32_t TDDataReader::ReadFlatTypeIndex() {
    int32_t const first = ReadI16();
    if (first >= 0)
        return first;
    // The second half is read unsigned so that its top bit cannot spread into the high half:
    // 0x8001 followed by 0x0002 gives 0x10002, or 65538.
    uint32_t const second = ReadU16();
    return static_cast<int32_t>(((static_cast<uint32_t>(first) & 0x7FFFu) << 16) | second);
}

uint8_t const* TDDataReader::PeekBytes(uint32_t n) {
    if (m_error || !m_buffer || !n)
        return nullptr;
    MgErr err = mgNoErr;
    uint32_t got = 0;
    uint8_t const* const p = m_buffer->GetDataPointer(n, err, &got, 1);
    return !err && got == n ? p : nullptr;
}

TDImpPtr const& TDDataReader::ReadTDImpPtr() {
    int32_t const index = ReadFlatTypeIndex();
    if (GetError())
        return gNullImpPtr;
    return LookUpTDRef(index);
}

TDImpPtr const& TDDataReader::LookUpTDRef(int32_t index) {
    if (index < 0 || index >= m_types.GetCount())
        return gNullImpPtr;
    Tree const& ref = m_trees[static_cast<size_t>(index)];
    m_refs.depth = std::max(m_refs.depth, ref.depth);
    // The sum stops one above the limit, so repeated references cannot wrap it round to a small
    // size that AppendTD would accept.
    m_refs.size = std::min(kMaxTDTreeSize + 1, m_refs.size + ref.size);
    return m_types.GetType(static_cast<uint32_t>(index));
}

TDImpPtr TDDataReader::ReadTDRef() {
    return ReadTDImpPtr();
}

TDR TDDataReader::ReadTD() {
    return TDR(ReadTDImpPtr(), 1);
}

TDImpPtr const& TDDataReader::GetTDImpPtr(uint32_t i) const {
    return m_types.GetType(i);
}

TDImpPtr const& TDDataReader::AppendTD(TDImpPtr const& td) {
    // A record referring to one of depth 0, size 1 and one of depth 1, size 3 gets depth 2 and
    // size 5.
    Tree const tree{m_refs.size ? m_refs.depth + 1 : 0, m_refs.size + 1};
    if (tree.depth > kMaxNestingDepth || tree.size > kMaxTDTreeSize) {
        DebugStream("typedesc/TDDataReader", __LINE__, _rcsid_, kDWarnInternal)
            << "Saved type descriptor too deep or too large.";
        return gNullImpPtr;
    }
    try {
        m_trees.push_back(tree);
    } catch (std::bad_alloc const&) {
        return gNullImpPtr;
    }
    int32_t const before = m_types.GetCount();
    TDImpPtr const& slot = m_types.AppendTypeSlot(td);
    // If the list did not grow, the tree entry is taken back; otherwise later indices would pair
    // descriptors with the wrong trees.
    if (m_types.GetCount() == before)
        m_trees.pop_back();
    return slot;
}

uint32_t ReaderDataVersion(BinDataReader* reader) {
    auto const* typed = dynamic_cast<TDDataReader const*>(reader);
    return typed ? typed->GetVersion() : 0;
}

uint32_t ReaderDataFlags(BinDataReader* reader) {
    auto const* typed = dynamic_cast<TDDataReader const*>(reader);
    return typed ? typed->GetFlags() : 0;
}
