// The op-code header against the two name tables as the protocol's
// documentation writes them: every number with its exact text.
#include "context/execbehavior/RTOpCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace ZB_FILE_LOCAL {

// N "name" pairs separated by ", "; "(no name)" for an empty entry.
constexpr char kHostToTarget[] =
    R"n(0 "kNoOp", 1 "kOpKnockKnock (obsolete)", 2 "kOpPing", 3 "kOpAttach", 4 "kOpDoRunCommand", )n"
    R"n(5 "kOpDoResetCommand", 6 "kOpUserUpdateDCODisplay", 7 "kOpContinuousUpdate", 8 "kOpNoUpdate", )n"
    R"n(9 "kOpDownLoad", 10 "kOpDownLoadZBLib", 11 "kOpDisconnect", 12 "kOpQuit", 13 "kOpCloseInstrument", )n"
    R"n(14 "kOpReportHierInfo", 15 "kOpGetDCOVal", 16 "kOpCloseApp", 17 "kOpUpdateCloneMap", )n"
    R"n(18 "kOpCleanUpTestSet", 19 "kOpCloseZBLib", 20 "kOpDownLoadZBSB", 21 "kOpDoFreeRun", )n"
    R"n(22 "kOpDSFPHeapStatus", 23 "kOpDSWindowStatus", 24 "kOpSync", 25 "kOpAttachZBLib", )n"
    R"n(26 "kOpNodeFlag", 27 "kOpSetVIState", 28 "kOpSetDSNodeDBGFlagsFlag", 29 "kOpUpdateStepDebugFlags", )n"
    R"n(30 "kOpEnQSSQ", 31 "kOpEnQRunQ", 32 "kOpDelQEFromHiliteList", 33 "kOpCanGo", 34 "kOpCallGoProc", )n"
    R"n(35 "kOpSetVIFreeRun", 36 "kOpSetVINoFreeRun", 37 "kOpResetVI", 38 "kOpResume", 39 "kOpDeQSSQ", )n"
    R"n(40 "kOpEmptyHiliteList", 41 "kOpSetAfterProbesState", 42 "kOpRetryCore", 43 "kOpUnused4", )n"
    R"n(44 "kOpEnqPrEQ", 45 "kOpSendAliasInfo", 46 "kOpSetOrClearVIFlags", 47 "kOpDeQNodeFlagEnQRunQ", )n"
    R"n(48 "kOpEmptySSQAndEnQRunQ", 49 "kOpGetCallerForStepOut", 50 "kOpDSMemStats", )n"
    R"n(51 "kOpSetLoggingFlag", 52 "kOpSetviWindowFlag", 53 "kOpSetviSuspendFlag", )n"
    R"n(54 "kOpSetVIFlags (obsolete)", 55 "kOpSetPriorityAck", 56 "kOpSetVIRsrcModDate (obsolete)", )n"
    R"n(57 "kOpUQSynchronizeAck (obsolete)", 58 "kOpFPHeapOpValueUpdate", 59 "kOpDoDDOAttrCallDone", )n"
    R"n(60 "kOpUpdateStripChartHistory (obsolete)", 61 "kOpDoReset", 62 "kOpSetSystemTime", )n"
    R"n(63 "kOpDebuging", 64 "kOpDllImage", 65 "kOpFPDCOOpFlagsSet", 66 "kOpCodeSetAllDfltMsg", )n"
    R"n(67 "kOpSetPTabCallFlags", 68 "kOpHZBReqHiliteFlags", 69 "kOpTurnProfileOn", 70 "kOpTurnProfileOff", )n"
    R"n(71 "kOpHZBReqProfileData", 72 "kOpOneButtonAlertAck", 73 "kOpTwoButtonAlertAck", )n"
    R"n(74 "kOpDownLoadRequestAck", 75 "kOpVIHasReferences", 76 "kOpDocMod", 77 "kOpPingReplyToEzb", )n"
    R"n(78 "kOpGetCfgInfo", 79 "kOpSendCfgInfo", 80 "kOpGetEmbeddedPath", 81 "kOpConfirmPassword", )n"
    R"n(82 "kOpGetEZBErrors", 83 "kOpClearEZBErrors", 84 "kOpReleaseAppRes", 85 "kOpTestDLLLoadable", )n"
    R"n(86 "kOpkOpTransferFile", 87 "kOpCheckEZBStartupApp (obsolete)", 88 "kOpClearChartHistory", )n"
    R"n(89 "kOpClearIndicators (obsolete)", 90 "kOpSignalFPActivity", 91 "kOpDownloadErrorList", )n"
    R"n(92 "kOpUpdateRemoteTagList", 93 "kOpControlVI", 94 "kOpDbgDownLoadAck (obsolete)", )n"
    R"n(95 "kOpRequestDbgVIs (obsolete)", 96 "kOpGetAPData", 97 "kOpRunSmartProbe", 98 "kOpCodeDCODfltMsg".)n";

