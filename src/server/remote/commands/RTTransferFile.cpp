// kOpkOpTransferFile (86).
#include "server/remote/commands/RTTransferFile.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "context/execbehavior/RTProtocol.h"
#include "manager/app/ExternalCode.h"
#include "manager/format/ZBExcept.h"
#include "manager/path/AutoPath.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "platform/PlatformFiles.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/connections/RTConfigKeys.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprotocolsupp";
constexpr uint32_t kFolderMode = 0755;

using Names = std::vector<std::string>;

// The first byte is the length, the characters follow it.
std::string PText(unsigned char const* p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

// The path's components; false for one that is not a plain file name.
bool PlainNames(Path_t** path, Names* names) {
    // Room for the length byte and the 255 characters it can count.
    unsigned char name[256];
    for (int32_t i = 0, depth = FDepth(path); i < depth; ++i) {
        if (FNthName(path, i, name) != mgNoErr || !IsPlainFileName(name))
            return false;
        names->push_back(PText(name));
    }
    return true;
}

// The first count names as an absolute path: {c, logs, a.txt} with a count of 2 gives "/c/logs",
// and a count of 0 gives "/".
std::string Join(Names const& names, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += "/" + names[i];
    return text.empty() ? "/" : text;
}

// The root's components from its text; false when it is not absolute.
bool RootNames(std::string const& root, Names* names) {
    AutoPath path;
    if (FTextToPath(root.data(), static_cast<int32_t>(root.size()), path.Var()) != mgNoErr || !FIsAbsPath(path.Get()))
        return false;
    return PlainNames(path.Get(), names);
}

bool Below(std::string const& canonical, std::string const& root) {
    // The prefix must end at a separator: "/c/logs" is below "/c", but "/cat" is not. The root "/"
    // already ends in one, so the next character is not tested for it.
    return canonical == root || (canonical.size() > root.size() && canonical.compare(0, root.size(), root) == 0 &&
                                 (root == "/" || canonical[root.size()] == '/'));
}

// Each folder from the root's first one down to the file's: an existing
// one must resolve below the root, a missing one is made.
MgErr MakeFolders(Names const& names, size_t rootDepth) {
    std::string canonicalRoot;
    // Stops before the last name, the file itself. With {c, logs, a.txt} and a rootDepth of 1,
    // "/c" is made and resolved as the root, then "/c/logs" is made and compared with it. With a
    // rootDepth of 0 canonicalRoot stays empty, and Below accepts any path that starts with '/'.
    for (size_t depth = 1; depth < names.size(); ++depth) {
        std::string const folder = Join(names, depth);
        PlatformFileStatus status;
        if (PlatformGetStatus(folder.c_str(), &status) != 0) {
            // EEXIST is no failure: the folder may have appeared since the status call, and it is
            // still resolved and compared below.
            if (int const e = PlatformMakeDir(folder.c_str(), kFolderMode); e && e != EEXIST)
                return MapOSError(e);
        }
        // Folders above the root are made when missing but not compared with anything.
        if (depth < rootDepth)
            continue;
        std::string canonical;
        if (int const e = PlatformCanonicalPath(folder.c_str(), &canonical))
            return e == EACCES ? mgArgErr : MapOSError(e);
        // The root may itself be a symbolic link, so its resolved form, not its configured text,
        // is what deeper folders are measured against.
        if (depth == rootDepth)
            canonicalRoot = canonical;
        else if (!Below(canonical, canonicalRoot))
            return mgArgErr;
    }
    return mgNoErr;
}

MgErr WriteFile(std::string const& file, uint8_t const* data, int32_t size) {
    PlatformFile* f = nullptr;
    // ELOOP means the file's own name is a symbolic link, which MakeFolders does not look at; it
    // is refused with the same error as a path outside the root.
    if (int const e = PlatformFileOpenNoFollow(file.c_str(), &f))
        return e == ELOOP ? mgArgErr : MapOSError(e);
    size_t const want = static_cast<size_t>(size);
    bool const written = want == 0 || PlatformFileWrite(f, data, want) == want;
    // Flush and close run even after a short write, so the file is closed on each path. Success
    // needs all three steps.
    int const flushed = PlatformFileFlush(f);
    int const closed = PlatformFileClose(f);
    if (written && !flushed && !closed)
        return mgNoErr;
    // A partly written file is not left behind. The close error is reported first, then the flush
    // error, and EIO when just the write fell short.
    PlatformRemoveFile(file.c_str());
    int const e = closed ? closed : flushed ? flushed : EIO;
    return MapOSError(e);
}

// The file's components below the root's and where the bytes start.
MgErr ReadTarget(uint8_t const* tail, int32_t tailSz, std::string const& root, Names* names, size_t* rootDepth,
                 int32_t* dataOffset) {
    if (!tail || tailSz <= 0)
        return mgArgErr;
    AutoPath path;
    int32_t const used = FUnFlattenPathFromBuffer(tail, path.Var(), tailSz);
    // The flattened path must end inside the tail; its length becomes the offset of the file's
    // bytes.
    if (used <= 0 || used > tailSz || !path.Get() || !FIsAPath(path.Get()))
        return mgArgErr;
    Names rootNames;
    if (!RootNames(root, &rootNames) || !PlainNames(path.Get(), names) || names->empty())
        return mgArgErr;
    if (FIsAbsPath(path.Get())) {
        // With the root {c}, {c, a.txt} passes, while {c} names the root itself and {d, a.txt}
        // lies elsewhere. A relative {a.txt} becomes {c, a.txt} below.
        if (names->size() <= rootNames.size() || !std::equal(rootNames.begin(), rootNames.end(), names->begin()))
            return mgArgErr;
    } else {
        names->insert(names->begin(), rootNames.begin(), rootNames.end());
    }
    *rootDepth = rootNames.size();
    *dataOffset = used;
    return mgNoErr;
}

}  // namespace

MgErr RTTransferTarget(uint8_t const* tail, int32_t tailSz, std::string const& root, std::string* file,
                       int32_t* dataOffset) {
    Names names;
    size_t rootDepth = 0;
    MgErr const err = ReadTarget(tail, tailSz, root, &names, &rootDepth, dataOffset);
    // Worked out from the names alone, with no folder made; *file is left as it was on an error.
    if (!err)
        *file = Join(names, names.size());
    return err;
}

int32_t TransferFile(RTEmbConnection*, RTCommandArgs const& args) {
    if (!IsValidRTProtocol(args.protocol)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "Protocol Object is disposed!!!";
        return 0;
    }
    std::string const root = RTCfgText(kRTTransferRootKey, kRTDefaultTransferRoot);
    Names names;
    size_t rootDepth = 0;
    int32_t at = 0;
    MgErr err = ReadTarget(args.tail, args.tailSize, root, &names, &rootDepth, &at);
    std::string const file = err ? std::string() : Join(names, names.size());
    if (!err)
        err = MakeFolders(names, rootDepth);
    // The size cannot be negative, as ReadTarget refuses a path longer than the tail.
    if (!err)
        err = WriteFile(file, args.tail + at, args.tailSize - at);
    if (err)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "TransferFile: error " << err << " writing \"" << file.c_str() << "\"";
    // Sent on success and failure alike, since err is how the host learns the outcome; the handler
    // returns 1 in both cases.
    RTAckRequest(args, nullptr, args.HostChannel(), err);
    return 1;
}
