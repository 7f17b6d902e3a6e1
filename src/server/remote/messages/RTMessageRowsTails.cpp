// The builder rows whose tails come from the message, the connection or the
// protocol.
#include <algorithm>
#include <cstring>
#include <vector>

#include "context/app/ZBContext.h"
#include "context/target/ZBTarget.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/GnrcList.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/remote/messages/RTMessageRows.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtbuildpacket";

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kSource, line, _rcsid_, level);
}

// A header-only packet with the error in H20, for the acknowledgements
// whose tail could not be had.
MgErr ErrorInHeader(RTBuild& b, MgErr err) {
    b.tailSz = 0;
    b.SetH(20, static_cast<uint32_t>(err));
    return mgNoErr;
}

MgErr TailFromBytes(RTBuild& b, void const* bytes, int32_t size) {
    MgErr const err = b.AllocTail(size);
    if (!err && size > 0)
        std::memcpy(b.Tail(), bytes, static_cast<size_t>(size));
    return err;
}

MgErr TailFromHandle(RTBuild& b, UHandle h) {
    return TailFromBytes(b, h ? *h : nullptr, h ? DSGetHandleSize(h) : 0);
}

// The path flattened as the tail; an empty tail without a path.
MgErr TailFromPath(RTBuild& b, Path_t** path) {
    if (!path || !FIsAPath(path))
        return b.AllocTail(0);
    int32_t const size = FFlattenPath(path, nullptr);
    MgErr const err = b.AllocTail(size);
    if (!err)
        FFlattenPath(path, b.Tail());
    return err;
}

// A 256-byte C text from a text area that may lack its terminator.
void CopyCText(uint8_t* to, unsigned char const* from) {
    size_t const n = strnlen(reinterpret_cast<char const*>(from), kMsgInfoTextSize - 1);
    std::memcpy(to, from, n);
}

// A Pascal string of 256 bytes: its length byte says how many follow.
void CopyPText(uint8_t* to, unsigned char const* from) {
    std::memcpy(to, from, static_cast<size_t>(from[0]) + 1);
}

// The bytes at a pointer of the message: S at pointer word p.
MgErr TailFromPointer(RTBuild& b, int32_t p, uintptr_t size) {
    auto const* const bytes = reinterpret_cast<uint8_t const*>(b.P(p));
    auto const s = static_cast<int32_t>(std::min<uintptr_t>(size, INT32_MAX));
    return TailFromBytes(b, bytes, bytes ? s : 0);
}

}  // namespace

MgErr BuildCloseChannel(RTBuild& b) {
    CloseChannel(b.conn, b.msg->opCode == kOpInstrumentClosed ? b.msg->channelID : b.channel);
    return mgNoErr;
}

MgErr BuildSyncAck(RTBuild& b) {
    MgErr err = b.AllocTail(12);
    if (err)
        return ErrorInHeader(b, err);
    if (b.msg->result) {
        MemStatsRecord stats{};
        err = DSMemStats(&stats);
        b.SetT(0, static_cast<uint32_t>(stats.totFreeSize) + static_cast<uint32_t>(stats.maxFreeSize));
        b.SetT(4, static_cast<uint32_t>(stats.totFreeSize));
        b.SetT(8, static_cast<uint32_t>(stats.nFreeBlocks));
        // The acknowledgement's own error stays unless the statistics fail.
        if (err)
            b.SetH(20, static_cast<uint32_t>(err));
    }
    return mgNoErr;
}

MgErr BuildHierarchyReport(RTBuild& b) {
    auto const build = GetRTBuildHooks().buildHierarchyReport;
    return build ? build(b) : mgNoErr;
}

MgErr BuildDDOAttrCall(RTBuild& b) {
    auto const length = static_cast<int32_t>(b.P(1));
    if (length < 0 || length > INT32_MAX - 20 || (length > 0 && !b.P(2)))
        return mgArgErr;
    MgErr const err = b.AllocTail(length + 20);
    if (err)
        return err;
    if (length > 0)
        std::memcpy(b.Tail(), reinterpret_cast<void const*>(b.P(2)), static_cast<size_t>(length));
    for (int32_t i = 0; i < 5; ++i)
        b.SetT(static_cast<size_t>(length) + 4 * static_cast<size_t>(i), static_cast<uint32_t>(b.P(5 + i)));
    b.SetH(36, static_cast<uint32_t>(length));
    b.SetH(40, static_cast<uint32_t>(b.P(4)));
    b.SetH(44, static_cast<uint32_t>(b.P(3)));
    return mgNoErr;
}

