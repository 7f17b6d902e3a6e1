// Locators of XML files: the file must carry the simple name asked for, and
// is opened for reading. A member of a VI-library archive is first extracted
// to a new private temporary file "zbt<n>.xml" in the temporary folder,
// which the load owns and removes at its end.
#pragma once

#include "linker/locate/FileLocator.h"
#include "manager/files/FileManager.h"

class XMLFileLocator : public FileLocator {
public:
    XMLFileLocator(LinkIdentity const& id, uint32_t type, LoadState* ls) : FileLocator(id, type, ls, 0) {}
    ~XMLFileLocator() override;

    // 1440 when the candidate's simple name is another than the request's.
    MgErr CheckFile(int32_t relaxed) override;
    MgErr CheckFile(RsrcFile_t* archive, int32_t relaxed) override;
    void GetPromptOptions(int32_t* a, int32_t* b, int32_t* c) override;

    // The open file and its path for the caller; the locator forgets them.
    virtual File GetFile();
    virtual Path_t** GetPath();

private:
    void Close();
    // Opens the file at the path for reading and keeps both: 0 or the error.
    MgErr OpenHeld(Path_t** path);

    File m_file = nullptr;
    Path_t** m_path = nullptr;
};

// A new private file "zbt<n>.xml" in the temporary folder, n the process's
// unique number (the next free one when that name is taken); its path goes
// to *out (the caller's) and a copy to the load state, which removes the
// file at its end. 0, or the error of making it.
MgErr MakeXMLExtractionFile(LoadState* ls, Path_t*** out);
