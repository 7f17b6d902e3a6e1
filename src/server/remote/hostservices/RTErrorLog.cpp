#include "server/remote/hostservices/RTErrorLog.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "editor/appres/BoundFileReport.h"
#include "editor/appres/BuiltAppTrailer.h"
#include "editor/appres/StartupAppSwitch.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "platform/PlatformRtLog.h"
#include "server/remote/download/RTDownload.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/remote/messages/RTMessageBuild.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

uint32_t gLastErrorEnd = 0;

namespace {

constexpr int32_t kRecordWords[] = {5, 6, 7, 8, 3, 4, 2};
// The record words, the two length words and the eight bytes the count
// adds per entry.
constexpr int32_t kCountedPerEntry = 44;

struct ListDeleter {
    void operator()(RtLogList* list) const { RtLog_listDelete(list); }
};
using LogList = std::unique_ptr<RtLogList, ListDeleter>;

uint8_t* PutText(uint8_t* at, char const* text, uint32_t length) {
    SetALong(at, static_cast<int32_t>(length));
    if (length)
        std::memcpy(at + 4, text, length);
    return at + 4 + length;
}

int32_t CountedSize(RtLogList const* list, uint32_t index) {
    uint32_t text = 0;
    uint32_t context = 0;
    RtLog_listMessageInfo(list, index, &text);
    RtLog_listMessageContext(list, index, &context);
    return kCountedPerEntry + static_cast<int32_t>(text + context);
}

void LogDownloadError(VirtualInstrument* vi, MgErr err) {
    unsigned char const* const name = vi ? vi->Identity().GetSimpleName() : nullptr;
    std::string const text = name ? std::string(reinterpret_cast<char const*>(name + 1), name[0]) : std::string();
    RTLogEvent(0, err, text.c_str());
}

}  // namespace

uint32_t EZBHasLoggedErrors() {
    uint32_t position = gLastErrorEnd;
    LogList const list(RtLog_listCopy(&position));
    return list ? RtLog_listMessageCount(list.get()) : 0;
}

MgErr CopyErrorLogToPacket(RTBuild& b) {
    uint32_t position = gLastErrorEnd;
    LogList const list(RtLog_listCopy(&position));
    if (!list) {
        DebugStream("server/rtprotocolerr", __LINE__, _rcsid_, kDWarnInternal) << "RtLog copy failed";
        return b.AllocTail(4);
    }
    uint32_t const available = RtLog_listMessageCount(list.get());
    uint32_t n = 0;
    int32_t tailSz = 4;
    for (; n < available; ++n) {
        int32_t const size = CountedSize(list.get(), n);
        if (n > 0 && tailSz + size > kRTErrorLogTailBudget)
            break;
        tailSz += size;
    }
    if (MgErr const err = b.AllocTail(tailSz))
        return err;
    b.SetT(0, n);
    uint8_t* at = b.Tail() + 4;
    for (uint32_t i = 0; i < n; ++i) {
        RtLogMessage record = {};
        RtLog_listMessage(list.get(), i, &record);
        for (int32_t word : kRecordWords) {
            SetALong(at, static_cast<int32_t>(record.words[word]));
            at += 4;
        }
        uint32_t length = 0;
        char const* text = RtLog_listMessageInfo(list.get(), i, &length);
        at = PutText(at, text, length);
        text = RtLog_listMessageContext(list.get(), i, &length);
        at = PutText(at, text, length);
        gLastErrorEnd = record.words[0];
    }
    return mgNoErr;
}

void RTLogEvent(int32_t level, int32_t code, char const* text) {
    int32_t const severity = level >= 0 && level <= 2 ? level : 3;
    RtLog_listLog(severity, code, kRTLogSource, text, nullptr);
}

void LogUnloadingHandle(void const* handle) {
    char text[48];
    std::snprintf(text, sizeof text, "Unloading Handle=%lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handle)));
    RTLogEvent(2, kRTUnloadingHandleCode, text);
}

void ReportBoundAppOpenError(MgErr error) {
    int32_t code = 0;
    if (error == mgArgErr)
        code = kRTBoundAppUnreadableCode;
    else if (error == kAppTrailerBadErr)
        code = kRTBoundAppBadTrailerCode;
    if (code && CfgTokenBoolean(kStartupAppEnabledToken, false))
        RTLogEvent(0, code, "");
}

void InstallErrorLogServices() {
    RTBuildHooks& hooks = GetRTBuildHooks();
    hooks.buildErrorLogPacket = CopyErrorLogToPacket;
    hooks.ezbHasLoggedErrors = [] { return static_cast<int32_t>(EZBHasLoggedErrors()); };
    gRTDownloadHooks.logDownloadError.store(LogDownloadError);
    gBoundAppOpenReport.store(ReportBoundAppOpenError);
}