// Written in the same form as the list above, but numbered from 1101, so an entry's place in its
// table is its number less 1101. The space at the end of the first name belongs to the name, and
// 1216 is the one entry without a name.
constexpr char kTargetToHost[] =
    R"n(1101 "kOpNoOpEZB ", 1102 "kOpDownLoadZBLibAck", 1103 "kOpPingAck", 1104 "kOpDrawReservedVI", )n"
    R"n(1105 "kOpDoRunCommandAck", 1106 "kOpDisconnectAck", 1107 "kOpZBLibClosed", )n"
    R"n(1108 "kOpDoResetCommandAck", 1109 "kOpUserUpdateDCODisplayAck", 1110 "kOpContinuousUpdateAck", )n"
    R"n(1111 "kOpNoUpdateAck", 1112 "kOpDownLoadAck", 1113 "kOpCallResetCleanupProcs", )n"
    R"n(1114 "kOpScheduleUpdateDCODisplay", 1115 "kOpAttachZBLibAck", 1116 "kOpCallCleanupProcs", )n"
    R"n(1117 "kOpAddHiliteVI", 1118 "kOpVIStateInfo", 1119 "kOpQuitAck", 1120 "kOpUpdateCloneMapAck", )n"
    R"n(1121 "kOpZBHierInfo", 1122 "kOpCloseAppAck", 1123 "kOpReleaseAppResAck", )n"
    R"n(1124 "kOpCleanedUpTestSet", 1125 "kOpInstrumentClosed", 1126 "kOpAttachAck", )n"
    R"n(1127 "kOpDownLoadedZBSBAck", 1128 "kOpDoFreeRunAck", 1129 "kOpSyncAck", 1130 "kOpDrawSetVIPaused", )n"
    R"n(1131 "kOpNodeFlagAck", 1132 "kOpSetInstrStateAck", 1133 "kOpSetDSNodeDBGFlagsFlagsAck", )n"
    R"n(1134 "kOpUpdateStepDebugFlagsAck", 1135 "kOpEnQSSQAck", 1136 "kOpAddQEtoHiliteList", )n"
    R"n(1137 "kOpUnused2", 1138 "kOpEnQRunQAck", 1139 "kOpDelQEFromHiliteListAck", )n"
    R"n(1140 "kOpVINotReservable (obsolete)", 1141 "kOpReserve (obsolete)", 1142 "kOpCanGoAck", )n"
    R"n(1143 "kOpCallGoProcAck", 1144 "kOpSetVIFreeRunAck", 1145 "kOpSetVINoFreeRunAck", )n"
    R"n(1146 "kOpResetVIAck", 1147 "kOpResumeAck", 1148 "kOpDeQSSQAck", 1149 "kOpEmptyHiliteListAck", )n"
    R"n(1150 "kOpDrawDbgStateButtons", 1151 "kOpShowBreakObj", 1152 "kOpEnQRunQorPause (obsolete)", )n"
    R"n(1153 "kOpSetVIRetryingAck", 1154 "kOpRetryCoreAck", 1155 "kOpSetVIResumingAck", )n"
    R"n(1156 "kOpSetVIIdle", 1157 "kOpVIReservable (obsolete)", 1158 "kOpUnreserve", )n"
    R"n(1159 "kOpDrawSetVIActive", 1160 "kOpSetVISuspended", 1161 "kOpEnqPrEQAck", )n"
    R"n(1162 "kOpSubFinishService", 1163 "kOpVIDebugInvalidateService", 1164 "kOpSetVIRunning", )n"
    R"n(1165 "kOpIncDecReservedCount", 1166 "kOpDrawClearVIReserved", )n"
    R"n(1167 "kOpSetActiveFPWindowsToNonModal", 1168 "kOpDrawSetOrClearedSStep", )n"
    R"n(1169 "kOpSetOrClearVIFlags", 1170 "kOpDrawSetVIBad", 1171 "kOpDoMultiDebugStep", )n"
    R"n(1172 "kOpDeQNodeFlagEnQRunQAck", 1173 "kOpEmptySSQAndEnQRunQAck", 1174 "kOpGetCallerForStepOutAck", )n"
    R"n(1175 "kOpDSMemStatsAck (obsolete)", 1176 "kOpSetLoggingFlagAck", 1177 "kOpSetviWindowFlagAck", )n"
    R"n(1178 "kOpSetviSuspendFlagAck", 1179 "kOpSetVIFlagsAck", 1180 "kOpSetPriorityAck", )n"
    R"n(1181 "kOpSetVIRsrcModDateAck (obsolete)", 1182 "kOpDSFPHeapStatusAck", 1183 "kOpUQSynchronize", )n"
    R"n(1184 "kOpExecOpenFP", 1185 "kOpExecCloseFP", 1186 "kOpAutoProbeVal", 1187 "kOpDrawSetVIIdle", )n"
    R"n(1188 "kOpDoDDOAttrCall", 1189 "kOpInitDisposeProtectedStripChartRec", 1190 "kOpAckOpCode", )n"
    R"n(1191 "kOpUpdateVectStripChartHistoryAck (obsolete)", 1192 "kOpDoResetAck", 1193 "kOpDllRequest", )n"
    R"n(1194 "kOpOneButtonAlert", 1195 "kOpTwoButtonAlert", 1196 "kOpRZBRetProfileData", )n"
    R"n(1197 "kOpRZBRetHiliteFlags", 1198 "kOpDownLoadRequest", 1199 "kOpVIHasReferencesAck", )n"
    R"n(1200 "kOpPingFromEZB", 1201 "kOpInstrCloseRequest", 1202 "kOpGetCfgInfoAck", )n"
    R"n(1203 "kOpGetEmbeddedPathAck", 1204 "kOpConfirmPasswordAck", 1205 "kOpGetEZBErrorsAck", )n"
    R"n(1206 "kOpClearEZBErrorsAck", 1207 "kOpTestDLLLoadableAck", 1208 "kOpkOpTransferFileAck", )n"
    R"n(1209 "kOpCheckEZBStartupAppAck (obsolete)", 1210 "kOpCloseInstrumentFailed", )n"
    R"n(1211 "kOpFPDSStatusUpdate", 1212 "kOpUpdateFPObserverStatus", 1213 "kOpRequestErrorList", )n"
    R"n(1214 "kOpUpdateRemoteTagListAck", 1215 "kOpInsertSubPanelVI", 1216 (no name), )n"
    R"n(1217 "kOpInvalAfterProbesButton", 1218 "kOpGetAPDataAck", 1219 "kOpRunSmartProbeAck", )n"
    R"n(1220 "kOpQUILLETStatusUpdate".)n";

