/*
 * Keeps the texts, words and filter of one record and resolves entry points by name. A request
 * goes from slot to name, then to LoadLibrary, which loads the library once under a lock, and then
 * to the symbol lookup. The filter has no library of its own and asks its owner record through the
 * same lookup. Names and directory have to be set before the first request, because the load reads
 * them.
 */
#include "objmgr/generic/RCGenSessionInfo.h"

#include <cstring>
#include <new>

#include "manager/net/NetAddress.h"
#include "manager/path/AutoPath.h"
#include "manager/report/DebugStream.h"
#include "objmgr/core/OMRCClass.h"
#include "objmgr/core/ObjMgrServices.h"
#include "objmgr/generic/RCGenPaths.h"

static const char _rcsid_[] = "";

namespace {

// Indexed by RCGenProcSlot, whose order differs from that of RCGenText: slot 2, the save entry, is
// text field 5. A new slot needs its name at the same position here.
constexpr RCGenText kSlotNames[kRCGenProcSlots] = {
    RCGenText::kOpenProc,       RCGenText::kCloseProc,   RCGenText::kSaveProc,
    RCGenText::kRestoreProc,    RCGenText::kCopyProc,    RCGenText::kInfoProc,
    RCGenText::kEventUnregProc, RCGenText::kContextOpenProc, RCGenText::kFreeSavedProc,
};

char const* TextOf(RCGenOwnedText const& t) {
    return t ? t->c_str() : nullptr;
}

// The IPv4 address (first octet in the high byte) of the host of a URL
// "scheme://host[:port][/...]"; 0 when it holds none.
uint32_t AddressOfURL(std::string const& url) {
    std::size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    std::size_t const end = url.find_first_of(":/", start);
    std::string const host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The host has to fit a Pascal string for NCParseIPArray, hence the limit of 255.
    if (host.empty() || host.size() > 255)
        return 0;
    unsigned char text[256];
    text[0] = static_cast<unsigned char>(host.size());
    std::memcpy(text + 1, host.data(), host.size());
    uint32_t ip = 0;
    return NCParseIPArray(text, &ip) == mgNoErr ? ip : 0;
}

// The URL comes from an optional service; without it, or when it finds no URL, the address is 0
// and the filter is still called.
uint32_t TargetAddress(void const* object) {
    std::string url;
    auto targetURL = GetObjMgrServices().objectTargetURL;
    return targetURL && targetURL(object, &url) ? AddressOfURL(url) : 0;
}

}  // namespace

MgErr InitValue(RCGenOwnedText* field, char const* text) {
    MgErr const err = text ? OMCopyText(field, text) : MgErr{mgNoErr};
    if (err)
        DebugStream("objmgr/RCGenSessionInfo", __LINE__, _rcsid_, kDPrintf) << "Could not allocate memory buffer.";
    return err;
}

RCGenFilterInfo::RCGenFilterInfo(char const* modeText, char const* procName) {
    InitValue(&m_modeText, modeText);
    InitValue(&m_procName, procName);
}

MgErr RCGenFilterInfo::GetProc(void** entry) const {
    *entry = nullptr;
    // No name or no owner is not an error: the entry stays null, and Call then returns 0.
    if (!m_procName || !m_owner)
        return mgNoErr;
    return m_owner->FindProc(m_procName->c_str(), entry);
}

// The result is either the error of the lookup or whatever the entry point returns. A record
// without a mode text takes the non-filtering way and so needs an object.
int32_t RCGenFilterInfo::Call(void const* object, void* a, void* b, void* c) const {
    void* entry = nullptr;
    if (MgErr err = GetProc(&entry))
        return err;
    if (!entry || !a)
        return mgNoErr;
    bool const filtering = m_modeText && *m_modeText == "filtering";
    if (!filtering && !object)
        return mgNoErr;
    // Worked out before the external-call state is saved, so that only the library's own code runs
    // inside that state.
    uint32_t const address = filtering ? 0 : TargetAddress(object);
    RCGenExtCodeCall const call;
    if (filtering)
        return reinterpret_cast<int32_t (*)(void*, void*, void*)>(entry)(a, b, c);
    // This form has a fourth argument, so the library's function must be declared to match the
    // mode text.
    return reinterpret_cast<int32_t (*)(void*, void*, void*, uint32_t)>(entry)(a, b, c, address);
}

// The record starts with a filter that names nothing. If it cannot be allocated, Filter() returns
// null.
RCGenSessionInfo::RCGenSessionInfo(RCGenLibraryOrigin origin)
    : m_filter(new (std::nothrow) RCGenFilterInfo), m_origin(origin) {
    if (m_filter)
        m_filter->SetOwner(this);
}

