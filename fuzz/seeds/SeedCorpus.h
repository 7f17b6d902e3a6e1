// The seed corpus of the fuzz targets: a folder per target under one root,
// each seed a file. Seeds are written with the engine's own writers, so that
// they follow the formats as the formats change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"

using Bytes = std::vector<uint8_t>;

class SeedCorpus {
public:
    // Empties the root, so that no seed of an earlier generation stays.
    explicit SeedCorpus(std::filesystem::path root);

    // Writes the seed of the target under the name; false when it cannot.
    bool Add(char const* target, std::string const& name, Bytes const& bytes);
    // The seed with the selector bytes the target reads first.
    bool Add(char const* target, std::string const& name, std::initializer_list<uint8_t> selector,
             Bytes const& bytes);

    std::size_t Count() const { return m_count; }
    bool Failed() const { return m_failed; }

private:
    std::filesystem::path m_root;
    std::size_t m_count = 0;
    bool m_failed = false;
};

class LinkRefSaveInfo;
// The saved link record written at the version, after its code, as the seed
// "<kind>-<version>" of the target with the selector bytes; false when it
// cannot be written.
bool AddSavedRecordSeed(SeedCorpus& corpus, char const* target, char const* kind, LinkRefSaveInfo const& record,
                        uint32_t version, std::initializer_list<uint8_t> selector);

// The bytes of a string literal or of a text, without a terminating NUL.
Bytes BytesOf(std::string const& text);
Bytes Concat(std::initializer_list<Bytes> parts);

// Bytes written through the engine's typed binary writer into a growing handle.
class SeedWriter {
public:
    explicit SeedWriter(Endianizer const& order = kBigEndianizer) : m_writer(&m_buf, order) {}
    BinDataWriter& operator*() { return m_writer; }
    BinDataWriter* operator->() { return &m_writer; }
    OutputBuf* Buffer() { return &m_buf; }
    Bytes Take();

private:
    HandleOutputBuf m_buf{0};
    BinDataWriter m_writer;
};

// The seed families, one per reader of outside bytes.
void WriteResFileSeeds(SeedCorpus& corpus);
void WriteDatalogSeeds(SeedCorpus& corpus);
void WriteRTPanelDataSeeds(SeedCorpus& corpus);
void WriteObjMgrSeeds(SeedCorpus& corpus);
void WriteSetAsideRecordSeeds(SeedCorpus& corpus);
void WriteVIImageSeeds(SeedCorpus& corpus);
void WriteVIInfoSeeds(SeedCorpus& corpus);
void WriteTypeDescSeeds(SeedCorpus& corpus);
void WriteStringTDSeeds(SeedCorpus& corpus);
void WriteClusterDataSeeds(SeedCorpus& corpus);
void WriteDataRunSeeds(SeedCorpus& corpus);
void WriteMeasureTDSeeds(SeedCorpus& corpus);
void WritePathSeeds(SeedCorpus& corpus);
void WriteFormatSeeds(SeedCorpus& corpus);
void WriteDiagramFormatSeeds(SeedCorpus& corpus);
void WriteFormatNodeSeeds(SeedCorpus& corpus);
void WriteTraceLogSeeds(SeedCorpus& corpus);
void WriteElfSeeds(SeedCorpus& corpus);
void WriteTextSeeds(SeedCorpus& corpus);
void WriteBufferSeeds(SeedCorpus& corpus);
void WriteVRQSeeds(SeedCorpus& corpus);
void WriteRefnumSeeds(SeedCorpus& corpus);
void WriteDotNetSeeds(SeedCorpus& corpus);
void WriteTypeMutationSeeds(SeedCorpus& corpus);
void WriteLongTypeStringSeeds(SeedCorpus& corpus);
void WriteFlatTDWithoutNamesSeeds(SeedCorpus& corpus);
void WriteOwnedFlatTDSeeds(SeedCorpus& corpus);
void WriteCIntWalkerSeeds(SeedCorpus& corpus);
void WriteTDNotationSeeds(SeedCorpus& corpus);
void WriteVariantTDRSeeds(SeedCorpus& corpus);
void WriteXmlSeeds(SeedCorpus& corpus);
void WriteDataSpaceSeeds(SeedCorpus& corpus);
void WriteXmlReaderSeeds(SeedCorpus& corpus);
void WriteVIFlexSeeds(SeedCorpus& corpus);
void WriteVIFlexNavigationSeeds(SeedCorpus& corpus);
void WriteXmlElementSeeds(SeedCorpus& corpus);
void WriteWriteStatusSeeds(SeedCorpus& corpus);
void WriteSharewireURLSeeds(SeedCorpus& corpus);
void WriteZBDataReaderSeeds(SeedCorpus& corpus);
void WriteFileReadSeeds(SeedCorpus& corpus);
void WriteBitwiseSeeds(SeedCorpus& corpus);
void WriteTypeAndDataSeeds(SeedCorpus& corpus);
void WriteZbVariantFlatGDataSeeds(SeedCorpus& corpus);
void WriteFlatStringNodeSeeds(SeedCorpus& corpus);
void WriteCodeBlockSeeds(SeedCorpus& corpus);
void WriteLinkIdentitySeeds(SeedCorpus& corpus);
void WriteCloneNameMapSeeds(SeedCorpus& corpus);
void WriteLocatorNameSeeds(SeedCorpus& corpus);
void WriteIONameSeeds(SeedCorpus& corpus);
void WriteInstanceVINameSeeds(SeedCorpus& corpus);
void WriteExtFuncSeeds(SeedCorpus& corpus);
void WriteSavedRecordSeeds(SeedCorpus& corpus);
void WriteDataSpaceRefSeeds(SeedCorpus& corpus);
void WriteLinkInfoSeeds(SeedCorpus& corpus);
void WriteVIRefSeeds(SeedCorpus& corpus);
void WriteAppResSeeds(SeedCorpus& corpus);
void WritePanelFormatSeeds(SeedCorpus& corpus);
void WriteArchiveSeeds(SeedCorpus& corpus);
void WriteFixtureSeeds(SeedCorpus& corpus);
void WritePanelLoadSeeds(SeedCorpus& corpus);
void WriteServerBaseSeeds(SeedCorpus& corpus);
void WriteErrorPrefSeeds(SeedCorpus& corpus);
void WriteServerNetSeeds(SeedCorpus& corpus);
void WriteServerTcpSeeds(SeedCorpus& corpus);
void WriteServerTcpBodySeeds(SeedCorpus& corpus);
void WriteServerVisSeeds(SeedCorpus& corpus);
void WriteServerWebSeeds(SeedCorpus& corpus);
void WriteServerRequestSeeds(SeedCorpus& corpus);
void WriteServerRemoteSeeds(SeedCorpus& corpus);
void WriteHTPWireSeeds(SeedCorpus& corpus);
void WriteRTVICommandSeeds(SeedCorpus& corpus);
void WriteDownloadRecordSeeds(SeedCorpus& corpus);
void WriteRTHostFileSeeds(SeedCorpus& corpus);
void WriteProjectXmlSeeds(SeedCorpus& corpus);
void WriteLibraryFileSeeds(SeedCorpus& corpus);
void WriteLibVersionSeeds(SeedCorpus& corpus);
void WriteVIToLibRefSeeds(SeedCorpus& corpus);
void WriteIniTextSeeds(SeedCorpus& corpus);
void WriteLiveSessionSeeds(SeedCorpus& corpus);
