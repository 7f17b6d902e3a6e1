#include "server/remote/messages/RTMessageBuild.h"

#include <cstring>

#include "context/execbehavior/RTOpCodes.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTListener.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/remote/messages/RTMessageRows.h"
#include "server/remote/packets/HTPPacket.h"
#include "server/remote/paneldata/RTBlocks.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtbuildpacket";

// Header word n = parameter word p.
struct ParamCopy {
    uint8_t header;
    uint8_t param;
};

template <auto const& Copies>
MgErr CopyParams(RTBuild& b) {
    for (ParamCopy const& c : Copies)
        b.SetH(c.header, static_cast<uint32_t>(b.P(c.param)));
    return mgNoErr;
}

constexpr ParamCopy kQueueWords[] = {{56, 6}, {60, 7}, {64, 8}, {68, 9}, {72, 10}};
constexpr ParamCopy kWords36And40[] = {{36, 1}, {40, 2}};
constexpr ParamCopy kWord44[] = {{44, 3}};
constexpr ParamCopy kWord56[] = {{56, 6}};
constexpr ParamCopy kWords36To44[] = {{36, 1}, {40, 2}, {44, 3}};
constexpr ParamCopy kWords56To64[] = {{56, 6}, {60, 7}, {64, 8}};
constexpr ParamCopy kWords36To48[] = {{36, 1}, {40, 2}, {44, 3}, {48, 4}};
constexpr ParamCopy kWord36[] = {{36, 1}};
constexpr ParamCopy kWord40[] = {{40, 2}};
constexpr ParamCopy kAllWords[] = {{36, 1}, {40, 2}, {44, 3}, {48, 4}, {52, 5}, {56, 6}, {60, 7}, {64, 8},
                                   {68, 9}, {72, 10}, {76, 11}, {80, 12}, {84, 13}, {88, 14}, {92, 15}};

MgErr HeaderOnly(RTBuild&) {
    return mgNoErr;
}

// Op-code 0 is never sent.
MgErr NotSent(RTBuild&) {
    return mgArgErr;
}

struct Row {
    uint32_t first;
    uint32_t last;
    RTRowBuilder build;
    int32_t ownedPointer = -1;  // the parameter holding a pointer the message owns
};

constexpr Row kRows[] = {
    {0, 0, NotSent},
    {11, 12, HeaderOnly},  // the disconnect and the quit the target sends before it closes
    {27, 27, BuildSetVIState},
    {32, 32, CopyParams<kQueueWords>},
    {40, 40, HeaderOnly},
    {46, 46, CopyParams<kWords36And40>},
    {47, 47, CopyParams<kQueueWords>},
    {48, 48, HeaderOnly},
    {88, 88, BuildClearChartHistory},
    {1102, 1103, HeaderOnly},
    {1104, 1104, CopyParams<kWord44>},
    {1105, 1106, HeaderOnly},
    {1107, 1107, BuildCloseChannel},
    {1108, 1111, HeaderOnly},
    {1112, 1112, BuildSyncAck},
    {1113, 1113, HeaderOnly},
    {1114, 1114, BuildDisplayUpdate},
    {1115, 1117, HeaderOnly},
    {1118, 1118, BuildVIState},
    {1119, 1120, HeaderOnly},
    {1121, 1121, BuildHierarchyReport},
    {1122, 1124, HeaderOnly},
    {1125, 1125, BuildCloseChannel},
    {1126, 1126, BuildVIState},
    {1127, 1128, HeaderOnly},
    {1129, 1129, BuildSyncAck},
    {1130, 1135, HeaderOnly},
    {1136, 1136, CopyParams<kWord56>},
    {1138, 1139, HeaderOnly},
    {1142, 1150, HeaderOnly},
    {1151, 1151, CopyParams<kWords36To44>},
    {1152, 1156, HeaderOnly},
    {1158, 1161, HeaderOnly},
    {1162, 1162, CopyParams<kWords56To64>},
    {1163, 1163, BuildCallerChannels},
    {1164, 1164, HeaderOnly},
    {1165, 1165, BuildIncDecReservedCount},
    {1166, 1166, HeaderOnly},
    {1167, 1167, CopyParams<kWord44>},
    {1168, 1170, HeaderOnly},
    {1171, 1171, CopyParams<kAllWords>},
    {1172, 1173, HeaderOnly},
    {1174, 1174, BuildCallerChannels},
    {1176, 1180, HeaderOnly},
    {1182, 1182, HeaderOnly},
    {1183, 1183, CopyParams<kWord36>},
    {1184, 1185, CopyParams<kWords36To48>},
    {1186, 1186, BuildAutoProbeValue},
    {1187, 1187, CopyParams<kWord36>},
    {1188, 1188, BuildDDOAttrCall, 2},
    {1189, 1189, CopyParams<kWords36To44>},
    {1192, 1192, HeaderOnly},
    {1193, 1193, BuildDllRequest},
    {1194, 1195, BuildAlert},
    {1196, 1196, BuildProfileData},
    {1197, 1197, BuildHiliteFlags},
    {1198, 1198, BuildDownLoadRequest},
    {1199, 1199, BuildVIHasReferences},
    {1200, 1201, HeaderOnly},
    {1202, 1202, BuildCfgInfo},
    {1203, 1203, BuildEmbeddedPath},
    {1204, 1204, HeaderOnly},
    {1205, 1205, BuildErrorLog},
    {1207, 1207, BuildTestDLLLoadable},
    {1208, 1208, HeaderOnly},
    {1210, 1210, BuildCloseInstrumentFailed},
    {1211, 1211, BuildFPDSStatusUpdate, 4},
    {1212, 1212, CopyParams<kWords36And40>},
    {1213, 1213, BuildErrorListRequest},
    {1214, 1214, BuildRemoteTagList},
    {1215, 1215, BuildInsertSubPanelVI},
    {1216, 1216, HeaderOnly},
    {1217, 1217, CopyParams<kWord40>},
    {1218, 1218, BuildAfterProbeValue},
    {1219, 1219, HeaderOnly},
    {1220, 1220, BuildQUILLETStatusUpdate, 3},
};

