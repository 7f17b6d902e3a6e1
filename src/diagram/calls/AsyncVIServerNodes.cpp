/*
 * Connects the VI server's posted procedures to their numbers and defines four of them here. Those
 * four complete immediately with an error in the block's result word, three with a fixed one and
 * the type cast with one chosen by the source's refnum class. The other five rows point to
 * procedures defined elsewhere.
 */
#include "diagram/calls/AsyncVIServerNodes.h"

#include "diagram/calls/AppRefNode.h"
#include "diagram/calls/NodeRefClass.h"
#include "diagram/calls/PropMethNodes.h"
#include "diagram/calls/VIRefNodes.h"
#include "exec/sync/PostedProc.h"
#include "execsupp/PostedProcSelector.h"
#include "manager/report/DebugStream.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "diagram/calls/AsyncVIServerNodes";
constexpr MgErr kNotSupported = kPostedNotSupported;
constexpr MgErr kNewVIObjectErr = 1043;
constexpr MgErr kAppRefTypeCastErr = 42;
// The type cast's words: the type map and the source type's index.
constexpr int32_t kCastTypeMapWord = 9;
constexpr int32_t kCastSourceTypeWord = 10;

// The block's result, written only while the block is still its caller's.
template <MgErr kErr>
int32_t Unsupported(ExecPostedProcPB* block) {
    // The record is checked before the result word is touched; a null block or one with an invalid
    // record is left alone. Either way the return is 0, meaning finished, not pending.
    if (block && ExecPostedProcPBIsValid(block->record))
        PostedWord(block, kPostedResultWord) = static_cast<uintptr_t>(kErr);
    return 0;
}

}  // namespace

extern "C" int32_t GetZBObjRefEventProc(ExecPostedProcPB* block) {
    return Unsupported<kNotSupported>(block);
}

extern "C" int32_t NewVIEventProc(ExecPostedProcPB* block) {
    return Unsupported<kNotSupported>(block);
}

extern "C" int32_t NewVIObjectEventProc(ExecPostedProcPB* block) {
    return Unsupported<kNewVIObjectErr>(block);
}

extern "C" int32_t TypeCastObjRefEventProc(ExecPostedProcPB* block) {
    if (!block || !ExecPostedProcPBIsValid(block->record))
        return 0;
    // The source type comes from the block itself: one word holds the type map, the other the
    // index into it. This reads the block's words, so the validity check above has to come first.
    TDR const source = PostedType(block, kCastTypeMapWord, kCastSourceTypeWord);
    uint16_t const classId = TDRZBObjRefnum(source.GetTDImpPtr(), 1).GetClassId();
    // An application reference gets error 42 and a logged warning; other classes get the
    // not-supported error without a log line.
    if (NodeRefClassOf(classId) != NodeRefClass::kApp)
        return Unsupported<kNotSupported>(block);
    DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "TypeCastObjRefEventProc : App Ref typecasting not done yet";
    return Unsupported<kAppRefTypeCastErr>(block);
}

MgErr InstallAsyncVIServerNodes() {
    // Each row carries its own number, and the numbers skip 8, so position can't replace them:
    // GetZBObjRefEventProc is the sixth row but number 9.
    static PostedProcRow const kRows[] = {
        {3, "GetVIRefEventProc", GetVIRefEventProc},
        {4, "ZBObjAttrEventProc", ZBObjAttrEventProc},
        {5, "ReleaseVIRefEventProc", ReleaseVIRefEventProc},
        {6, "ZBObjMethEventProc", ZBObjMethEventProc},
        {7, "GetZBAppRefEventProc", GetZBAppRefEventProc},
        {9, "GetZBObjRefEventProc", GetZBObjRefEventProc},
        {10, "NewVIEventProc", NewVIEventProc},
        {11, "NewVIObjectEventProc", NewVIObjectEventProc},
        {12, "TypeCastObjRefEventProc", TypeCastObjRefEventProc},
    };
    return InstallPostedProcs(kRows);
}
