/*
 * Turns a clone name map into its saved bytes and back, and loads one from a VI's file.
 * ReadCloneNameMap wraps the resource's bytes in a reader for UnflattenCloneNameMap, which hands
 * the map out only once all entries are read. The patched mark and the parked clone are not saved,
 * so a map read back starts without them. FlattenCloneNameMap and ReadEntry have to keep the same
 * fields in the same order.
 */
#include "linker/vilife/CloneNameMapFlatten.h"

#include <memory>
#include <new>

#include "data/flatten/ZBDataReader.h"
#include "linker/records/SaveInfoFields.h"
#include "linker/vilife/CloneNameMap.h"
#include "manager/format/BinDataWriter.h"
#include "manager/format/ZBExcept.h"
#include "manager/memory/InputBuf.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/RsrcErrors.h"
#include "vi/VirtualInstrument.h"

namespace {

// The least an entry takes: three words and the name count.
constexpr uint32_t kLeastEntryBytes = 16;

MgErr ReadEntry(TDDataReader* reader, ZBContext* context, CloneNameMap::Entry* out) {
    CloneNameMap::Entry entry(new (std::nothrow) VINameMap);
    if (!entry)
        return mFullErr;
    entry->cNum = reader->ReadI32();
    entry->objId = reader->ReadI32();
    entry->callerCNum = reader->ReadI32();
    CPStrList names;
    if (MgErr const err = ReadNameList(reader, &names))
        return err;
    // ReadI32 returns no error of its own, so the reader is asked before the numbers are used.
    if (MgErr const err = reader->GetError())
        return err;
    try {
        entry->callerIdentity = LinkIdentity(names, context, nullptr, LinkIdentity::kArchiveUnknown);
    } catch (ZBExcept const&) {
        return mFullErr;
    }
    *out = std::move(entry);
    return mgNoErr;
}

}  // namespace

MgErr UnflattenCloneNameMap(CloneNameMap** out, TDDataReader* reader, LinkIdentity const& identity) {
    if (!out || !reader || *out)
        return mgArgErr;
    uint32_t const tag = static_cast<uint32_t>(reader->Read4Char());
    if (MgErr const err = reader->GetError())
        return err;
    int32_t count = 0;
    if (tag == kCloneNameMapTag) {
        count = reader->ReadI32();
        if (MgErr const err = reader->GetError())
            return err;
        // Checked before anything is allocated: a count of 1000 needs at least 16,000 bytes.
        if (!SavedCountFits(reader, count, kLeastEntryBytes))
            return reader->GetError();
    }
    std::unique_ptr<CloneNameMap> map(new (std::nothrow) CloneNameMap);
    if (!map)
        return mFullErr;
    for (int32_t i = 0; i < count; ++i) {
        CloneNameMap::Entry entry;
        if (MgErr const err = ReadEntry(reader, identity.GetContext(), &entry))
            return err;
        // Appended in the order of the file; Find must not be used until Sort below has set the
        // map's own order.
        if (MgErr const err = map->Insert(std::move(entry), map->Size()))
            return err;
    }
    map->Sort();
    *out = map.release();
    return mgNoErr;
}

MgErr FlattenCloneNameMap(CloneNameMap const& map, BinDataWriter* writer) {
    writer->Write4Char(static_cast<int32_t>(kCloneNameMapTag));
    writer->WriteI32(map.Size());
    for (int32_t i = 0; i < map.Size(); ++i) {
        VINameMap const& entry = *map.At(i);
        writer->WriteI32(entry.cNum);
        writer->WriteI32(entry.objId);
        writer->WriteI32(entry.callerCNum);
        if (MgErr const err = entry.callerIdentity.GetName().Flatten(writer))
            return err;
    }
    return writer->GetError();
}

MgErr ReadCloneNameMap(VirtualInstrument* vi, int32_t id, RFReader* file) {
    if (!vi || !file)
        return mgArgErr;
    void const* data = nullptr;
    int32_t size = 0;
    MgErr const found = file->Get(kCloneNameMapTag, id, &data, &size);
    // Returns before the disposal below, so without a resource the VI keeps the map it has.
    if (found == rNotFound)
        return mgNoErr;
    CloneNameMap* map = nullptr;
    MgErr err = found;
    if (!err && (!data || size <= 0))
        err = mgArgErr;
    if (!err) {
        MemInputBuf input(data, static_cast<uint32_t>(size));
        ZBDataReader reader(&input, kCloneNameMapVersion, vi->GetContext(), 0, kBigEndianizer);
        err = UnflattenCloneNameMap(&map, &reader, vi->Identity());
    }
    // The old map goes on failure too; the new one is null then. This has to come before the new
    // map is set, because it deletes whatever map the VI holds.
    DisposeAllCloneMapEntries(vi);
    vi->SetCloneNameMap(map);
    return err;
}