RCGenSessionInfo::~RCGenSessionInfo() {
    FDestroyPath(&m_libraryPath);
    // Entry points obtained from this record must not be used after this.
    UnloadExternalLibrary(m_libHandle);
}

MgErr RCGenSessionInfo::SetText(RCGenText field, char const* text) {
    return InitValue(&m_texts[static_cast<std::size_t>(field)], text);
}

char const* RCGenSessionInfo::Text(RCGenText field) const {
    return TextOf(m_texts[static_cast<std::size_t>(field)]);
}

// Goes on after a failure and returns the first error, so a failed call can leave some fields new
// and others old. A library that is already loaded stays in use; the new path counts only for a
// later load.
MgErr RCGenSessionInfo::Set(RCGenValues const& values, char const* libraryDir) {
    MgErr first = mgNoErr;
    auto keep = [&first](MgErr err) {
        if (!first)
            first = err;
    };
    for (std::size_t i = 0; i < kRCGenTextCount; ++i)
        keep(InitValue(&m_texts[i], values.texts[i]));
    for (std::size_t i = 0; i < kRCGenWordCount; ++i)
        if (values.words[i])
            m_words[i] = *values.words[i];
    // The old filter goes first, so values.filter must not point to this record's own filter.
    m_filter.reset();
    if (values.filter) {
        // Only the two texts are copied. The owner is set anew, since the given filter may point
        // to another record or to none.
        m_filter.reset(new (std::nothrow) RCGenFilterInfo(TextOf(values.filter->ModeText()),
                                                          TextOf(values.filter->ProcName())));
        if (m_filter)
            m_filter->SetOwner(this);
        else
            keep(mFullErr);
    }
    // Runs after the texts are stored, so it uses the new library name, or the kept one when none
    // was given.
    keep(BuildPathFromText(&m_libraryPath, nullptr, libraryDir, Text(RCGenText::kLibraryName)));
    return first;
}

char const* RCGenSessionInfo::ProcName(int32_t slot) const {
    return slot >= 0 && slot < kRCGenProcSlots ? Text(kSlotNames[slot]) : nullptr;
}

MgErr RCGenSessionInfo::GetProc(int32_t slot, void** proc) {
    if (!proc)
        return mgNoErr;
    *proc = nullptr;
    char const* name = ProcName(slot);
    return name ? FindProc(name, proc) : mgNoErr;
}

MgErr RCGenSessionInfo::FindProc(char const* name, void** proc) {
    *proc = nullptr;
    MODULE_ID library = nullptr;
    if (MgErr err = LoadLibrary(&library))
        return err;
    // A library that did not load gives a null entry with result 0, so callers have to test the
    // entry as well as the error.
    if (!library)
        return mgNoErr;
    char* value = nullptr;
    if (moduleSymFind(library, name, &value) != OK)
        return kExtCodeSymbolNotFound;
    *proc = value;
    return mgNoErr;
}

MgErr RCGenSessionInfo::LoadLibrary(MODULE_ID* handle) {
    if (!handle)
        return mgArgErr;
    // Held during the whole load, so that a second thread waits and then finds the handle set. A
    // failed load leaves the handle null, and the next request tries again.
    std::lock_guard<std::mutex> const hold(m_libLock);
    if (m_libHandle) {
        *handle = m_libHandle;
        return mgNoErr;
    }
    *handle = nullptr;
    char const* libraryName = Text(RCGenText::kLibraryName);
    if (!libraryName)
        return fnfErr;
    AutoPath path(FEmptyPath(nullptr));
    if (!path.Get() || (m_libraryPath && FPathCpy(path.Get(), m_libraryPath) != mgNoErr)) {
        DebugStream("objmgr/RCGenSessionInfo", __LINE__, _rcsid_, kDPrintf) << "Could not allocate path.";
        return mFullErr;
    }
    // Checked before the copy, as the length byte and the buffer hold at most 255 characters.
    if (std::strlen(libraryName) > 255)
        return mFullErr;
    unsigned char name[256];
    name[0] = static_cast<unsigned char>(std::strlen(libraryName));
    std::memcpy(name + 1, libraryName, name[0]);
    if (MgErr err = RCGenSetLibExtension(name))
        return err;
    // The last component is the library name as given, so it is replaced by the one with the
    // host's extension: in a/b/x the depth is 3 and index 2 is set. An empty path gets the name as
    // its only component, and RCGenLoadLibrary then searches the allowed folders.
    MgErr const err = FDepth(path.Get()) > 0 ? FSetNthName(path.Get(), name, FDepth(path.Get()) - 1)
                                              : FAppendName(path.Get(), name);
    if (err)
        return err;
    m_libHandle = RCGenLoadLibrary(path.Get(), m_origin);
    *handle = m_libHandle;
    return mgNoErr;
}
