#include "typedesc/measure/TDMeasureData.h"

#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"

namespace {

// Saved records of this version or older refer to their carried cluster.
constexpr uint32_t kLastClusterReferenceVersion = 0x08006127;
// The bytes the flavor adds to the saved record.
constexpr uint32_t kFlavorSize = 2;

}  // namespace

MgErr TDMeasureDataImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    return AddSavedRecordSize(kFlavorSize, size, writer, index);
}

MgErr TDMeasureDataImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    writer->WriteI16(m_flavor);
    return mgNoErr;
}

MgErr TDMeasureDataImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    if (reader->GetVersion() <= kLastClusterReferenceVersion)
        m_cluster = reader->ReadTDRef();
    return m_cluster ? mgNoErr : bogusError;
}
