// The locator of a shared library: a candidate is tested by loading it. A
// library named by a VI loads only from the configured driver folders; a
// candidate elsewhere, or a name that is not a plain file name, is not
// found (7). The program's own name ("Zembrol") is the program itself.
#pragma once

#include "linker/locate/FileLocator.h"
#include "platform/PlatformModules.h"

class ExtLibLocator : public FileLocator {
public:
    ExtLibLocator(LinkIdentity const& id, LoadState* ls);
    // Unloads a library not handed over.
    ~ExtLibLocator() override;

    MgErr LocateFile() override;
    // Loads the candidate: 0, 7 when it is not there or not allowed, 43 when
    // it is there and does not load.
    MgErr CheckFile(int32_t relaxed) override;
    using FileLocator::CheckFile;
    void GetPromptOptions(int32_t* a, int32_t* b, int32_t* c) override;

    // Hands the loaded library over.
    MODULE_ID GetLib();
    // The simple name in each driver folder.
    MgErr LocateFileByName();

private:
    MgErr LoadCandidate(Path_t** path);

    MODULE_ID m_lib = nullptr;
};
