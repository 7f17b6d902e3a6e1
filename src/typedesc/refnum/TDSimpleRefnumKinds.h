// The twelve simple refnum kinds, one row each: the class name part, the
// refnum kind, the predicate its descriptors answer true, whether the
// descriptor factory builds it from flat and saved descriptors, and whether
// the refnum factories build it from flat identities (ConstructRefnumFromRIDo)
// and from identity handles (ConstructRefnumFromTDROMId). Each row gives
// TD<Name>RefnumImp with its handles TDR<Name>Refnum and TDW<Name>Refnum.
#pragma once

#include "typedesc/refnum/TDSimpleRefnum.h"

#define TD_SIMPLE_REFNUM_KINDS(X)                                  \
    X(Generic, 0, IsGenericRef, true, true, false)                 \
    X(ByteStream, 2, IsByteStreamRef, true, true, false)           \
    X(VOXLFile, 34, IsVOXLFileRef, true, false, false)             \
    X(Device, 3, IsDeviceRef, true, true, false)                   \
    X(Occurrence, 4, IsOccurrenceRef, true, true, true)            \
    X(TCPNetConn, 5, IsTCPNetConnRef, true, true, true)            \
    X(Menu, 9, IsMenuRef, true, true, true)                        \
    X(Sharewire, 13, IsSharewireRef, true, true, true)             \
    X(UDPNetConn, 16, IsUDPNetConnRef, true, true, true)           \
    X(IrdaNetConn, 19, IsIrdaNetConnRef, true, true, true)         \
    X(BlueTooth, 31, IsBlueToothRef, true, true, true)             \
    X(VarVal, 32, IsVarValRef, false, false, false)

#define TD_DECLARE_SIMPLE_REFNUM_KIND(Name, kind, Predicate, byDescriptors, byFlatRIDo, byRIDoHandle) \
    TD_SIMPLE_REFNUM_KIND(Name, kind, Predicate);
TD_SIMPLE_REFNUM_KINDS(TD_DECLARE_SIMPLE_REFNUM_KIND)
#undef TD_DECLARE_SIMPLE_REFNUM_KIND

// Enters the kinds the factories build.
void RegisterTDSimpleRefnumKinds();
