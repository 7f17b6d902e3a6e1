#include "manager/app/GenCallbackSlots.h"

#include <math.h>

#include <atomic>
#include <cstring>

#include "manager/app/DeviceManager.h"
#include "manager/app/WindowManager.h"
#include "manager/diag/ReportHandler.h"
#include "manager/format/TextNum.h"
#include "manager/memory/MemoryManager.h"
#include "manager/net/NetAddress.h"
#include "manager/net/TCPConnections.h"
#include "manager/numeric/ComplexRT.h"
#include "manager/numeric/MathSupport.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/RealRT.h"
#include "manager/report/ProcessorGlue.h"
#include "manager/text/Sort.h"
#include "manager/text/StringLStr.h"
#include "manager/text/StringSupport.h"
#include "manager/text/SupportRoutines.h"
#include "manager/text/ZbString.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/time/TimeManager.h"

// Function addresses are link-time constants, so the table is still built
// without running code, though not as a constant expression.
#define ZB_NAMED_SLOT(number, name, routine) {number, name, reinterpret_cast<uintptr_t>(routine)}
#define ZB_SLOT(number, routine) ZB_NAMED_SLOT(number, #routine, &routine)

const GenCallbackSlot gGenCallbackSlots[] = {
    ZB_NAMED_SLOT(30, "isnan", zb::mathsupport::isnan),
    ZB_NAMED_SLOT(31, "ldexp", static_cast<double (*)(double, int)>(&::ldexp)),
    ZB_NAMED_SLOT(32, "rint", zb::mathsupport::rint),
    ZB_NAMED_SLOT(33, "rintl", zb::mathsupport::rintl),
    // Extended values are doubles here, so the extended remainder is fmod.
    ZB_NAMED_SLOT(37, "fmodl", static_cast<double (*)(double, double)>(&::fmod)),
    ZB_SLOT(42, PPCAsmF64ToU32),
    ZB_SLOT(43, StdVIEntryHelper),
    ZB_SLOT(44, StdVIExitHelper),
    ZB_SLOT(52, RTfAbsS),
    ZB_SLOT(53, RTfAbsD),
    ZB_SLOT(54, RTfAbsX),
    ZB_SLOT(55, RTfRoundS),
    ZB_SLOT(56, RTfRoundD),
    ZB_SLOT(57, RTfRoundX),
    ZB_SLOT(58, RTfNegS),
    ZB_SLOT(59, RTfNegD),
    ZB_SLOT(60, RTfNegX),
    ZB_SLOT(61, RTfSqrtS),
    ZB_SLOT(62, RTfSqrtD),
    ZB_SLOT(63, RTfSqrtX),
    ZB_SLOT(64, RTfLognS),
    ZB_SLOT(65, RTfLognD),
    ZB_SLOT(66, RTfLognX),
    ZB_SLOT(67, RTfLog10S),
    ZB_SLOT(68, RTfLog10D),
    ZB_SLOT(69, RTfLog10X),
    ZB_SLOT(70, RTfLog2S),
    ZB_SLOT(71, RTfLog2D),
    ZB_SLOT(72, RTfLog2X),
    ZB_SLOT(73, RTfLognp1S),
    ZB_SLOT(74, RTfLognp1D),
    ZB_SLOT(75, RTfLognp1X),
    ZB_SLOT(76, RTfExpS),
    ZB_SLOT(77, RTfExpD),
    ZB_SLOT(78, RTfExpX),
    ZB_SLOT(79, RTfExpm1S),
    ZB_SLOT(80, RTfExpm1D),
    ZB_SLOT(81, RTfExpm1X),
    ZB_SLOT(82, RTfPow10S),
    ZB_SLOT(83, RTfPow10D),
    ZB_SLOT(84, RTfPow10X),
    ZB_SLOT(85, RTfPow2S),
    ZB_SLOT(86, RTfPow2D),
    ZB_SLOT(87, RTfPow2X),
    ZB_SLOT(88, RTfRecipS),
    ZB_SLOT(89, RTfRecipD),
    ZB_SLOT(90, RTfRecipX),
    ZB_SLOT(91, RTfCeilS),
    ZB_SLOT(92, RTfCeilD),
    ZB_SLOT(93, RTfCeilX),
    ZB_SLOT(94, RTfFloorS),
    ZB_SLOT(95, RTfFloorD),
    ZB_SLOT(96, RTfFloorX),
    ZB_SLOT(97, RTfIncS),
    ZB_SLOT(98, RTfIncD),
    ZB_SLOT(99, RTfIncX),
    ZB_SLOT(100, RTfDecS),
    ZB_SLOT(101, RTfDecD),
    ZB_SLOT(102, RTfDecX),
    ZB_SLOT(103, RTfSignS),
    ZB_SLOT(104, RTfSignD),
    ZB_SLOT(105, RTfSignX),
    ZB_SLOT(106, RTfSinS),
    ZB_SLOT(107, RTfSinD),
    ZB_SLOT(108, RTfSinX),
    ZB_SLOT(109, RTfCosS),
    ZB_SLOT(110, RTfCosD),
    ZB_SLOT(111, RTfCosX),
    ZB_SLOT(112, RTfTanS),
    ZB_SLOT(113, RTfTanD),
    ZB_SLOT(114, RTfTanX),
    ZB_SLOT(115, RTfSecS),
    ZB_SLOT(116, RTfSecD),
    ZB_SLOT(117, RTfSecX),
    ZB_SLOT(118, RTfCscS),
    ZB_SLOT(119, RTfCscD),
    ZB_SLOT(120, RTfCscX),
    ZB_SLOT(121, RTfCotS),
    ZB_SLOT(122, RTfCotD),
    ZB_SLOT(123, RTfCotX),
    ZB_SLOT(124, RTfAsinS),
    ZB_SLOT(125, RTfAsinD),
    ZB_SLOT(126, RTfAsinX),
    ZB_SLOT(127, RTfAcosS),
    ZB_SLOT(128, RTfAcosD),
    ZB_SLOT(129, RTfAcosX),
    ZB_SLOT(130, RTfAtanS),
    ZB_SLOT(131, RTfAtanD),
    ZB_SLOT(132, RTfAtanX),
    ZB_SLOT(133, RTfSinhS),
    ZB_SLOT(134, RTfSinhD),
    ZB_SLOT(135, RTfSinhX),
    ZB_SLOT(136, RTfCoshS),
    ZB_SLOT(137, RTfCoshD),
    ZB_SLOT(138, RTfCoshX),
    ZB_SLOT(139, RTfTanhS),
    ZB_SLOT(140, RTfTanhD),
    ZB_SLOT(141, RTfTanhX),
    ZB_SLOT(142, RTfAsinhS),
    ZB_SLOT(143, RTfAsinhD),
    ZB_SLOT(144, RTfAsinhX),
    ZB_SLOT(145, RTfAcoshS),
    ZB_SLOT(146, RTfAcoshD),
    ZB_SLOT(147, RTfAcoshX),
    ZB_SLOT(148, RTfAtanhS),
    ZB_SLOT(149, RTfAtanhD),
    ZB_SLOT(150, RTfAtanhX),
    ZB_SLOT(151, RTfSincS),
    ZB_SLOT(152, RTfSincD),
    ZB_SLOT(153, RTfSincX),
    ZB_SLOT(154, RTfGetMantExpS),
    ZB_SLOT(155, RTfGetMantExpD),
    ZB_SLOT(156, RTfGetMantExpX),
    ZB_SLOT(157, RTfSinCosS),
    ZB_SLOT(158, RTfSinCosD),
    ZB_SLOT(159, RTfSinCosX),
    ZB_SLOT(160, RTfModS),
    ZB_SLOT(161, RTfModD),
    ZB_SLOT(162, RTfModX),
    ZB_SLOT(163, RTfRemS),
    ZB_SLOT(164, RTfRemD),
    ZB_SLOT(165, RTfRemX),
    ZB_SLOT(166, RTcRecipS),
    ZB_SLOT(167, RTcRecipD),
    ZB_SLOT(168, RTcRecipX),
    ZB_SLOT(169, RTcSinS),
    ZB_SLOT(170, RTcSinD),
    ZB_SLOT(171, RTcSinX),
    ZB_SLOT(172, RTcCosS),
    ZB_SLOT(173, RTcCosD),
    ZB_SLOT(174, RTcCosX),
    ZB_SLOT(175, RTcTanS),
    ZB_SLOT(176, RTcTanD),
    ZB_SLOT(177, RTcTanX),
    ZB_SLOT(178, RTcCotS),
    ZB_SLOT(179, RTcCotD),
    ZB_SLOT(180, RTcCotX),
    ZB_SLOT(181, RTcAsinS),
    ZB_SLOT(182, RTcAsinD),
    ZB_SLOT(183, RTcAsinX),
    ZB_SLOT(184, RTcAcosS),
    ZB_SLOT(185, RTcAcosD),
    ZB_SLOT(186, RTcAcosX),
    ZB_SLOT(187, RTcAtanS),
    ZB_SLOT(188, RTcAtanD),
    ZB_SLOT(189, RTcAtanX),
    ZB_SLOT(190, RTcSinhS),
    ZB_SLOT(191, RTcSinhD),
    ZB_SLOT(192, RTcSinhX),
    ZB_SLOT(193, RTcCoshS),
    ZB_SLOT(194, RTcCoshD),
    ZB_SLOT(195, RTcCoshX),
    ZB_SLOT(196, RTcTanhS),
    ZB_SLOT(197, RTcTanhD),
    ZB_SLOT(198, RTcTanhX),
    ZB_SLOT(199, RTcAsinhS),
    ZB_SLOT(200, RTcAsinhD),
    ZB_SLOT(201, RTcAsinhX),
    ZB_SLOT(202, RTcAcoshS),
    ZB_SLOT(203, RTcAcoshD),
    ZB_SLOT(204, RTcAcoshX),
    ZB_SLOT(205, RTcAtanhS),
    ZB_SLOT(206, RTcAtanhD),
    ZB_SLOT(207, RTcAtanhX),
    ZB_SLOT(208, RTcSincS),
    ZB_SLOT(209, RTcSincD),
    ZB_SLOT(210, RTcSincX),
    ZB_SLOT(211, RTcSinCosS),
    ZB_SLOT(212, RTcSinCosD),
    ZB_SLOT(213, RTcSinCosX),
    ZB_SLOT(214, RTfIsNanS),
    ZB_SLOT(215, RTfIsNanD),
    ZB_SLOT(216, RTfIsNanX),
    ZB_SLOT(217, RTfEQ0S),
    ZB_SLOT(218, RTfEQ0D),
    ZB_SLOT(219, RTfEQ0X),
    ZB_SLOT(220, RTfNE0S),
    ZB_SLOT(221, RTfNE0D),
    ZB_SLOT(222, RTfNE0X),
    ZB_SLOT(223, RTfGE0S),
    ZB_SLOT(224, RTfGE0D),
    ZB_SLOT(225, RTfGE0X),
    ZB_SLOT(226, RTfLE0S),
    ZB_SLOT(227, RTfLE0D),
    ZB_SLOT(228, RTfLE0X),
    ZB_SLOT(229, RTfGT0S),
    ZB_SLOT(230, RTfGT0D),
    ZB_SLOT(231, RTfGT0X),
    ZB_SLOT(232, RTfLT0S),
    ZB_SLOT(233, RTfLT0D),
    ZB_SLOT(234, RTfLT0X),
    ZB_SLOT(235, RTfAddS),
    ZB_SLOT(236, RTfAddD),
    ZB_SLOT(237, RTfAddX),
    ZB_SLOT(238, RTfSubS),
    ZB_SLOT(239, RTfSubD),
    ZB_SLOT(240, RTfSubX),
    ZB_SLOT(241, RTfMulS),
    ZB_SLOT(242, RTfMulD),
    ZB_SLOT(243, RTfMulX),
    ZB_SLOT(244, RTfDivS),
    ZB_SLOT(245, RTfDivD),
    ZB_SLOT(246, RTfDivX),
    ZB_SLOT(247, RTfLogxS),
    ZB_SLOT(248, RTfLogxD),
    ZB_SLOT(249, RTfLogxX),
    ZB_SLOT(250, RTfPowxS),
    ZB_SLOT(251, RTfPowxD),
    ZB_SLOT(252, RTfPowxX),
    ZB_SLOT(253, RTfAtan2S),
    ZB_SLOT(254, RTfAtan2D),
    ZB_SLOT(255, RTfAtan2X),
    ZB_SLOT(256, RTfiScaleS),
    ZB_SLOT(257, RTfiScaleD),
    ZB_SLOT(258, RTfiScaleX),
    ZB_SLOT(259, RTfQRemS),
    ZB_SLOT(260, RTfQRemD),
    ZB_SLOT(261, RTfQRemX),
    ZB_SLOT(262, RTQRemiQ),
    ZB_SLOT(263, RTQRemuQ),
    ZB_SLOT(264, RTcAddS),
    ZB_SLOT(265, RTcAddD),
    ZB_SLOT(266, RTcAddX),
    ZB_SLOT(267, RTcMulS),
    ZB_SLOT(268, RTcMulD),
    ZB_SLOT(269, RTcMulX),
    ZB_SLOT(270, RTfEQS),
    ZB_SLOT(271, RTfEQD),
    ZB_SLOT(272, RTfEQX),
    ZB_SLOT(273, RTfNES),
    ZB_SLOT(274, RTfNED),
    ZB_SLOT(275, RTfNEX),
    ZB_SLOT(276, RTfGES),
    ZB_SLOT(277, RTfGED),
    ZB_SLOT(278, RTfGEX),
    ZB_SLOT(279, RTfLES),
    ZB_SLOT(280, RTfLED),
    ZB_SLOT(281, RTfLEX),
    ZB_SLOT(282, RTfGTS),
    ZB_SLOT(283, RTfGTD),
    ZB_SLOT(284, RTfGTX),
    ZB_SLOT(285, RTfLTS),
    ZB_SLOT(286, RTfLTD),
    ZB_SLOT(287, RTfLTX),
    ZB_SLOT(288, RTfMaxMinS),
    ZB_SLOT(289, RTfMaxMinD),
    ZB_SLOT(290, RTfMaxMinX),
    ZB_SLOT(374, NCStrToIPArray),
    ZB_SLOT(375, NCIPToStr2),
    ZB_SLOT(387, NCClose),
    ZB_SLOT(487, DBPrintf),
    ZB_SLOT(488, StopHere),
    ZB_SLOT(489, Occur),
    ZB_SLOT(490, AllocOccur),
    ZB_SLOT(491, DeallocOccur),
    ZB_SLOT(492, AllocOccurHdlr),
    ZB_SLOT(493, DeallocOccurHdlr),
    ZB_SLOT(494, CancelOnOccur),
    ZB_SLOT(495, FireOccurHdlr),
    ZB_SLOT(496, BindOccurHdlr),
    ZB_SLOT(497, HandlerTimedOut),
    ZB_SLOT(498, OnOccurrence),
    ZB_SLOT(499, OccurAtTime),
    ZB_SLOT(502, DevOpen),
    ZB_SLOT(503, DevWrtRd),
    ZB_SLOT(504, DevCtrlStat),
    ZB_SLOT(505, DevAbort),
    ZB_SLOT(509, DSDisposeHandle),
    ZB_SLOT(510, DSDisposePtr),
    ZB_SLOT(511, DSNewHClr),
    ZB_SLOT(512, DSSetHandleSize),
    ZB_SLOT(513, ClearMem),
    ZB_SLOT(514, SwapBlock),
    ZB_SLOT(515, MoveBlock),
    ZB_SLOT(532, ConvertNum),
    ZB_SLOT(562, QSort),
    ZB_SLOT(563, QSort2),
    ZB_SLOT(577, MilliSecs),
    ZB_SLOT(578, TimeInSecs),
    ZB_SLOT(579, SecsToDate),
    ZB_SLOT(580, DateToSecs),
    ZB_SLOT(581, ATime128ToZBDateRec),
    ZB_SLOT(582, ZBDateRecToATime128),
    ZB_SLOT(583, GetFloat64Time),
    ZB_SLOT(588, LHStrCmp),
    ZB_SLOT(589, LHStrCaseCmp),
    ZB_SLOT(590, PtrLenStrCmp),
    ZB_SLOT(591, PtrLenStrCaseCmp),
    ZB_SLOT(592, RTToUpper),
    ZB_SLOT(593, RTToLower),
    ZB_SLOT(594, TextToUpper),
    ZB_SLOT(595, TextToLower),
    ZB_SLOT(596, ToUpper),
    ZB_SLOT(597, ToLower),
    ZB_SLOT(615, DecStrToNum),
    ZB_SLOT(616, UDecStrToNum),
    ZB_SLOT(617, HexStrToNum),
    ZB_SLOT(618, OctStrToNum),
    ZB_SLOT(619, RTSciStrToNum),
    ZB_SLOT(620, RTStrToNum64),
    ZB_SLOT(622, WIsAtRootLevel),
    ZB_SLOT(625, RandomGen),
    ZB_SLOT(751, GetCurrentATime128),
    ZB_SLOT(765, AllocThreadSafeOccurHdlr),
    ZB_SLOT(766, HandlerCalledImmediately),
    ZB_SLOT(780, AllocOccurHdlrStrict),
    ZB_SLOT(827, ConvertSystemStringToUTF8),
    ZB_SLOT(828, ConvertUTF8StringToSystem),
    ZB_SLOT(831, DSNewPClr),
};

