// kOpDownLoadZBSB (20) and kOpTestDLLLoadable (85).
#include "server/remote/commands/RTCodeLibraries.h"

#include <cstring>
#include <string>

#include "context/execbehavior/RTProtocol.h"
#include "linker/base/LoadState.h"
#include "linker/locate/CodeLibraries.h"
#include "manager/app/ExternalCode.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/ResourceManager.h"
#include "panel/load/CINFromFile.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/download/RTDownload.h"
#include "server/remote/download/RTStateSenders.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "vi/LinkIdentity.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprotocolsupp";
constexpr MgErr kNoHostChannelErr = 74;
constexpr size_t kNameOffset = 8;
constexpr size_t kCodeLengthOffset = 268;
constexpr size_t kBlockLengthOffset = 272;
// Any name's length byte and text lie before the code's length.
static_assert(kNameOffset + sizeof RTZBSBTail::name <= kCodeLengthOffset);

DebugStream Report(int line, _DebugOutputLevel level = kDPrintf) {
    return DebugStream(kSource, line, _rcsid_, level);
}

bool ProtocolLive(RTCommandArgs const& args) {
    if (IsValidRTProtocol(args.protocol))
        return true;
    Report(__LINE__, kDWarnInternal) << "Protocol Object is disposed!!!";
    return false;
}

// The library from its code: a resource-file image goes through the VI
// loader's reading of code-interface resources, a bare image becomes the
// library's code.
MgErr LoadLibrary(RTEmbConnection* conn, RTZBSBTail const& tail, LinkIdentity* id) {
    LoadState ls(0, conn->context);
    MgErr err = mgNoErr;
    if (!tail.resourceForm) {
        MakeCINLinkObj(&err, id, &ls, tail.code, tail.codeSize);
        return err;
    }
    UHandle const image = DSNewHandle(static_cast<uint32_t>(tail.codeSize));
    if (!image)
        return mFullErr;
    if (tail.codeSize > 0)
        std::memcpy(*image, tail.code, static_cast<size_t>(tail.codeSize));
    RsrcFile_t* file = nullptr;
    if ((err = ROpenFileRefnum(nullptr, 1, &file, nullptr, nullptr, image)) != mgNoErr) {
        DSDisposeHandle(image);
        return err;
    }
    {
        RFReader reader(RsrcRefnumValue(file));
        ReadCINFromFile(&err, id, &ls, &reader, nullptr);
    }
    RCloseFile(file);
    return err;
}

std::string PText(unsigned char const* p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

class PathList {
public:
    PathList() = default;
    ~PathList() { Clear(); }
    PathList(PathList const&) = delete;
    PathList& operator=(PathList const&) = delete;

    std::vector<Path_t**> paths;
    void Clear() {
        for (Path_t**& p : paths)
            FDestroyPath(&p);
        paths.clear();
    }
};

// The paths of the loadability request: N, then N flattened paths; false
// when the tail does not hold them.
bool ReadPaths(uint8_t const* tail, int32_t tailSz, PathList* list) {
    if (!tail || tailSz < 4)
        return false;
    int32_t const n = GetALong(tail);
    // Each flattened path takes at least its 8-byte magic and length.
    if (n < 0 || n > (tailSz - 4) / 8)
        return false;
    int32_t at = 4;
    list->paths.assign(static_cast<size_t>(n), nullptr);
    for (Path_t**& path : list->paths) {
        int32_t const left = tailSz - at;
        int32_t const used = FUnFlattenPathFromBuffer(tail + at, &path, left);
        if (used <= 0 || used > left)
            return false;
        at += used;
    }
    return true;
}

// Whether the library of the path's last component loads; it is unloaded
// again at once. A name with a NUL byte names no library (its C text would
// name another).
uint32_t TestOne(int32_t index, Path_t** path) {
    Report(__LINE__) << "Path received #" << index << ": " << path;
    MODULE_ID library = nullptr;
    unsigned char const* const name = FIsAPath(path) && FDepth(path) > 0 ? FLastNamePtr(path) : nullptr;
    if (IsPlainFileName(name))
        LoadResourceDirLibrary(PText(name).c_str(), &library);
    if (!library) {
        Report(__LINE__) << "library is unloadable";
        return 0;
    }
    Report(__LINE__) << "library handle = " << reinterpret_cast<void const*>(library);
    UnloadExternalLibrary(library);
    return 1;
}

}  // namespace

