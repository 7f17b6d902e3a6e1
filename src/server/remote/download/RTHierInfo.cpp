#include "server/remote/download/RTHierInfo.h"

#include "data/flatten/ZBDataWriter.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkObjIterator.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/download/RTAppTree.h"
#include "server/remote/download/RTVISignatures.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprotocolsupp";
constexpr uint32_t kVIFlagClone = 0x40000;

// A library, or a VI that starts an application of its own.
bool StartsApp(LinkObj* obj) {
    if (obj->GetType() == kLinkObjLibrary)
        return true;
    VirtualInstrument const* const vi = VIOfLinkObj(obj);
    if (!vi)
        return false;
    int16_t const type = vi->GetVIType();
    return CountRealCallers(vi) == 0 && type != VirtualInstrument::kPxCallerVI &&
           type != VirtualInstrument::kPxCalleeVI && !(vi->GetVIFlags() & kVIFlagClone);
}

int32_t ChannelOf(LinkObj* obj) {
    auto const channel = GetRTChannelHooks().ezbChannel;
    return channel ? static_cast<int32_t>(channel(obj)) : 0;
}

// The signature word kept for the VI, then five words of its top-level data
// space header (the words the target keeps from reserved284 on).
void WriteVIWords(ZBDataWriter& w, VirtualInstrument* vi) {
    auto const kept = gRTCachedVISignaturesList.find(vi);
    w.WriteU32(kept != gRTCachedVISignaturesList.end() ? kept->second.word : 0);
    DataSpace* const space = vi->GetDataBlock();
    DSHeader const* const ds = space ? space->Header() : nullptr;
    uint32_t const words[5] = {ds ? ds->reserved284 : 0, ds ? ds->reserved288 : 0, ds ? ds->reserved292 : 0,
                               ds ? static_cast<uint32_t>(ds->dcoCount) : 0,
                               ds ? static_cast<uint32_t>(ds->dcoTableOffset) : 0};
    for (uint32_t const word : words)
        w.WriteU32(word);
}

MgErr WriteEntry(ZBDataWriter& w, LinkObj* obj) {
    VirtualInstrument* const vi = VIOfLinkObj(obj);
    if (!vi && obj->GetType() != kLinkObjLibrary) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "SendHierInfo: Don't know how to send info for " << DbgFmtQuadChar(obj->GetType());
        return mgArgErr;
    }
    if (MgErr const err = obj->Identity().Flatten(&w, nullptr))
        return err;
    w.Write4Char(static_cast<int32_t>(vi ? kLinkObjVI : obj->GetType()));
    w.WriteI32(ChannelOf(obj));
    if (vi) {
        w.WriteI16(vi->GetVIType());
        w.WriteU32(vi->GetVIFlags());
        w.WriteI32(CountRealCallers(vi));
        w.WriteI32(vi->Callers().Size());
        WriteVIWords(w, vi);
    }
    return w.GetError();
}

}  // namespace

MgErr WriteHierInfo(ZBContext* context, int32_t* startupApp, std::vector<uint8_t>* bytes) {
    std::vector<LinkObj*> marked;
    int32_t count = 0;
    for (LinkObjIterator it(kLinkObjDownLoadable); it.NotDone(); it.Increment()) {
        LinkObj* const obj = it.Current();
        if (obj && obj->Identity().GetContext() == context && StartsApp(obj))
            count += MarkApp(obj, &marked);
    }
    if (count < 1)
        *startupApp = 0;
    HandleOutputBuf buffer(1024);
    MgErr err = mgNoErr;
    {
        ZBDataWriter w(&buffer, kRTHierInfoVersion, 0, kBigEndianizer);
        w.WriteI32(*startupApp);
        w.WriteI32(count);
        for (LinkObj* const obj : marked)
            if ((err = WriteEntry(w, obj)) != mgNoErr)
                break;
        if (!err)
            err = w.GetError();
    }
    if (err)
        return err;
    DSHandle const written = buffer.GetHandle(false);
    if (!written)
        return mFullErr;
    uint32_t const n = buffer.GetBytesWritten();
    bytes->assign(reinterpret_cast<uint8_t const*>(*written), reinterpret_cast<uint8_t const*>(*written) + n);
    return mgNoErr;
}
