/*
 * Answers the documentation selectors from a record the VI holds, which Load fills from the VI's
 * file on first use. Both entry points call Load before they look at the selector, so an
 * unreadable file fails a set or an unknown selector with the reader's error too. Sets change the
 * record in memory and write no file.
 */
#include "server/vis/vi/VIDocProperties.h"

#include <string>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZBSubString.h"
#include "panel/load/VIFileInfo.h"
#include "server/vis/values/PropertyValues.h"
#include "server/vis/vi/VIProperties.h"
#include "vi/VirtualInstrument.h"

namespace {

// The length is the handle's size, since these handles carry raw bytes without a count, unlike the
// LStrHandle that a set receives.
std::string TextOf(UHandle h) {
    return h ? std::string(reinterpret_cast<char const*>(*h), static_cast<size_t>(DSGetHandleSize(h))) : std::string();
}

MgErr Load(VirtualInstrument* vi, VIDocumentation** out) {
    VIDocumentation& doc = vi->Documentation();
    *out = &doc;
    if (doc.loaded)
        return mgNoErr;
    Path_t** const file = vi->GetVIPath();
    if (file && FIsAPath(file) && !FIsEmptyPath(file)) {
        UHandle description = nullptr;
        UHandle second = nullptr;
        Path_t** path = nullptr;
        MgErr const err = ReadVIFileDescription(file, nullptr, &description, &second, &path);
        if (!err) {
            doc.description = TextOf(description);
            doc.secondText = TextOf(second);
            doc.SetPath(path);
            // The record now holds the path; clearing the local keeps the FDestroyPath below from
            // freeing it.
            path = nullptr;
        }
        // The handles are released on success and on failure, which is why the error is returned
        // only afterwards, with loaded still false.
        DSDisposeHandle(description);
        DSDisposeHandle(second);
        FDestroyPath(&path);
        if (err)
            return err;
    }
    // A VI without a usable path gets here too, so its fields stay as they are and later calls
    // skip the file.
    doc.loaded = true;
    return mgNoErr;
}

MgErr StoreText(void* data, std::string const& text) {
    return LStrHandleSetFromBuf(static_cast<LStrHandle*>(data), reinterpret_cast<uint8_t const*>(text.data()),
                                static_cast<int32_t>(text.size()));
}

}  // namespace

MgErr GetDocProperty(VirtualInstrument* vi, uint32_t selector, void* data) {
    VIDocumentation* doc = nullptr;
    if (MgErr err = Load(vi, &doc))
        return err;
    switch (selector) {
        case 502: return StoreText(data, doc->description);
        case 532: return StoreText(data, doc->secondText);
        case 533: return StorePathValue(data, doc->GetPath());
        case 635: *static_cast<uint8_t*>(data) = doc->flag ? 1 : 0; return mgNoErr;
        default: return mgArgErr;
    }
}

MgErr SetDocProperty(VirtualInstrument* vi, uint32_t selector, void* data) {
    VIDocumentation* doc = nullptr;
    // Loading first matters for a set as well: otherwise a later first read would overwrite the
    // new value with the file's.
    if (MgErr err = Load(vi, &doc))
        return err;
    switch (selector) {
        case 532: {
            LStrHandle const h = *static_cast<LStrHandle*>(data);
            std::string const text = h && *h && (*h)->cnt > 0
                                         ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt))
                                         : std::string();
            if (text != doc->secondText) {
                doc->secondText = text;
                vi->MarkModified(kVIModifiedMask);
            }
            return mgNoErr;
        }
        case 533: {
            Path_t** const path = *static_cast<Path_t***>(data);
            Path_t** copy = path;
            if (path && FIsAPath(path) && !FIsEmptyPath(path)) {
                if (MgErr err = FPathToPath(&copy))
                    return err;
            } else {
                // Null makes SetPath drop the documentation path; the caller's own handle is not
                // kept in either branch.
                copy = nullptr;
            }
            doc->SetPath(copy);
            return mgNoErr;
        }
        case 635: doc->flag = *static_cast<uint8_t*>(data) != 0; return mgNoErr;
        default: return mgArgErr;
    }
}