MgErr BuildDllRequest(RTBuild& b) {
    MgErr const err = b.AllocTail(520);
    if (err) {
        Report(__LINE__, kDWarn) << "RTEmbConnection::BuildPacket: kOpDllRequest: SetPacketSize failed";
        return err;
    }
    CopyCText(b.Tail(), MsgInfoText(b.msg, 1, 0));
    CopyCText(b.Tail() + 256, MsgInfoText(b.msg, 1, 1));
    Report(__LINE__, kDPrintf) << "DLLRequest: dllFullName=" << reinterpret_cast<char const*>(b.Tail())
                               << "\ttFileName=" << reinterpret_cast<char const*>(b.Tail() + 256);
    return mgNoErr;
}

MgErr BuildAlert(RTBuild& b) {
    UHandle const text = b.msg->tailData;
    int32_t const have = text ? DSGetHandleSize(text) : 0;
    int32_t const count = have >= 4 ? std::clamp(*reinterpret_cast<int32_t const*>(*text), 0, have - 4) : 0;
    int32_t const flat = text ? 4 + count : 0;
    MgErr const err = b.AllocTail(528 + flat);
    if (err) {
        Report(__LINE__, kDWarn) << "RTEmbConnection::BuildPacket: SetPacketSize failed for synchronous message";
        return err;
    }
    uintptr_t const* const words = MsgInfoWordsAfterTexts(b.msg, 2);
    b.SetT(0, static_cast<uint32_t>(b.P(1)));
    CopyPText(b.Tail() + 4, MsgInfoText(b.msg, 2, 0));
    if (b.msg->opCode == kOpTwoButtonAlert) {
        CopyPText(b.Tail() + 260, MsgInfoText(b.msg, 2, 1));
        b.SetT(516, static_cast<uint32_t>(words[0]));
    }
    b.SetT(520, static_cast<uint32_t>(words[1]));
    b.SetT(524, static_cast<uint32_t>(words[2]));
    if (text) {
        b.SetT(528, static_cast<uint32_t>(count));
        std::memcpy(b.Tail() + 532, *text + 4, static_cast<size_t>(count));
    }
    return mgNoErr;
}

MgErr BuildProfileData(RTBuild& b) {
    auto const take = GetRTBuildHooks().takeProfileData;
    if (b.msg->error || !take)
        return mgNoErr;
    UHandle data = nullptr;
    // A snapshot that cannot be taken is the error word of a header alone.
    if (MgErr const taken = take(b.msg->context, &data)) {
        b.SetH(kHTPError, static_cast<uint32_t>(taken));
        return mgNoErr;
    }
    MgErr const err = TailFromHandle(b, data);
    DSSafeDisposeHandle(data);
    return err;
}

MgErr BuildDownLoadRequest(RTBuild& b) {
    auto* const path = reinterpret_cast<Path_t**>(b.P(1));
    if (!path || !FIsAPath(path))
        return mgArgErr;
    return TailFromPath(b, path);
}

MgErr BuildCfgInfo(RTBuild& b) {
    UHandle prefs = nullptr;
    auto const get = GetRTBuildHooks().getPrefsToSend;
    MgErr err = get ? get(b.conn, &prefs) : mgNoErr;
    if (err)
        err = mFullErr;
    ZBContext* const context = b.conn->context;
    unsigned char const* const name = context ? context->GetName() : nullptr;
    int32_t const nameLength = name ? name[0] : 0;
    int32_t const prefSize = prefs ? DSGetHandleSize(prefs) : 0;
    if (!err)
        err = b.AllocTail(4 + prefSize + 4 + 4 + nameLength + 12);
    if (!err) {
        uint8_t* at = b.Tail() + 4;
        if (prefSize > 0)
            std::memcpy(at, *prefs, static_cast<size_t>(prefSize));
        at += prefSize;
        SetALong(at, 4 + nameLength);
        SetALong(at + 4, nameLength);
        if (nameLength > 0)
            std::memcpy(at + 8, name + 1, static_cast<size_t>(nameLength));
        b.SetT(0, 1);
    }
    DSSafeDisposeHandle(prefs);
    return err ? ErrorInHeader(b, err) : mgNoErr;
}