const size_t gGenCallbackSlotCount = sizeof gGenCallbackSlots / sizeof gGenCallbackSlots[0];

namespace {

struct InstalledSlot {
    int32_t slot;
    char const* name;
    std::atomic<uintptr_t> address;
};

InstalledSlot gInstalledSlots[] = {
    // The data operations: resets, lock-flat, alignment, array sizing,
    // default data and element counts.
    // Copying a generic session by value (the object managers).
    {368, "GMCopyRufnumByVal", {}},
    {482, "ResetToDefaultDataRT", {}},
    {506, "LockFlat", {}},
    {507, "UnlockUnflat", {}},
    {508, "CountDSHandles_Old", {}},
    {516, "AlignDatum", {}},
    // The flatten and unflatten string nodes and the type cast.
    {517, "FlattenInZBStr_Old", {}},
    {518, "FlattenInZBStr_OldForNME", {}},
    {519, "FlattenInZBStr_OldForNMEEndnzr", {}},
    {520, "UnFlattenZBStrConvert_OldEndnzr", {}},
    {521, "TypeCastConvert", {}},
    {522, "FlatArrayResize", {}},
    {523, "FlatVectorResize", {}},
    {524, "FlatHandleResize", {}},
    {525, "ArrayResizeDSTM", {}},
    {526, "VectorResizeRT", {}},
    {527, "SetArraySizeDSTM", {}},
    {528, "DeflateDataWithStandardTop", {}},
    {529, "DeflateData_Old", {}},
    {530, "DeflateSubData_OldDSTM", {}},
    {531, "InflateDefData_Old", {}},
    {537, "CopyData2HO", {}},
    {538, "CopyData2DSTM", {}},
    // The copies of string, substring and path data (the data operations).
    {539, "CopyLStr", {}},
    {540, "CopySString", {}},
    {541, "CopyPath", {}},
    {542, "CopyFlatArray", {}},
    {543, "CopyFlatPreallocArray", {}},
    {544, "CopyBndFixString", {}},
    {545, "CopySBndFixString", {}},
    // The waveform objects for external code.
    {547, "GetComVTable", {}},
    {564, "NArrayElts", {}},
    {565, "NSubArrayElts", {}},
    // Array transforms (the data operations).
    {566, "RotateArray", {}},
    {567, "RotateSubArray", {}},
    {568, "ReshapeArray", {}},
    {569, "ReshapeSubArray", {}},
    {570, "TransposeArray", {}},
    {571, "ReverseArray", {}},
    {574, "InitArray", {}},
    // Array insertion and deletion (the data operations).
    {575, "InsertIntoArray", {}},
    {576, "DeleteFromArray", {}},
    // String replace (the data operations).
    {601, "ReplaceSubString", {}},
    {602, "SearchReplaceString", {}},
    {623, "InflateDefDataForCIN", {}},
    {624, "InflateDefDataForCINDSTM", {}},
    // The quit request of a running VI (the application shell).
    {626, "ZBShutDown", {}},
    // The OLE-variant conversions (the OLE layer).
    {664, "DBConvertVarToData", {}},
    {665, "ConvertToOLEVariant", {}},
    {666, "ConvertToZBDataDSTM", {}},
    {667, "SetOLEVariantErrorIOClust", {}},
    {668, "OleVariantCreateForAutoCall", {}},
    {699, "SetArraySzAndInflateNewEltDSTM", {}},
    // The XML flatten and unflatten nodes.
    {723, "FlattenInZBXML", {}},
    {724, "UnFlattenInZBXML", {}},
    {727, "VectorSwapReplaceElt", {}},
    // The sessions of generic refnum kinds (the object managers).
    {739, "GMCookieToSesn", {}},
    {740, "GMRegisterSesn", {}},
    {741, "GMDisposeSesn", {}},
    // The signal arrays (the data operations).
    {742, "MergeSignalsRT", {}},
    {743, "SplitSignalsRT", {}},
    // The rest of the sessions of generic refnum kinds.
    {744, "GMRegisterRCGenSessionInfo", {}},
    {745, "GMOpenSesn", {}},
    {746, "GMAddRCGenEventInfo", {}},
    // The .NET layer; 776 and 777 between them have no routine.
    {768, "DotNetPropPushArgFunc", {}},
    {769, "DotNetPropPopArgFunc", {}},
    {770, "DotNetPropSetGet", {}},
    {771, "DotNetReleaseInstance", {}},
    {772, "DotNetInvokePopArgFunc", {}},
    {773, "DotNetInvokePushArgFunc", {}},
    {774, "DotNetInvokeMethod", {}},
    {775, "DotNetInvokeConstructor", {}},
    {778, "DotNetDownCast", {}},
    {779, "DotNetSetErrorIOClust", {}},
    // The fix-up around primitives on Float64 waveforms.
    {781, "PrimitiveDDTFixup", {}},
    // The instances of user-defined classes (the object managers).
    {802, "UDClassInstCopy", {}},
    {803, "UDClassInstSeparateFromDefaultDefault", {}},
    {804, "DataContainingUDClassInstSeparateFromDefaultDefault", {}},
    {805, "UDClassInstCompareDowncast", {}},
    {806, "UDClassInstDeflate", {}},
    {807, "UDClassInstResetForZeroIteration", {}},
    {808, "UDClassInstNotEqualTest", {}},
    {809, "UDClassInstGetDispatchIndex", {}},
    {810, "UDClassReserveIdx", {}},
    {811, "UDClassInstGetDispatchReservedDSH", {}},
    {829, "GMDisposeSesnPrivate", {}},
};

constexpr size_t kInstalledSlotCount = sizeof gInstalledSlots / sizeof gInstalledSlots[0];

}  // namespace

