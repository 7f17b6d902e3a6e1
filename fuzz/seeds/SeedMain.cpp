// Writes the seed corpus of every fuzz target: zb_fuzz_seeds FOLDER.
#include <cstdio>

#include "FuzzSupport.h"
#include "SeedCorpus.h"
#include "manager/resfile/ResourceManager.h"
#include "support/EmulatorFpscrReads.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        // Wrong usage exits with 2, a failed start or write with 1, so a script can tell them
        // apart.
        return 2;
    }
    InstallEmulatorFpscrReads();
    // Both must be up before the seed families run, since these write through the engine's own
    // writers. The resource manager is not tried when the first start fails.
    if (StartTypeDescTarget() != 0 || InitResourceManager() != mgNoErr) {
        std::fprintf(stderr, "the memory zone or the resource manager does not start\n");
        return 1;
    }
    // The constructor deletes all that is in the folder, so it comes after the checks: a failed
    // start leaves an earlier corpus as it was. The folder given should hold nothing but seeds.
    SeedCorpus corpus(argv[1]);
    // The families share one signature, which lets the list deduce a single function pointer type.
    // A new family must be declared in the header and also listed here, or its seeds are not
    // written.
    for (auto write : {WriteResFileSeeds, WriteVIImageSeeds, WriteVIInfoSeeds, WriteTypeDescSeeds, WriteStringTDSeeds,
                       WriteClusterDataSeeds, WriteDataRunSeeds, WriteMeasureTDSeeds, WritePathSeeds, WriteFormatSeeds, WriteTraceLogSeeds,
                       WriteElfSeeds,                       WriteTextSeeds, WriteBufferSeeds, WriteRefnumSeeds, WriteDotNetSeeds,
                       WriteObjMgrSeeds, WriteTypeMutationSeeds, WriteOwnedFlatTDSeeds, WriteCIntWalkerSeeds, WriteTDNotationSeeds,
                       WriteLongTypeStringSeeds, WriteFlatTDWithoutNamesSeeds, WriteVariantTDRSeeds,
                       WriteXmlSeeds, WriteXmlReaderSeeds, WriteVIFlexSeeds, WriteXmlElementSeeds, WriteWriteStatusSeeds, WriteSharewireURLSeeds,
                       WriteVIFlexNavigationSeeds,
                       WriteZBDataReaderSeeds, WriteFileReadSeeds, WriteDatalogSeeds, WriteBitwiseSeeds,
                       WriteTypeAndDataSeeds, WriteZbVariantFlatGDataSeeds, WriteFlatStringNodeSeeds, WriteDataSpaceSeeds,
                       WriteCodeBlockSeeds, WriteLinkIdentitySeeds, WriteCloneNameMapSeeds, WriteLocatorNameSeeds, WriteIONameSeeds,
                       WriteInstanceVINameSeeds,
                       WriteExtFuncSeeds, WriteSavedRecordSeeds, WriteSetAsideRecordSeeds, WriteDataSpaceRefSeeds, WriteAppResSeeds, WriteArchiveSeeds, WriteLinkInfoSeeds, WriteVIRefSeeds,
                       WritePanelFormatSeeds, WriteFixtureSeeds, WritePanelLoadSeeds, WriteVRQSeeds,
                       WriteServerBaseSeeds, WriteServerNetSeeds, WriteServerTcpSeeds, WriteServerTcpBodySeeds, WriteServerRequestSeeds, WriteServerVisSeeds, WriteServerWebSeeds, WriteServerRemoteSeeds, WriteHTPWireSeeds, WriteRTVICommandSeeds, WriteRTPanelDataSeeds, WriteDownloadRecordSeeds, WriteRTHostFileSeeds, WriteProjectXmlSeeds, WriteLibraryFileSeeds, WriteLibVersionSeeds, WriteVIToLibRefSeeds, WriteIniTextSeeds, WriteDiagramFormatSeeds, WriteFormatNodeSeeds,
                       WriteLiveSessionSeeds, WriteErrorPrefSeeds})
        write(corpus);
    std::printf("%zu seeds in %s\n", corpus.Count(), argv[1]);
    // A failure does not stop the loop, so the other seeds are still written and counted, but the
    // exit code is then 1.
    return corpus.Failed() ? 1 : 0;
}
