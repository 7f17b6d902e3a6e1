/*
 * Keeps link objects for plain files, each holding the modification date of its file.
 * LoadRefeeViaFileLocator first looks for an existing object and otherwise runs a locator and
 * builds an object from the located identity, whose constructor reads the date. FilePathChanged
 * covers the later life: for each application context it finds the file's object, rereads the date
 * and then notifies the refers. Both date reads go through ReadModDate, so an unreadable file
 * shows as date 0 and a debug line, not as an error code.
 */
#include "linker/refs/FilePathLinkObj.h"

#include "context/app/ContextListIter.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/base/LoadState.h"
#include "linker/locate/FileLocator.h"
#include "manager/files/FileManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "vi/LinkIdentity.h"

static const char _rcsid_[] = "";

namespace {
constexpr char kModule[] = "linker/linker";

// The locator of a plain file; a failed locate under a load that does not
// search records nothing.
class FilePathLinkObjLocator : public FileLocator {
public:
    FilePathLinkObjLocator(LinkIdentity const& id, LoadState* ls) : FileLocator(id, kLinkObjFilePath, ls, 0) {}
    void GetPromptOptions(int32_t* a, int32_t* b, int32_t* c) override {
        *a = 328;
        *b = 16;
        *c = -1;
    }
    void FinalizeLocateFile(MgErr err) override {
        // Only a failure combined with kLoadNoSearch stops here; a success, or a failure under a
        // load that may search, goes on to the base class.
        if (err != mgNoErr && (LoadFlags() & kLoadNoSearch))
            return;
        FileLocator::FinalizeLocateFile(err);
    }
};

// The file's date, 0 with the report when it cannot be read.
uint32_t ReadModDate(Path_t** path, char const* who, int line) {
    uint32_t date = 0;
    int32_t readOnly = 0;
    MgErr const err = FGetModDate(path, nullptr, &date, &readOnly);
    if (err == mgNoErr)
        return date;
    DebugStream(kModule, line, _rcsid_, kDPrintf)
        << who << static_cast<int>(err) << "; Couldn't get mod date on file " << '"' << path << '"';
    // The literal 0 is returned instead of date, so whatever a failed FGetModDate left in the
    // variable never reaches the object.
    return 0;
}
}  // namespace

FilePathLinkObj::FilePathLinkObj(LinkIdentity const& id) : LinkObj(id) {
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << "##### FilePathLinkObj::constructor: this=" << static_cast<void const*>(this);
    m_modDate = ReadModDate(Identity().GetPath(), "FilePathLinkObj: err=", __LINE__);
}

FilePathLinkObj::~FilePathLinkObj() {
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << "##### FilePathLinkObj::destructor: this=" << static_cast<void const*>(this);
}

bool FilePathLinkObj::InheritsFrom(uint32_t code) const {
    return LinkObjKindAccepts(kLinkObjFilePath, code);
}

uint32_t FilePathLinkObj::GetType() const {
    return kLinkObjFilePath;
}

void FilePathLinkObj::UpdateModDateFromFile() {
    m_modDate = ReadModDate(Identity().GetPath(), "FilePathLinkObj::UpdateModDateFromFile: err=", __LINE__);
}

LinkObj* LoadRefeeViaFileLocator(MgErr* err, LinkIdentity const& id, LoadState* ls) {
    MgErr local = mgNoErr;
    // error refers to the caller's variable or to the local one, so the rest of the function can
    // set it without testing err for null again.
    MgErr& error = err ? *err : local;
    error = mgNoErr;
    // An object that already exists is returned with the date it holds; the file is not read again
    // on this route.
    if (LinkObj* const existing = LinkObj::FindInBucketsByFileSameContext(id, kLinkObjFilePath))
        return existing;
    FilePathLinkObjLocator locator(id, ls);
    error = locator.LocateFile();
    if (error != mgNoErr)
        return nullptr;
    // The object takes the locator's identity, not id, because its constructor reads the date from
    // the path in the identity it is given.
    auto* obj = new FilePathLinkObj(locator.Identity());
    // The pointer is returned whatever the completion reports, so a non-null result alone does not
    // mean success; the caller has to look at *err too.
    error = LinkObj::CompleteCreation(obj, ls);
    return obj;
}

MgErr FilePathChanged(Path_t** path) {
    unsigned char name[256] = {};
    // Without a name no identity can be built, so this error ends the call before any context is
    // visited.
    if (MgErr err = FNamePtr(path, name))
        return err;
    ContextListIter contexts;
    for (ZBContext* context = contexts.GetContext(); context; context = contexts.NextContext()) {
        // An identity includes its application context, so the same name and path need a new
        // identity, and a new lookup, for each context.
        LinkIdentity const id(name, context, path, LinkIdentity::kArchiveUnknown);
        LinkObj* const obj = LinkObj::FindInBuckets(id, kLinkObjFilePath);
        // A context that does not hold the file is normal and is skipped. The kind check is what
        // makes the static_cast below valid.
        if (!obj || !obj->InheritsFrom(kLinkObjFilePath))
            continue;
        static_cast<FilePathLinkObj*>(obj)->UpdateModDateFromFile();
        // Comes after the reread, so that a refer asking for ModDate while it is being told gets
        // the new value.
        obj->TellRefersIChanged();
    }
    return mgNoErr;
}