// Turns one of the lists above into a map from number to name by stepping from entry to entry. It
// relies on the exact form of the text: a number, one space, a quoted name or "(no name)", then
// two characters of separator. A number written twice would leave one entry in the map, which the
// size checks of the test would show.
std::map<int, std::string> Parse(std::string const& text) {
    std::map<int, std::string> names;
    size_t at = 0;
    while (at < text.size()) {
        // In the entry 0 "kNoOp" that opens the first list, the space is at 1, the opening quote
        // at 2 and the closing quote at 8. The name is the 5 characters from 3 on, and the next
        // entry starts at 11.
        size_t const space = text.find(' ', at);
        int const op = std::atoi(text.substr(at, space - at).c_str());
        // Set by both branches to the position just after the entry.
        size_t end;
        // The marker is 9 characters long and starts one after the space, so the entry ends at
        // space + 10. It has to be tested first, since the other branch takes for granted that a
        // quote follows the space.
        if (text.compare(space + 1, 9, "(no name)") == 0) {
            names[op] = "";
            end = space + 10;
        } else {
            // The search starts behind the opening quote. Only the closing quote ends a name,
            // because names may hold spaces and parentheses, as in "kOpKnockKnock (obsolete)".
            size_t const close = text.find('"', space + 2);
            names[op] = text.substr(space + 2, close - space - 2);
            end = close + 1;
        }
        // The last entry is followed by a single full stop, so this step goes one past the end of
        // the text and the loop stops.
        at = end + 2;  // ", "
    }
    return names;
}

