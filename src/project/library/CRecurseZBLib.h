// The skeleton of a walk over a library's folders: a subclass overrides the
// visits; the base visits nothing.
#pragma once

#include <cstdint>

class LibraryDocItem;
class LibraryFolder;
class LibraryItem;
class LibraryNonFileItem;
class ZBLibrary;

class CRecurseZBLib {
public:
    // 0 after "missing library" for none; else *status (when given) gets the
    // contents folder's visit and the result is m_result.
    virtual int32_t Recurse(ZBLibrary* library, int32_t* status);
    virtual int32_t FoundFolder(LibraryFolder* folder) { return RecurseAndReturn(this, folder); }
    virtual int32_t FoundItem(LibraryItem*, LibraryDocItem*, LibraryNonFileItem*) { return 1; }
    virtual int32_t FoundContentsFolder(LibraryFolder* folder) { return Recurse(folder); }
    virtual int32_t Recurse(LibraryFolder*) { return 1; }
    // The other walker's visit of the folder; its result is taken over.
    virtual int32_t RecurseAndReturn(CRecurseZBLib* other, LibraryFolder* folder);

    int32_t m_result = 0;
};
