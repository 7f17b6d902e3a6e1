#include "server/remote/frontpanel/message/FPVIImage.h"

#include <cstring>
#include <iterator>

#include "context/app/ZBContext.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/VIExecState.h"
#include "linker/locate/VIByPath.h"
#include "linker/vilife/VIPurge.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "server/remote/download/RTHostView.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/paneldata/RTPanelPack.h"
#include "vi/LinkIdentity.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";
constexpr MgErr kNoContext = 1011;
constexpr MgErr kLoadFailed = 1011;
constexpr MgErr kNotExecutable = 1003;
constexpr int32_t kPanelLoadOptions = 0x84000;
constexpr int32_t kDebugLoadOptions = 0x0A018400;
constexpr uint32_t kLoggingToFile = 0x20;
constexpr uint32_t kLoggingToHost = 0x8000;

// VI types whose panel data the image carries.
bool HasPanel(int16_t type) {
    return type == 2 || type == 10 || type == 12 || type == 13 || type == 11 || type == 4;
}

uint32_t Word(uint8_t const* tail, uint32_t offset) {
    return static_cast<uint32_t>(GetALong(tail + offset));
}

void PStrAt(uint8_t const* tail, uint32_t offset, unsigned char* out) {
    std::memcpy(out, tail + offset, 1 + size_t{tail[offset]});
}

// The blocks in their order: which of them the load keeps.
enum Keep { kSkip, kCode, kPath, kPanelData };
constexpr Keep kPanelBlocks[] = {kCode, kSkip, kPanelData, kSkip, kSkip, kSkip};
constexpr Keep kDebugBlocks[] = {kCode, kSkip, kPath, kSkip, kPanelData, kSkip, kSkip, kSkip, kSkip};

bool PanelLoadable(int32_t type) {
    return type == 2 || type == 10 || type == 11 || type == 12 || type == 13;
}

// The compiled image opened as a resource file in memory and loaded under
// the descriptor's name in the context (with the flattened path of a
// debugging client); the loader refuses code for another processor.
MgErr LoadImage(ZBContext* context, FPVIImage const& image, bool debug, VirtualInstrument** out) {
    if (image.name[0] == 0 || image.code.size == 0)
        return kLoadFailed;
    UHandle const code = DSNewHandle(image.code.size);
    if (!code)
        return mFullErr;
    std::memcpy(*code, image.code.data, image.code.size);
    RsrcFile_t* file = nullptr;
    if (ROpenFileRefnum(nullptr, 1, &file, nullptr, nullptr, code) != mgNoErr) {
        DSDisposeHandle(code);
        return kLoadFailed;
    }
    Path_t** path = nullptr;
    if (debug && image.path.size > 0 &&
        FUnFlattenPathFromBuffer(image.path.data, &path, static_cast<int32_t>(image.path.size)) <= 0)
        path = nullptr;
    LinkIdentity const id(image.name, context, path, LinkIdentity::kArchiveUnknown);
    MgErr err = mgNoErr;
    LoadVIByPath(id, out, debug ? kDebugLoadOptions : kPanelLoadOptions, nullptr, &err, file, 0);
    CloseLoadResFile(*out, file);
    if (path)
        FDisposePath(path);
    if (!*out) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "LoadVIFromMemImage: " << DbgFmtPStr(image.name) << " did not load (" << err << ")";
        return kLoadFailed;
    }
    return mgNoErr;
}

// The panel data into the new data space, and the descriptor's logging
// bits of word 8 into the VI's state and its data space.
MgErr ApplyDescriptor(VirtualInstrument* vi, FPVIImage const& image) {
    DataSpace* const ds = vi->GetDataBlock();
    if (ds && image.panelData.size > 0 && HasPanel(vi->GetVIType())) {
        UHandle block = nullptr;
        if (MgErr const err = DSNewHandleFromPtr(image.panelData.data, &block, image.panelData.size))
            return err;
        MgErr const err = UnpackPanelData(ds->Header(), block, static_cast<int32_t>(image.panelData.size), true);
        DSDisposeHandle(block);
        if (err)
            return err;
    }
    uint32_t state = vi->GetVIInstrState();
    if (image.flags & kLoggingToFile) {
        state |= kLoggingToFile;
        if (ds)
            RTHostBytesOf(ds).logging |= kRTLogToFile;
    }
    if (image.flags & kLoggingToHost) {
        state |= kLoggingToHost;
        if (ds)
            RTHostBytesOf(ds).logging |= kRTLogToHost;
    }
    vi->SetVIInstrState(state);
    return mgNoErr;
}

}  // namespace

MgErr FPPParseVIImage(uint8_t const* tail, uint32_t size, bool remoteDebug, FPVIImage* out) {
    *out = FPVIImage{};
    if (!tail || size < kFPImageDescriptorSize)
        return mgArgErr;
    out->flags = Word(tail, 8);
    PStrAt(tail, 16, out->name);
    PStrAt(tail, 272, out->requestedName);
    out->word528 = Word(tail, 528);
    out->word532 = Word(tail, 532);
    out->viType = static_cast<int32_t>(Word(tail, 536));
    out->stateByte = static_cast<uint8_t>(Word(tail, 544));
    out->panelByte = static_cast<uint8_t>(Word(tail, 548));
    out->probeVIRef = Word(tail, 564);
    out->probeNode = Word(tail, 568);
    out->probeParam = Word(tail, 572);
    out->dsHeaderWord = Word(tail, 576);
    uint32_t at = kFPImageDescriptorSize;
    auto walk = [&](Keep const* keeps, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (size - at < sizeof(uint32_t))
                return false;
            uint32_t length = 0;
            std::memcpy(&length, tail + at, sizeof length);
            at += sizeof(uint32_t);
            if (length > size - at)
                return false;
            FPByteSpan const span{tail + at, length};
            if (keeps[i] == kCode)
                out->code = span;
            else if (keeps[i] == kPath)
                out->path = span;
            else if (keeps[i] == kPanelData)
                out->panelData = span;
            at += length;
        }
        return true;
    };
    bool const ok =
        remoteDebug ? walk(kDebugBlocks, std::size(kDebugBlocks)) : walk(kPanelBlocks, std::size(kPanelBlocks));
    return ok ? mgNoErr : MgErr{mgArgErr};
}

MgErr LoadVIFromMemImage(ZBContext* context, uint8_t const* tail, uint32_t size, VirtualInstrument** vi,
                         FPConnection const* conn) {
    if (vi)
        *vi = nullptr;
    if (!context || !ZBContextIsValid(context))
        return kNoContext;
    bool const debug = conn && conn->remoteDebug;
    FPVIImage image;
    if (FPPParseVIImage(tail, size, debug, &image) != mgNoErr)
        return mgArgErr;
    if (!debug && !PanelLoadable(image.viType)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Remote Panels cannot handle non-kStdVIType!";
        return kFPErrNotStandardVI;
    }
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "LoadVIFromMemImage: viSize = " << image.code.size << ", opDataHandleSz = " << image.panelData.size;
    VirtualInstrument* loaded = nullptr;
    if (MgErr const err = LoadImage(context, image, debug, &loaded))
        return err;
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "Successfully loaded " << DbgFmtPStr(loaded->Identity().GetQualifiedPName());
    SetVINeedsState(loaded, 1);
    if (!debug && loaded->GetExecState() == 0) {
        CloseVI(loaded);
        return kNotExecutable;
    }
    if (MgErr const err = ApplyDescriptor(loaded, image)) {
        CloseVI(loaded);
        return err;
    }
    if (vi)
        *vi = loaded;
    return mgNoErr;
}
