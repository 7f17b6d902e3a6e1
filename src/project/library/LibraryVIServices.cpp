#include "project/library/LibraryVIServices.h"

#include "project/library/LibraryDocItem.h"
#include "project/library/ZBLibrary.h"
#include "vi/VILinkHooks.h"

bool LibraryListsVI(ZBLibrary* library, LinkIdentity const& vi) {
    return library && library->FindVIRefItem(vi) != nullptr;
}

int32_t LibraryItemInScope(ZBLibrary* library, LinkIdentity const& item, LinkIdentity const& caller) {
    LibraryDocItem const* const member = library ? library->FindVIRefItem(item) : nullptr;
    if (!member)
        return -1;
    return library->IsInAccessScope(member->GetScope(nullptr), caller) ? 1 : 0;
}

void LibraryVersionWords(ZBLibrary* library, uint16_t version[4]) {
    LibVersion const v = library ? library->Version() : LibVersion();
    version[0] = v.major;
    version[1] = v.minor;
    version[2] = v.fix;
    version[3] = v.build;
}

void InstallLibraryVIServices() {
    gVILinkHooks.libraryListsVI.store(LibraryListsVI);
    gVILinkHooks.libraryItemInScope.store(LibraryItemInScope);
    gVILinkHooks.libraryVersion.store(LibraryVersionWords);
}
