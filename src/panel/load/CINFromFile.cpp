/*
 * Turns the named code resource of a VI file into a link object. ReadCINFromFile looks up three
 * resources in a fixed order, since an absent 'LIsb' means the node is not in this file, while a
 * later absence means its code is incomplete. MakeCINLinkObj then copies the bytes into a handle
 * and completes the object. Both write errors to a local when the caller passes no err.
 */
#include "panel/load/CINFromFile.h"

#include <new>

#include "context/dirchain/ShellServices.h"
#include "linker/locate/VILoadHooks.h"
#include "linker/savable/CINLinkObj.h"
#include "manager/format/PrintfEntry.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/ResourceManager.h"
#include "panel/load/VIResourceBytes.h"

static const char _rcsid_[] = "";
static constexpr char kModule[] = "panel/CINFromFile";

namespace {

constexpr int32_t kMissingCodeAlert = 8;
constexpr int32_t kAlertCode = 53;

// String kMissingCodeAlert of the alert list formatted with the name.
void AlertMissingCode(unsigned char const* name) {
    auto const appRes = GetShellServices().appResFile;
    auto const alert = gVILoadHooks.oneButtonAlert.load();
    RsrcFile_t* const file = appRes ? appRes() : nullptr;
    unsigned char format[256] = {};
    // The alert is skipped silently when a hook, the resource file or the string is absent; the
    // caller's error stands either way.
    if (!alert || !file || RGetIndString(file, format, kCINAlertStrings, kMissingCodeAlert) || !format[0])
        return;
    unsigned char text[256] = {};
    PPrintfp(text, format, name);
    alert(kAlertCode, text);
}

}  // namespace

LinkObj* ReadCINFromFile(MgErr* err, LinkIdentity* cin, LoadState* ls, RFReader* reader, int32_t* resourceId) {
    MgErr ignored = mgNoErr;
    MgErr& e = err ? *err : ignored;
    if (!cin || !reader) {
        e = mgArgErr;
        return nullptr;
    }
    unsigned char const* const name = cin->GetSimpleName();
    if (reader->GetNamed(kResTypeLIsb, name, nullptr, nullptr) != mgNoErr) {
        e = kNoCINErr;
        return nullptr;
    }
    // Only the presence of the record is checked; its contents are not read.
    e = reader->GetNamed(kResTypePLAT, name, nullptr, nullptr);
    if (!e) {
        ResourceBytes code;
        RsrcFile_t* const file = reader->MapToObsoleteRsrcFile();
        e = code.GetNamed(file, kResTypeZBSB, name, resourceId);
        // The bytes are reached through code, which lives only in this block, so the link object
        // gets its own copy.
        if (!e)
            return MakeCINLinkObj(&e, cin, ls, code.Data(), static_cast<int32_t>(code.Size()));
    }
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "missing resource for " << DbgFmtPStr(name);
    AlertMissingCode(name);
    return nullptr;
}

LinkObj* MakeCINLinkObj(MgErr* err, LinkIdentity* cin, LoadState* ls, void const* data, int32_t size) {
    MgErr ignored = mgNoErr;
    MgErr& e = err ? *err : ignored;
    // Null data is accepted with size 0.
    if (!cin || size < 0 || (!data && size > 0)) {
        e = mgArgErr;
        return nullptr;
    }
    UHandle const code = DSNewHandle(size);
    if (!code) {
        e = mFullErr;
        return nullptr;
    }
    if (size)
        MoveBlock(data, *code, static_cast<uint32_t>(size));
    auto* const obj = new (std::nothrow) CINLinkObj(*cin, code);
    if (!obj) {
        // No object took the handle over, so it is freed here.
        DSDisposeHandle(code);
        e = mFullErr;
        return nullptr;
    }
    e = LinkObj::CompleteCreation(obj, ls);
    return obj;
}