MgErr RTReadZBSBTail(uint8_t const* tail, int32_t tailSz, RTZBSBTail* out) {
    *out = RTZBSBTail();
    if (!tail || tailSz < 4)
        return mgArgErr;
    out->hostChannel = static_cast<uint32_t>(GetALong(tail));
    if (tailSz < kRTZBSBCodeOffset)
        return mgArgErr;
    out->resourceForm = GetALong(tail + 4) != 0;
    std::memcpy(out->name, tail + kNameOffset, tail[kNameOffset] + 1u);
    int32_t const room = tailSz - kRTZBSBCodeOffset;
    int32_t const length = GetALong(tail + (out->resourceForm ? kCodeLengthOffset : kBlockLengthOffset));
    if (length < 0 || length > room)
        return mgArgErr;
    out->code = tail + kRTZBSBCodeOffset;
    out->codeSize = length;
    return mgNoErr;
}

int32_t FinishDownLoadZBSB(RTEmbConnection* conn, RTCommandArgs const& args) {
    if (!ProtocolLive(args))
        return 0;
    RTZBSBTail tail;
    MgErr err = RTReadZBSBTail(args.tail, args.tailSize, &tail);
    if (!err && !tail.hostChannel) {
        Report(__LINE__, kDWarnInternal) << "FinishDownLoadZBSB: no hostChannelID";
        err = kNoHostChannelErr;
    } else if (err) {
        Report(__LINE__, kDWarn) << "FinishDownLoadZBSB: the tail does not hold the library";
    }
    if (!err) {
        LinkIdentity id(tail.name, conn->context, nullptr, LinkIdentity::kArchiveUnknown);
        if (FindCINLinkObj(id, 0))
            Report(__LINE__) << "ZBSB \"" << DbgFmtPStr(tail.name) << "\" already exists";
        else
            err = LoadLibrary(conn, tail, &id);
    }
    RTQueueAck(conn, nullptr, tail.hostChannel, args.replyOpCode, err, args.Seq(), 0);
    return 1;
}

int32_t TestDLLLoadable(RTEmbConnection* conn, RTCommandArgs const& args) {
    PathList list;
    if (!ReadPaths(args.tail, args.tailSize, &list)) {
        Report(__LINE__, kDWarn) << "TestDLLLoadable: the tail does not hold its paths";
        list.Clear();
    }
    std::vector<Path_t**> const& paths = list.paths;
    std::vector<uint32_t> words;
    words.reserve(paths.size());
    {
        struct FetchContext {
            explicit FetchContext(void* context) {
                SetContextForFetchDll(context);
                gSafeToFetchDLLs = 1;
            }
            ~FetchContext() {
                gSafeToFetchDLLs = 0;
                SetContextForFetchDll(nullptr);
            }
        } const fetching(conn->context);
        for (size_t i = 0; i < paths.size(); ++i)
            words.push_back(TestOne(static_cast<int32_t>(i), paths[i]));
    }
    if (RTProtocolPart* const part = FindProtocolPart(args.protocol)) {
        part->loadability = std::move(words);
        part->loadabilityPending = true;
    }
    RTAckRequest(args, nullptr, args.HostChannel(), mgNoErr);
    return 1;
}

UHandle RTTakeLoadabilityResult(RTProtocol* protocol) {
    RTProtocolPart* const part = FindProtocolPart(protocol);
    if (!part || !part->loadabilityPending)
        return nullptr;
    std::vector<uint32_t> const words = std::move(part->loadability);
    part->loadability.clear();
    part->loadabilityPending = false;
    UHandle const h = DSNewHandle(static_cast<uint32_t>(4 * (words.size() + 1)));
    if (!h)
        return nullptr;
    SetALong(*h, static_cast<int32_t>(words.size()));
    for (size_t i = 0; i < words.size(); ++i)
        SetALong(*h + 4 * (i + 1), static_cast<int32_t>(words[i]));
    return h;
}

void InstallCodeLibraryServices() {
    GetRTBuildHooks().takeLoadabilityResult = RTTakeLoadabilityResult;
}
