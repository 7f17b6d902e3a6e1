/*
 * Makes project documents and fills them from a path or a text buffer, turning HRESULT results
 * into MgErr codes. Both open functions first make a default Project document, load into it, and
 * end in the same version check. A failure after the first step therefore leaves a live document
 * in out.
 */
#include "project/document/ProjectDocument.h"

#include <cerrno>
#include <new>

#include "manager/files/FileManager.h"
#include "platform/VRQGuid.h"
#include "project/document/ProjectData.h"
#include "project/document/ProjectDataItem.h"
#include "project/document/ProjectStringHell.h"

namespace {

inline constexpr MgErr kFileNotFound = 7;
inline constexpr MgErr kAccessRefused = 8;
inline constexpr MgErr kNoProjectData = 74;
inline constexpr MgErr kFileTooNew = 1125;

HRESULT MakeDocument(_zbProjectDataType kind, bool project, IzbProjectData** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    auto* document = new (std::nothrow) CProjectData;
    if (!document)
        return E_OUTOFMEMORY;
    // Counts start at 0, so this reference keeps the document alive while it is built. The Release
    // at the end destroys it unless QueryInterface has added a reference for the caller.
    document->AddRef();
    document->EnableObserverNotification(0);
    CProjectDataItem* root = nullptr;
    HRESULT r = document->NewItem(kind, &root);
    if (r == S_OK) {
        if (project) {
            root->SetAttribute(u"Type", u"Project");
            root->SetPersistentID(ql::vrq::Guid::make());
            SetProjectVersionAttribute(root, gZBVersionOldestCompatible);
        }
        document->SetRoot(root);
        // Gives back the reference from NewItem; SetRoot must run first, while root is still held.
        root->Release();
        r = document->QueryInterface(IID_IzbProjectData, reinterpret_cast<void**>(out));
    }
    document->EnableObserverNotification(1);
    document->Release();
    return r;
}

}  // namespace

HRESULT NewProjectDocument(IzbProjectData** out) {
    return MakeDocument(kzbProject, true, out);
}

HRESULT NewProjectDocumentOfKind(_zbProjectDataType kind, IzbProjectData** out) {
    return MakeDocument(kind, false, out);
}

MgErr OpenProjectFromPath(IzbProjectData** out, Path_t** path, int32_t autoUrlConversion) {
    if (NewProjectDocument(out) != S_OK)
        return mgArgErr;
    (*out)->SetAutoUrlConversion(autoUrlConversion);
    CProjectStringHell text;
    // Starts as a failure, so a path that cannot be turned into text is handled like a failed
    // load.
    HRESULT r = E_FAIL;
    if (PathToProjectString(path, &text, nullptr))
        r = (*out)->LoadFromURL(text.GetWideString().c_str(), 0);
    if (r < 0) {
        // The path is judged before the load result: a missing file gives 7 even when r is
        // E_ACCESSDENIED.
        if (!FIsAPath(path) || FIsEmptyPath(path) || FExists(path) == 0)
            return kFileNotFound;
        return r == E_ACCESSDENIED ? kAccessRefused : kNoProjectData;
    }
    return CheckProjectVersion(*out);
}

MgErr OpenProjectFromBuffer(IzbProjectData** out, Path_t** path, char const* text, std::size_t length) {
    if (NewProjectDocument(out) != S_OK)
        return mgArgErr;
    CProjectStringHell url;
    // A null, invalid or empty path just skips the URL. A usable path that cannot be set stops
    // here, before any text is parsed.
    if (path && FIsAPath(path) && !FIsEmptyPath(path) &&
        (!PathToProjectString(path, &url, nullptr) || (*out)->SetUrl(url.GetWideString().c_str()) != S_OK))
        return mgArgErr;
    if ((*out)->LoadFromBuffer(text, length, 0) < 0)
        return kNoProjectData;
    return CheckProjectVersion(*out);
}

MgErr CheckProjectVersion(IzbProjectData* document) {
    uint32_t version = 0;
    if (!document || document->GetVersion(&version) < 0)
        return kNoProjectData;
    // The library layer refuses documents older than the oldest compatible
    // version (1452); a plain document is accepted and marked for saving.
    if (version < gZBVersionOldestCompatible) {
        document->SetDirty(1);
        return mgNoErr;
    }
    // Both limits are inclusive: a version equal to gZBVersion is accepted, one above it gives
    // 1125.
    return version > gZBVersion ? kFileTooNew : MgErr{mgNoErr};
}
