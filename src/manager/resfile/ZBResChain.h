// A chain of open resource files searched first to last: a lookup stops at the first file that
// answers anything but 15.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/resfile/ResChain.h"

class ZBResChain final : public ResChain {
public:
    // Keeps its own copy of the list; with ownsFiles set, closing the chain closes the files.
    ZBResChain(std::vector<ResFile*> files, int32_t ownsFiles);
    ~ZBResChain() override;

    // Closes the files when it owns them (never destroys them) and empties the list.
    MgErr RCloseFile() override;
    MgErr RGet(uint32_t type, int32_t id, Resource** out) override;
    MgErr RExists(uint32_t type, int32_t id, int32_t* exists) override;
    MgErr RGetNamed(uint32_t type, ConstPStr name, Resource** out) override;
    MgErr RGetIndStringPtr(ConstPStr* out, int32_t id, int32_t index, uint32_t type) override;
    // A chain does not search for handles: always 15.
    MgErr GetResourceForHandle(UHandle h, Resource** out) override;

    // A file that is going away is replaced wherever the chain holds it.
    void ReplaceFile(ResChain const* gone, ResFile* by);

private:
    template <typename Ask>
    MgErr Search(Ask ask);

    std::vector<ResFile*> m_files;
    int32_t m_ownsFiles;
};
