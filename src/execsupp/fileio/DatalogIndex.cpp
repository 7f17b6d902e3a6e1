/*
 * Finds, appends and cuts off datalog records. Records of fixed size are located by arithmetic,
 * variable ones through a tree of 128-way nodes whose slots hold 32-bit file offsets, with leaves
 * at level 0 pointing to the records. The tree's depth is not stored but follows from the record
 * count, so count and root must change together. Appends put new nodes and records at the end of
 * the file and write the header last; DatalogAppend splits its input so that each AppendBatch
 * stays within one leaf.
 */
#include "execsupp/fileio/DatalogIndex.h"

#include <vector>

#include "manager/numeric/ByteOrder.h"

namespace {

uint32_t GetBE(uint8_t const* p) { return static_cast<uint32_t>(GetALong(p)); }
void PutBE(uint8_t* p, uint32_t v) { SetALong(p, static_cast<int32_t>(v)); }

// 128 to the power of level.
int64_t Span(int32_t level) { return int64_t{1} << (7 * level); }

// Each level takes seven bits of the record number: record 300 is slot 44 of its leaf (300 % 128)
// and slot 2 of the level 1 node (300 >> 7).
int32_t SlotOf(int64_t record, int32_t level) {
    return static_cast<int32_t>((record >> (7 * level)) % kDatalogNodeSlots);
}

// The whole node must lie between the record type and the end of the file. An unset slot holds 0,
// which is below dataStart and so never passes as a node.
bool IsNode(Datalog const& d, int64_t offset) {
    return offset >= d.dataStart && offset + kDatalogNodeSize <= d.fileSize;
}

MgErr ReadSlot(Datalog const& d, int64_t node, int32_t slot, int64_t* value) {
    if (!IsNode(d, node))
        return kDatalogNotDatalogErr;
    uint8_t bytes[4];
    if (MgErr const err = FMSeek64(d.fd, node + 4 * slot, fStart))
        return err;
    if (MgErr const err = FMRead(d.fd, 4, nullptr, bytes))
        return err;
    *value = GetBE(bytes);
    return mgNoErr;
}

MgErr WriteAt(File fd, int64_t offset, uint8_t const* bytes, int32_t n) {
    if (MgErr const err = FMSeek64(fd, offset, fStart))
        return err;
    return FMWrite(fd, n, nullptr, bytes);
}

MgErr WriteSlot(File fd, int64_t node, int32_t slot, int64_t value) {
    uint8_t bytes[4];
    PutBE(bytes, static_cast<uint32_t>(value));
    return WriteAt(fd, node + 4 * slot, bytes, 4);
}

// The node of the level covering record, from the top down. The nodes of
// one path never share bytes: a path that meets a node again is a cycle.
MgErr NodeOf(Datalog const& d, int64_t record, int32_t level, int64_t* node) {
    // The level asked for must not exceed this depth, or the walk would pass it by. A 32-bit count
    // gives a depth of at most 4, so a path has at most five nodes and fits the array.
    int32_t const depth = DatalogDepth(d.header.count);
    int64_t path[8];
    int32_t steps = 0;
    int64_t at = d.header.root;
    for (int32_t l = depth;; --l) {
        if (!IsNode(d, at))
            return kDatalogNotDatalogErr;
        for (int32_t i = 0; i < steps; ++i)
            if (at < path[i] + kDatalogNodeSize && path[i] < at + kDatalogNodeSize)
                return kDatalogNotDatalogErr;
        path[steps++] = at;
        if (l == level)
            break;
        if (MgErr const err = ReadSlot(d, at, SlotOf(record, l), &at))
            return err;
    }
    *node = at;
    return mgNoErr;
}

// One batch of variable-size records within one leaf, from record r on.
MgErr AppendBatch(Datalog& d, uint8_t const* bytes, int32_t const* sizes, int32_t n) {
    int64_t const r = d.header.count;
    int32_t const depth = DatalogDepth(r + 1);
    std::vector<int64_t> node(static_cast<size_t>(depth) + 1);
    std::vector<bool> fresh(static_cast<size_t>(depth) + 1);
    std::vector<uint8_t> nodes;  // the new nodes, appended before the records
    for (int32_t l = depth; l >= 0; --l) {
        size_t const i = static_cast<size_t>(l);
        // A node is new when r is the first record it covers, or when the tree grows a level. For
        // r = 128 both a leaf and a root are new; for r = 256 only a leaf is. A new parent always
        // implies a new child, so slots are read only from nodes already in the file.
        fresh[i] = r % Span(l + 1) == 0 || (l > 0 && r == Span(l));
        if (fresh[i]) {
            node[i] = d.fileSize + static_cast<int64_t>(nodes.size());
            nodes.resize(nodes.size() + kDatalogNodeSize, 0);
        } else if (l == depth) {
            node[i] = d.header.root;
        } else if (MgErr const err = ReadSlot(d, node[i + 1], SlotOf(r, l + 1), &node[i])) {
            return err;
        }
        if (!fresh[i] && !IsNode(d, node[i]))
            return kDatalogNotDatalogErr;
    }
    int64_t const first = d.fileSize + static_cast<int64_t>(nodes.size());
    int64_t total = 0;
    std::vector<uint8_t> leafSlots(4 * static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        // Slots hold 32 bits, so a record starting beyond that range is refused before anything is
        // written. The new nodes lie ahead of the first record, so their offsets fit as well.
        if (first + total > UINT32_MAX)
            return mFullErr;
        PutBE(leafSlots.data() + 4 * k, static_cast<uint32_t>(first + total));
        total += sizes[k];
    }
    if (total > INT32_MAX)
        return mFullErr;
    // A slot of a new node is written into its bytes, of an old one in place.
    auto inNew = [&](int32_t l, int32_t slot) {
        return nodes.data() + (node[static_cast<size_t>(l)] - d.fileSize) + 4 * slot;
    };
    int32_t const leafSlot = SlotOf(r, 0);
    if (fresh[0])
        std::copy(leafSlots.begin(), leafSlots.end(), inNew(0, leafSlot));
    // Links between two new nodes are set in memory here; a link from an old parent to a new child
    // is patched in the file further down.
    for (int32_t l = 1; l <= depth; ++l)
        if (fresh[static_cast<size_t>(l) - 1] && fresh[static_cast<size_t>(l)])
            PutBE(inNew(l, SlotOf(r, l)), static_cast<uint32_t>(node[static_cast<size_t>(l) - 1]));
    // A tree that grows keeps its old root as the first child of the new one: at r = 128 slot 0
    // gets the old leaf and slot 1 the new leaf.
    if (fresh[static_cast<size_t>(depth)] && r > 0)
        PutBE(inNew(depth, 0), d.header.root);
    // New bytes go to the end first, then the slots in old nodes, then the header. The slots
    // changed belong to records from r on, so after a failed write the old count and root still
    // describe the earlier records.
    MgErr err = FMSeek64(d.fd, d.fileSize, fStart);
    if (!err && !nodes.empty())
        err = FMWrite(d.fd, static_cast<int32_t>(nodes.size()), nullptr, nodes.data());
    if (!err)
        err = FMWrite(d.fd, static_cast<int32_t>(total), nullptr, bytes);
    if (!err && !fresh[0])
        err = WriteAt(d.fd, node[0] + 4 * leafSlot, leafSlots.data(), 4 * n);
    for (int32_t l = 1; !err && l <= depth; ++l)
        if (fresh[static_cast<size_t>(l) - 1] && !fresh[static_cast<size_t>(l)])
            err = WriteSlot(d.fd, node[static_cast<size_t>(l)], SlotOf(r, l), node[static_cast<size_t>(l) - 1]);
    if (err)
        return err;
    d.fileSize = first + total;
    if (fresh[static_cast<size_t>(depth)])
        d.header.root = static_cast<uint32_t>(node[static_cast<size_t>(depth)]);
    d.header.count += n;
    return DatalogWriteHeader(d.fd, d.header);
}

MgErr AppendFixed(Datalog& d, uint8_t const* bytes, int32_t n) {
    // The position follows from the count, not from the end of the file, so bytes beyond the
    // counted records are overwritten. A position past the end would leave a gap and gives 71.
    int64_t const at = d.dataStart + int64_t{d.header.count} * d.recordSize;
    if (at > d.fileSize)
        return kDatalogNotDatalogErr;
    int64_t const total = int64_t{n} * d.recordSize;
    if (total > INT32_MAX)
        return mFullErr;
    MgErr err = FMSeek64(d.fd, at, fStart);
    if (!err)
        err = FMWrite(d.fd, static_cast<int32_t>(total), nullptr, bytes);
    if (err)
        return err;
    if (at + total > d.fileSize)
        d.fileSize = at + total;
    d.header.count += n;
    return DatalogWriteHeader(d.fd, d.header);
}

}  // namespace

