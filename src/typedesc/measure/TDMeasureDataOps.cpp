/*
 * Carries out the data operations of measurement data by passing them to the carried cluster or,
 * where the flavor matters, to the measure services. The operations that report a missing cluster
 * do so through HasCarriedCluster with their own line number, then return a neutral result instead
 * of an error. Size and alignment answer 0 without a report.
 */
#include "typedesc/measure/TDMeasureData.h"

#include <algorithm>
#include <cstdint>

#include "manager/format/BinDataReader.h"
#include "manager/memory/MemoryManager.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/measure/TDMeasureReport.h"
#include "typedesc/measure/TDMeasureServices.h"

namespace {

TDR HandleOn(TDImp const* td) {
    return TDR(TDImpPtr(const_cast<TDImp*>(td)), 1);
}

}  // namespace

bool TDMeasureDataImp::HasCarriedCluster(int line) const {
    if (m_cluster)
        return true;
    ReportTDMeasure(kTDMeasureDataModule, "MDT element is missing.", line, kDWarn);
    return false;
}

int32_t TDMeasureDataImp::DataSizeCore(int32_t n) const {
    return m_cluster ? m_cluster->DataSizeCore(n) : 0;
}

int32_t TDMeasureDataImp::GetAlignment(int32_t n) const {
    return m_cluster ? m_cluster->GetAlignment(n) : 0;
}

// The size is asked before the cluster check because DataSizeCore gives 0 for a missing cluster,
// so nothing is cleared then. The test for a positive size also keeps a negative one from becoming
// a huge unsigned length.
MgErr TDMeasureDataImp::InflateDefData(void* data, int32_t mode) const {
    int32_t const size = DataSizeCore(0);
    if (mode == 0 && size > 0)
        ClearMem(data, static_cast<uint32_t>(size));
    if (!HasCarriedCluster(__LINE__))
        return mgNoErr;
    return measure::InflateDefMeasureData(GetFlavorInfo(), data, mode, HandleOn(m_cluster.get()));
}

int32_t TDMeasureDataImp::DeflateData(void* data, void* end, int32_t mode) const {
    return HasCarriedCluster(__LINE__) ? m_cluster->DeflateData(data, end, mode) : 0;
}

int32_t TDMeasureDataImp::DataShape(ShapeType shape) const {
    return HasCarriedCluster(__LINE__) ? measure::MeasureDataShape(GetFlavorInfo(), shape, HandleOn(m_cluster.get()))
                                       : 1;
}

int32_t TDMeasureDataImp::ShrinkData(void* data, void* limit, int32_t mode) const {
    if (!HasCarriedCluster(__LINE__))
        return 0;
    // The end is the nearer of the data's own end and the limit: with data at 1000 and a size of
    // 16, a limit of 1010 gives 1010 and a limit of 2000 gives 1016.
    auto const start = reinterpret_cast<uintptr_t>(data);
    uintptr_t const end =
        std::min(start + static_cast<uint32_t>(std::max(DataSizeCore(0), 0)), reinterpret_cast<uintptr_t>(limit));
    return m_cluster->ShrinkData(data, reinterpret_cast<void*>(end), mode);
}

int32_t TDMeasureDataImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    if (!reader || !reader->GetBuffer() || !HasCarriedCluster(__LINE__))
        return 0;
    // The result is the distance the buffer's counter moved, not what the cluster's ReadData
    // returns; failures reach the caller through err alone.
    uint32_t const before = reader->GetBuffer()->GetBytesRead();
    m_cluster->ReadData(reader, data, count, err);
    return static_cast<int32_t>(reader->GetBuffer()->GetBytesRead() - before);
}

MgErr TDMeasureDataImp::CopyData(void const* src, void* dst, int32_t, ZBContext*) const {
    if (!HasCarriedCluster(__LINE__))
        return mgNoErr;
    // Source and destination share one flavor and one type, so the converting service acts as a
    // plain copy.
    TDR const carried = HandleOn(m_cluster.get());
    return measure::CopyConvertMeasureData(src, dst, GetFlavor(), GetFlavor(), 0, carried, carried);
}

MgErr TDMeasureDataImp::ResetToDefaultData(void* data) const {
    return HasCarriedCluster(__LINE__) ? m_cluster->ResetToDefaultData(data) : mgNoErr;
}
