// The link object of a plain file a VI depends on ('XFil'): it remembers the
// file's modification date, refreshed when the file is written.
#pragma once

#include <cstdint>

#include "linker/linkobj/LinkObj.h"
#include "manager/report/MgErr.h"

class LinkIdentity;
class LoadState;
struct Path_t;

class FilePathLinkObj : public LinkObj {
public:
    // Reads the date of the file at the identity's path (0 when unreadable).
    explicit FilePathLinkObj(LinkIdentity const& id);
    ~FilePathLinkObj() override;

    // 'XFil' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override;

    // Seconds since 1904; 0 when the file's date could not be read.
    uint32_t ModDate() const { return m_modDate; }
    // Rereads the date from the file named by the identity.
    void UpdateModDateFromFile();

private:
    uint32_t m_modDate = 0;
};

// The file-path object of the identity, found or located and made; *err
// gets the locator's or the completion's error.
LinkObj* LoadRefeeViaFileLocator(MgErr* err, LinkIdentity const& id, LoadState* ls);

// A file was written: every application context's file-path object of it
// rereads its date and tells its refers. The error of taking the last name.
MgErr FilePathChanged(Path_t** path);
