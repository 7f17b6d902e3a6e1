// The error-cluster setters: status, code and a source text composed from a
// source, string-list names, argument indices, extra text and the call chain
// of the reporting VI.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// Source kinds of SetErrorIOClustWithAppendInfo, by type code.
inline constexpr int32_t kErrSourceLStr = 0x30;  // a long-string handle
inline constexpr int32_t kErrSourceCStr = 0x34;
inline constexpr int32_t kErrSourcePStr = 0x35;

// Separates the composed source text from extra text.
inline constexpr char kErrAppendMarker[] = "<APPEND>\n";

// Words of the parameter blocks compiled code hands over (pointer-sized).
inline constexpr int kErrBlockExtraText = 7;  // a long-string handle, consumed
inline constexpr int kErrBlockArgIndex = 15;  // the property node's argument

// The common setter. ds (may be null) adds its call chain; extra (may be
// null) is appended after the marker and stays the caller's. A null cluster
// is reported and answers 0.
MgErr SetErrorIOClustWithAppendInfo(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t sourceKind,
                                    void const* source, LStrHandle extra, DSHeader* ds);

// 484 to 486, 752 and 817 to 819.
MgErr SetErrorIOClust(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t sourceKind, void const* source,
                      DSHeader* ds);
MgErr SetErrorIOClustFromRsrc(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t listId, DSHeader* ds);
MgErr SetErrorIOClustWithArg(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t listId, int32_t argIndex,
                             DSHeader* ds);
// The caller's text (may be null) is changed in both orders.
MgErr SetErrorIOClustWithArgAndSrc(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t listId,
                                   int32_t argIndex, LStrHandle callerText, DSHeader* ds, int32_t rsrcTextFirst,
                                   int32_t nameFlag, unsigned char const* name);
// The extra text of the block (word 7) or of *extra is disposed and nulled
// whatever the result.
MgErr SetErrorIOClustWithRsrcAndParamBlock(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t listId,
                                           uintptr_t* block, DSHeader* ds);
MgErr SetErrorIOClustWithRsrcAndErrString(ErrorIOClust* cluster, int status, int code, int listId,
                                          LStr*** extra, DSHeader* ds);
MgErr SetErrorIOClustForPropNode(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t listId,
                                 uintptr_t* block, DSHeader* ds);
