// The kind predicates of descriptors: each is false in the base class and
// true in the kind classes it names. X(name) is applied to each.
#pragma once

// Predicates that descriptor handles forward.
#define TD_FORWARDED_KIND_PREDICATES(X)                                                            \
    X(IsVoid) X(IsNumeric) X(IsBasicNumeric) X(IsFixedPointNumeric) X(IsSignedFixedPointNumeric)   \
    X(IsUnsignedFixedPointNumeric) X(IsClust) X(IsNumericClust) X(IsArrayBase) X(IsArray)          \
    X(IsArrayOnly) X(IsSubArrayOnly) X(IsArrayDataPtr) X(IsStringBase) X(IsString) X(IsStringOnly) \
    X(IsSubStringOnly) X(IsPict) X(IsPath) X(IsTag) X(IsUserDefinedTag) X(IsBool) X(IsBoolU16)     \
    X(IsRefnum) X(IsRefnumWithSubType) X(IsRefnumTag) X(IsGenericRef) X(IsByteStreamRef)           \
    X(IsDeviceRef) X(IsOccurrenceRef) X(IsVarValRef) X(IsTCPNetConnRef) X(IsMenuRef)               \
    X(IsSharewireRef) X(IsUDPNetConnRef) X(IsIrdaNetConnRef) X(IsBlueToothRef) X(IsContainerRef)   \
    X(IsDataLogRef) X(IsDataLogFileRefType) X(IsVOXLFileRef) X(IsNotifierRef) X(IsQueueRef)        \
    X(IsFIFORef) X(IsUserEventRef) X(IsPictraRef) X(IsVisaRef) X(IsIVIRef)                         \
    X(IsAnyUserDefinedRefKind) X(IsUserDefinedRef) X(IsUserDefinedTagRef)                          \
    X(IsUserDefinedTagFlattenRef) X(IsSamplixRef) X(IsCallbackRef) X(IsEventRegRef) X(IsZBObjRef)  \
    X(IsZBObjAppRef) X(IsZBObjVIRef) X(IsZBObjStrictVIRef) X(IsZBObjControlRef)                    \
    X(IsZBObjStrictControlRef) X(IsZBObjProjectRef) X(IsZBObjSceneRef) X(IsDotNetRef)              \
    X(IsUDClassInst) X(IsAutoRef) X(IsMDT) X(IsTimestamp) X(IsDigitalTable) X(IsDigitalWaveform)   \
    X(IsRapidelDynamic) X(IsAnyWaveform) X(IsAnalogWaveform) X(IsInt8Waveform) X(IsInt16Waveform) \
    X(IsInt32Waveform) X(IsInt64Waveform) X(IsUInt8Waveform) X(IsUInt16Waveform)                   \
    X(IsUInt32Waveform) X(IsUInt64Waveform) X(IsFloat32Waveform) X(IsFloat64Waveform)              \
    X(IsOldFloat64Waveform) X(IsFloatExtWaveform) X(IsComplex64Waveform) X(IsComplex128Waveform)   \
    X(IsComplexExtWaveform) X(IsArrayFloat64Wfms) X(IsSizedBlock) X(IsBlock) X(IsAlignedBlock)     \
    X(IsTypeBlock) X(IsVoidBlock) X(IsRepeatedBlock) X(IsPtrTo) X(IsZbVariant) X(IsExtData)        \
    X(IsOleVariant) X(IsIDispatch) X(IsIUnknown) X(IsFunction) X(IsPStr) X(IsCStr) X(IsPtr)        \
    X(IsPolyVI) X(IsSubType) X(IsFPDCOOpData) X(IsChartHistTD) X(IsRealMatrixTypedef)              \
    X(IsComplexMatrixTypedef)

// Predicates that only the container handles call on the descriptor.
#define TD_CONTAINER_KIND_PREDICATES(X) X(IsContainer) X(IsSingleContainer) X(IsMultiContainer)
