// The item types of project files: type names and their GUIDs, both ways.
#pragma once

#include "platform/VRQGuid.h"
#include "project/document/ProjectStringHell.h"

namespace projtypes {

// The identifiers with a type name, in table order, and the one without.
enum Row : int {
    kSoftwareRoot, kVI, kDocument, kSoftwareFolder, kLibrary, kUDClassLib, kXCtlLibrary, kZIdevLibrary,
    kPropertyDefVI, kPrivateDataCtl, kNonFile, kGIAbilityVI, kPropertyVI, kXIMethodVI, kPropertyFolder,
    kBuildEXE, kBuildDLL, kBuildSourceDistribution, kBuildInstaller, kBuildZip, kRowCount
};
char const* RowName(int row);
ql::vrq::Guid const& RowID(int row);
ql::vrq::Guid const& IOServerItemID();

}  // namespace projtypes

bool IsGUIDInheritedFromCProjectAbstractLibraryItem(ql::vrq::Guid const& id);
// Table names, then the legacy names, then GUID text; else the null GUID.
void TypeNameToGUID(CProjectStringHell const& name, ql::vrq::Guid* out);
void TypeNameToGUIDText(CProjectStringHell const& name, CProjectStringHell* out);
// The type name, or the GUID text for an identifier without one.
void GUIDToTypeName(ql::vrq::Guid const& id, CProjectStringHell* out);