int32_t DatalogDepth(int64_t count) {
    int32_t depth = 0;
    // One leaf holds up to 128 records at depth 0; 129 need depth 1, which lasts to 16384, and
    // 16385 need depth 2.
    while (count > Span(depth + 1))
        ++depth;
    return depth;
}

MgErr DatalogRecordOffset(Datalog const& d, int32_t record, int64_t* offset) {
    *offset = d.fileSize;
    if (record < 0 || record > d.header.count)
        return mgArgErr;
    // The record just past the last one is allowed and answers the end of the file, so
    // DatalogTruncate can be called with the current count and cuts nothing.
    if (record == d.header.count)
        return mgNoErr;
    if (!d.Variable()) {
        *offset = d.dataStart + int64_t{record} * d.recordSize;
        return mgNoErr;
    }
    int64_t leaf = 0, at = 0;
    if (MgErr const err = NodeOf(d, record, 0, &leaf))
        return err;
    if (MgErr const err = ReadSlot(d, leaf, SlotOf(record, 0), &at))
        return err;
    // A record follows the leaf that holds it.
    if (at < leaf + kDatalogNodeSize || at >= d.fileSize)
        return kDatalogNotDatalogErr;
    *offset = at;
    return mgNoErr;
}

MgErr DatalogAppend(Datalog& d, uint8_t const* bytes, int32_t const* sizes, int32_t n) {
    if (n <= 0)
        return mgNoErr;
    if (n > INT32_MAX - d.header.count)
        return mgArgErr;
    int32_t const before = d.header.count;
    MgErr err = mgNoErr;
    if (!d.Variable()) {
        err = AppendFixed(d, bytes, n);
    } else {
        for (int32_t done = 0; !err && done < n;) {
            // With 120 records present, an append of 20 becomes a batch of 8 that fills the leaf
            // and one of 12 for the next. Batches written before a failure stay counted.
            int32_t const room = kDatalogNodeSlots - d.header.count % kDatalogNodeSlots;
            int32_t const batch = n - done < room ? n - done : room;
            err = AppendBatch(d, bytes, sizes + done, batch);
            for (int32_t k = 0; !err && k < batch; ++k)
                bytes += sizes[done + k];
            done += batch;
        }
    }
    int32_t const after = d.header.count;
    // Flushes after the first records and whenever the last record falls into another group of
    // 128: going from 128 to 129 flushes, from 1 to 100 does not. This also happens after a
    // partial failure, whose error is kept.
    if (after != before && (before == 0 || (before - 1) >> 7 != (after - 1) >> 7)) {
        MgErr const flushed = FFlush(d.fd);
        err = err ? err : flushed;
    }
    return err;
}

MgErr DatalogTruncate(Datalog& d, int32_t count) {
    int64_t cut = d.dataStart;
    if (count > 0)
        if (MgErr const err = DatalogRecordOffset(d, count, &cut))
            return err;
    // A tree that loses levels gets the node that covers what stays as its
    // root; that node lies before the cut.
    int64_t root = 0;
    if (count > 0 && d.Variable()) {
        // Following record 0 down to the new depth finds the root for what stays: cutting 200
        // records to 100 goes from depth 1 to 0, and the first leaf becomes the root. With the
        // depth unchanged this is the old root.
        if (MgErr const err = NodeOf(d, 0, DatalogDepth(count), &root))
            return err;
        if (root + kDatalogNodeSize > cut)
            return kDatalogNotDatalogErr;
    }
    if (MgErr const err = FSetEOF64(d.fd, cut))
        return err;
    d.fileSize = cut;
    d.header.count = count;
    d.header.root = static_cast<uint32_t>(root);
    return DatalogWriteHeader(d.fd, d.header);
}
