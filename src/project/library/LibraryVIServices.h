// What the VI objects ask of the library they belong to: whether it lists
// the VI, whether the VI's member is reachable from a caller, and its version.
#pragma once

#include <cstdint>

class LinkIdentity;
class ZBLibrary;

// A member reference ('LBAB') of the library for the VI.
bool LibraryListsVI(ZBLibrary* library, LinkIdentity const& vi);
// IsInAccessScope of the scope of the library's item for the identity: 1 or
// 0; -1 when the library has no such item.
int32_t LibraryItemInScope(ZBLibrary* library, LinkIdentity const& item, LinkIdentity const& caller);
void LibraryVersionWords(ZBLibrary* library, uint16_t version[4]);

// Fills the VI objects' hooks.
void InstallLibraryVIServices();