Row const* FindRow(uint32_t opCode) {
    for (Row const& row : kRows)
        if (opCode >= row.first && opCode <= row.last)
            return &row;
    return nullptr;
}

// The link object while it is still a downloadable one, its channel and,
// for a VI's, the VI and its top-level data space.
void TakeLinkObj(RTBuild& b) {
    RTChannelHooks const& ch = GetRTChannelHooks();
    void* link = b.msg->linkObj;
    if (link && ch.isValidLinkObj && !ch.isValidLinkObj(link))
        link = b.msg->linkObj = nullptr;
    b.linkObj = link;
    b.channel = link && ch.ezbChannel ? ch.ezbChannel(link) : b.msg->channelID;
    auto const vi = GetRTBuildHooks().linkObjVI;
    if (link && ch.isVILinkObj && ch.isVILinkObj(link) && vi)
        b.vi = vi(link);
    DataSpace* const ds = b.vi ? b.vi->GetDataBlock() : nullptr;
    b.ds = ds ? ds->Header() : nullptr;
}

void FillHeader(RTBuild const& b) {
    std::memset(b.Header(), 0, kHTPHeaderSize);
    MsgInfo const& m = *b.msg;
    b.SetH(kHTPSeq, m.seqNo);
    b.SetH(kHTPOpCode, m.opCode);
    b.SetH(kHTPHostChannelID, m.hostChannelID);
    b.SetH(kHTPChannelID, b.channel);
    b.SetH(kHTPAnsweredSeq, m.ansSeqNo);
    b.SetH(kHTPError, static_cast<uint32_t>(m.error));
    b.SetH(kHTPResult, m.result);
}

void FreeOwnedPointer(MsgInfo* msg, int32_t param) {
    if (param < 0 || !msg->params[param])
        return;
    DSDisposePtr(reinterpret_cast<UPtr>(msg->params[param]));
    msg->params[param] = 0;
}

}  // namespace

void RTBuild::SetH(size_t offset, uint32_t value) const {
    SetALong(Header() + offset, static_cast<int32_t>(value));
}

void RTBuild::SetT(size_t offset, uint32_t value) const {
    SetALong(Tail() + offset, static_cast<int32_t>(value));
}

MgErr RTBuild::AllocTail(int32_t size) {
    if (size < 0)
        return mgArgErr;
    int32_t have = 0;
    MgErr const err = EnsureHandleSize(packet, static_cast<int32_t>(kHTPHeaderSize) + size, &have);
    if (err)
        return err;
    std::memset(Tail(), 0, static_cast<size_t>(size));
    tailSz = size;
    return mgNoErr;
}

unsigned char* MsgInfoText(MsgInfo* msg, int32_t first, int32_t which) {
    return reinterpret_cast<unsigned char*>(&msg->params[first]) + kMsgInfoTextSize * static_cast<size_t>(which);
}

uintptr_t* MsgInfoWordsAfterTexts(MsgInfo* msg, int32_t first) {
    return &msg->params[first] + 2 * kMsgInfoTextSize / sizeof(uintptr_t);
}

static_assert(2 + 2 * kMsgInfoTextSize / sizeof(uintptr_t) + 3 <= kMsgInfoParamWords,
              "two texts from P2 and three words after them fit the parameters");

RTRowBuilder FindRowBuilder(uint32_t opCode) {
    Row const* const row = FindRow(opCode);
    return row && row->build != NotSent ? row->build : nullptr;
}

int32_t OwnedPointerParam(uint32_t opCode) {
    Row const* const row = FindRow(opCode);
    return row ? row->ownedPointer : -1;
}

MgErr RTBuildPacket(RTConnection* conn, MsgInfo* msg, unsigned char** packet, uint32_t* length) {
    *length = 0;
    RTBuild b;
    b.conn = conn;
    b.msg = msg;
    b.packet = conn->outBuffer;
    Row const* const row = FindRow(msg->opCode);
    MgErr err = mFullErr;
    if (b.packet) {
        TakeLinkObj(b);
        err = EnsureHandleSize(b.packet, static_cast<int32_t>(kHTPHeaderSize), nullptr);
    }
    if (!err) {
        FillHeader(b);
        if (row) {
            err = row->build(b);
        } else {
            DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
                << "RTEbmConnection::BuildPacket: unhandled opCode " << msg->opCode;
            err = mgArgErr;
        }
    }
    RTNoteProtocolActivity();
    MsgInfoFreeTail(msg);
    FreeOwnedPointer(msg, row ? row->ownedPointer : -1);
    if (err) {
        if (b.packet && !EnsureHandleSize(b.packet, static_cast<int32_t>(kHTPHeaderSize), nullptr))
            b.SetH(kHTPOpCode, 0);
        return err;
    }
    b.SetH(kHTPTailSize, static_cast<uint32_t>(b.tailSz));
    *packet = b.Header();
    *length = static_cast<uint32_t>(kHTPHeaderSize) + static_cast<uint32_t>(b.tailSz);
    return mgNoErr;
}
