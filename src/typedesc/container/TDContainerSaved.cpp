/*
 * Sizes, writes and reads the element references of saved container records. A sizing pass asks
 * Known first, then adds its count, own bytes and elements, and calls Finish last, since only
 * Finish passes the collected totals on.
 */
#include "typedesc/container/TDContainerSaved.h"

#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDHandles.h"

bool SavedRecordSize::Known(TDImp const* td, TDDataWriter* writer, int32_t* index) const {
    int32_t const known = writer->FindTDIndex(td);
    // Also written, as a negative number, when the writer does not know the descriptor.
    if (index)
        *index = known;
    return known >= 0;
}

void SavedRecordSize::AddCount(int32_t n) {
    m_record += TDIndexFieldSize(n);
}

MgErr SavedRecordSize::AddElement(TDImpPtr const& elt, TDDataWriter* writer) {
    int32_t index = writer->FindTDIndex(elt.get());
    if (index < 0) {
        int32_t own = 0;
        if (MgErr err = elt->GetFlatSizeForSaving(&own, writer, nullptr))
            return err;
        m_others += own;
        // Registering only after the element was sized lets its own parts register first. An
        // element listed twice adds its record once: the second time its index is found and just
        // the index field is added.
        if (MgErr err = writer->RegisterTD(elt, &index))
            return err;
    }
    m_record += TDIndexFieldSize(index);
    return mgNoErr;
}

MgErr SavedRecordSize::Finish(TDImp const* td, int32_t* size, TDDataWriter* writer, int32_t* index) {
    // The qualified call skips the virtual override, which would size the elements all over again.
    if (MgErr err = td->TDImp::GetFlatSizeForSaving(&m_record, writer, index))
        return err;
    *size += m_record + m_others;
    return mgNoErr;
}

MgErr WriteElementFirst(TDImpPtr const& elt, TDDataWriter* writer) {
    if (!elt || writer->FindTDIndex(elt.get()) >= 0)
        return mgNoErr;
    return TDR(elt, 1).FlattenTDForSaving(writer, nullptr);
}

void WriteCount(TDDataWriter* writer, int32_t n) {
    writer->WriteTDIndex(n);
}

int32_t ReadCount(TDDataReader* reader) {
    int32_t const n = reader->ReadFlatTypeIndex();
    InputBuf* const buffer = reader->GetBuffer();
    if (reader->GetError() || !buffer)
        return -1;
    // A count of 5 with 3 bytes left gives -1, so a damaged count cannot drive a long loop.
    int64_t const left = static_cast<int64_t>(buffer->GetSize()) - buffer->GetBytesRead();
    return n <= left ? n : -1;
}

TDImpPtr ReadElement(TDDataReader* reader) {
    return reader->ReadTDRef();
}

int32_t ConvertElementIndices(FlatDataCacheHelper* helper, int32_t count) {
    int32_t const n = count < 0 ? helper->ReadIndex(false, nullptr, true) : count;
    int32_t appended = 0;
    for (int32_t i = 0; i < n && !helper->Failed(); ++i)
        appended += helper->ConvertIndex();
    return helper->Failed() ? 0 : appended;
}