MgErr BuildEmbeddedPath(RTBuild& b) {
    auto const path = GetRTBuildHooks().configuredVIPath;
    MgErr const err = TailFromPath(b, path ? path() : nullptr);
    return err ? ErrorInHeader(b, err) : mgNoErr;
}

MgErr BuildErrorLog(RTBuild& b) {
    auto const build = GetRTBuildHooks().buildErrorLogPacket;
    return build ? build(b) : mgNoErr;
}

MgErr BuildTestDLLLoadable(RTBuild& b) {
    RTProtocol* const protocol = b.conn->m_zbCntxPtr;
    if (!IsValidRTProtocol(protocol))
        return mgArgErr;
    auto const take = GetRTBuildHooks().takeLoadabilityResult;
    UHandle const result = take ? take(protocol) : nullptr;
    MgErr const err = result ? TailFromHandle(b, result) : b.AllocTail(4);
    DSSafeDisposeHandle(result);
    return err;
}

MgErr BuildCloseInstrumentFailed(RTBuild& b) {
    auto const path = GetRTBuildHooks().linkObjPath;
    return TailFromPath(b, path && b.linkObj ? path(b.linkObj) : nullptr);
}

MgErr BuildFPDSStatusUpdate(RTBuild& b) {
    for (int32_t i = 0; i < 3; ++i)
        b.SetH(36 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(b.P(1 + i)));
    b.SetH(52, static_cast<uint32_t>(b.P(5)));
    return TailFromPointer(b, 4, b.P(5));
}

MgErr BuildQUILLETStatusUpdate(RTBuild& b) {
    b.SetH(36, static_cast<uint32_t>(b.P(1)));
    b.SetH(40, static_cast<uint32_t>(b.P(2)));
    b.SetH(48, static_cast<uint32_t>(b.P(4)));
    return TailFromPointer(b, 3, b.P(4));
}

MgErr BuildErrorListRequest(RTBuild& b) {
    UHandle const list = b.msg->tailData;
    int32_t const have = list ? DSGetHandleSize(list) : 0;
    int32_t const n = have >= 4 ? *reinterpret_cast<int32_t const*>(*list) : 0;
    // Each string as a long string: a 4-byte count for the length byte.
    int64_t size = 4;
    int64_t at = 4;
    int32_t strings = 0;
    for (; strings < n && at < have && at + 1 + (*list)[at] <= have; ++strings) {
        size += 4 + (*list)[at];
        at += 1 + (*list)[at];
    }
    if (strings != std::max(n, 0))
        Report(__LINE__, kDWarn) << "kOpRequestErrorList: the list holds fewer strings than its count";
    MgErr const err = b.AllocTail(static_cast<int32_t>(size));
    if (err)
        return err;
    b.SetT(0, static_cast<uint32_t>(strings));
    uint8_t* out = b.Tail() + 4;
    at = 4;
    for (int32_t i = 0; i < strings; ++i) {
        uint8_t const len = (*list)[at];
        SetALong(out, len);
        std::memcpy(out + 4, *list + at + 1, len);
        out += 4 + len;
        at += 1 + len;
    }
    return mgNoErr;
}

// The host is known to the tag lists by its context's target URL, with id 0.
MgErr BuildRemoteTagList(RTBuild& b) {
    auto const write = GetRTBuildHooks().writeRemoteTagReply;
    if (!write)
        return mgNoErr;
    ZBTarget* const target = b.msg->context ? b.msg->context->GetZBTarget() : nullptr;
    static unsigned char const kNoAddress[] = "";
    std::vector<uint8_t> tail;
    if (MgErr const err = write(&b.msg->params[0], target ? target->URL() : kNoAddress, 0, &tail))
        return err;
    if (MgErr const err = b.AllocTail(static_cast<int32_t>(tail.size())))
        return err;
    std::memcpy(b.Tail(), tail.data(), tail.size());
    return mgNoErr;
}
