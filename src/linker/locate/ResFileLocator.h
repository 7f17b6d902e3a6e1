// Locators of resource-format files (VIs, libraries, code resources): a file
// counts only when the qualified name stored in it matches the identity, or,
// relaxed, when the request has one segment or is a quick look-up.
#pragma once

#include "linker/locate/FileLocator.h"

class ResFileLocator : public FileLocator {
public:
    ResFileLocator(LinkIdentity const& id, uint32_t type, LoadState* ls) : FileLocator(id, type, ls, 0) {}
    ~ResFileLocator() override;

    MgErr CheckFile(int32_t relaxed) override;
    MgErr CheckFile(RsrcFile_t* archive, int32_t relaxed) override;
    void GetPromptOptions(int32_t* a, int32_t* b, int32_t* c) override;

    // The open file for the caller, who closes it; the locator forgets it.
    virtual RsrcFile_t* GetFile();
    // Keeps the open file when the name stored in it is acceptable: 0; else
    // closes it and answers 7.
    virtual MgErr CheckNameInFile(int32_t relaxed);

private:
    void CloseFile();

    RsrcFile_t* m_file = nullptr;
};

class ResFileOrProjectLocator : public ResFileLocator {
public:
    using ResFileLocator::ResFileLocator;
};

// Sets the identity's names to the library names stored in the file's
// 'LIBN' resource followed by the identity's simple name (the simple name
// alone without the resource). 0, 2, or 1 for a bad argument; a resource
// whose lengths do not fit its size counts as absent.
MgErr ReadLibraryQualifiedName(RsrcFile_t* file, LinkIdentity* id);