// Checks the sizes first and then each name, so that neither a missing nor an additional entry in
// the header's tables goes unnoticed.
TEST(RTOpCodeNames, BothTablesByteForByte) {
    std::map<int, std::string> const host = Parse(kHostToTarget);
    std::map<int, std::string> const target = Parse(kTargetToHost);
    // The sizes follow from the ranges: 0 to 98 is 99 numbers and 1101 to 1220 is 120. They are
    // ASSERTs because the loops below use the numbers to index the tables.
    ASSERT_EQ(host.size(), 99u);
    ASSERT_EQ(target.size(), 120u);
    ASSERT_EQ(gMZBOpCodeName.size(), 99u);
    ASSERT_EQ(gEZBOpCodeName.size(), 120u);
    for (auto const& [op, name] : host) {
        // Adds the op code to a failure message, which would otherwise not tell which entry of the
        // loop was wrong.
        SCOPED_TRACE(op);
        // Converted to std::string so that the characters are compared and not the addresses.
        // Spaces count, too.
        EXPECT_EQ(std::string(gMZBOpCodeName[size_t(op)]), name);
    }
    for (auto const& [op, name] : target) {
        SCOPED_TRACE(op);
        // The largest number, 1220, gives index 119, the last of the 120 entries.
        EXPECT_EQ(std::string(gEZBOpCodeName[size_t(op - 1101)]), name);
    }
    // The keys of a map are distinct, so 99 of them with 0 as the smallest and 98 as the largest
    // leave no gap. The same holds for the 120 keys from 1101 to 1220.
    EXPECT_EQ(host.begin()->first, 0);
    EXPECT_EQ(host.rbegin()->first, 98);
    EXPECT_EQ(target.begin()->first, 1101);
    EXPECT_EQ(target.rbegin()->first, 1220);
}

// Repeats the entries most easily "corrected" by mistake, with the expected text written out here,
// so the result does not depend on Parse.
TEST(RTOpCodeNames, TheOddEntries) {
    EXPECT_STREQ(gEZBOpCodeName[0], "kOpNoOpEZB ");
    // Index 115. The entry is an empty string and not a null pointer, so it can be read like the
    // others.
    EXPECT_STREQ(gEZBOpCodeName[1216 - 1101], "");
    EXPECT_STREQ(gMZBOpCodeName[86], "kOpkOpTransferFile");
    EXPECT_STREQ(gEZBOpCodeName[1208 - 1101], "kOpkOpTransferFileAck");
    EXPECT_STREQ(gEZBOpCodeName[1169 - 1101], gMZBOpCodeName[46]);
    EXPECT_STREQ(gEZBOpCodeName[1180 - 1101], gMZBOpCodeName[55]);
    // Indexes 117 and 118 lie behind the entry without a name, so they would be off by one if that
    // entry were left out of the table.
    EXPECT_STREQ(gEZBOpCodeName[1218 - 1101], "kOpGetAPDataAck");
    EXPECT_STREQ(gEZBOpCodeName[1219 - 1101], "kOpRunSmartProbeAck");
}

}  // namespace ZB_FILE_LOCAL