size_t GenCallbackInstalledSlotCount() {
    return kInstalledSlotCount;
}

GenCallbackSlot GenCallbackInstalledSlot(size_t index) {
    if (index >= kInstalledSlotCount)
        return {0, "", 0};
    InstalledSlot const& row = gInstalledSlots[index];
    return {row.slot, row.name, row.address.load(std::memory_order_acquire)};
}

MgErr InstallGenCallbackSlot(int32_t slot, char const* name, uintptr_t address) {
    for (InstalledSlot& row : gInstalledSlots) {
        if (row.slot == slot && name && std::strcmp(row.name, name) == 0) {
            row.address.store(address, std::memory_order_release);
            return mgNoErr;
        }
    }
    return mgArgErr;
}

MgErr InstallGenCallbackSlots(GenCallbackSlot const* rows, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (MgErr err = InstallGenCallbackSlot(rows[i].slot, rows[i].name, rows[i].address))
            return err;
    return mgNoErr;
}

uintptr_t GenCallbackSlotRoutine(int32_t slot) {
    for (size_t i = 0; i < gGenCallbackSlotCount; ++i)
        if (gGenCallbackSlots[i].slot == slot)
            return gGenCallbackSlots[i].address;
    for (InstalledSlot const& row : gInstalledSlots)
        if (row.slot == slot)
            return row.address.load(std::memory_order_acquire);
    return 0;
}

#undef ZB_SLOT
#undef ZB_NAMED_SLOT
