// An execution behaviour that does nothing and refuses downloads: the base
// of the doubles that only watch which data spaces are started or reset.
#pragma once

#include "context/execbehavior/TargetExecBehavior.h"

// The methods touch none of their arguments, so null will do for each pointer, and they keep no
// state between calls.
class IdleExecBehavior : public TargetExecBehavior {
public:
    MgErr Initialize(ZBContext*, int32_t, int32_t) override { return mgNoErr; }
    MgErr Uninitialize() override { return mgNoErr; }
    // A nonzero error, so a caller that tests the result takes its failure path; the other MgErr
    // methods here return mgNoErr.
    MgErr DownloadApp(DownLoadableLinkObj*, unsigned char, IzbContextDownloadNotify*) override { return 53; }
    MgErr CanDoRunCommand(VirtualInstrument*) override { return mgNoErr; }
    MgErr DoRunCommand(VirtualInstrument*, int32_t, int32_t) override { return mgNoErr; }
    void DoFreeRunCommand(VirtualInstrument*, unsigned char) override {}
    MgErr DoResetCommand(VirtualInstrument*, unsigned char) override { return mgNoErr; }
    void DoPauseCommand(VirtualInstrument*) override {}
    MgErr ForceCompile(VirtualInstrument*, unsigned char) override { return mgNoErr; }
    MgErr DoFPCloseCommand(VirtualInstrument*) override { return mgNoErr; }
    // Success is reported though the data space is not started, so a test must not wait for it to
    // run.
    MgErr Go(DataSpace*) override { return mgNoErr; }
    void Resume(VirtualInstrument*) override {}
    void Reset(DataSpace*, int32_t) override {}
    void Retry(VirtualInstrument*) override {}
    MgErr ResetVI(DataSpace*, int32_t) override { return mgNoErr; }
    // Callers get no observer and must cope with null.
    FPObserver* GenerateLocalFPObserver(VirtualInstrument*) override { return nullptr; }
    int32_t SupportsZIdavozos() override { return 0; }
};
