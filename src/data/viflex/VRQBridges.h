// The glue between the engine and the in-house support library: long
// strings, paths and variants to and from the library's strings, buffers,
// flexible data and URLs. Every conversion but DeserializeFlexData reports
// an engine error by throwing ZBErrorException.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "platform/VRQExceptions.h"
#include "platform/VRQFlexData.h"

class ZbVariant;

namespace ql::vrq::zb {

// Nothing for 0; else throws "Error Code: <code> (<8 hex digits>): <text>".
void ThrowIfZBError(MgErr code);
NarrowString GetZBErrorText(MgErr code);

inline constexpr int32_t kVoidFlexDataErr = static_cast<int32_t>(0x8ABC7023u);

void FlexDataToZbVariant(FlexData const& flex, ZbVariant* variant);
void ZbVariantToFlexData(ZbVariant const* variant, FlexData& flex);
// The packet into the flexible data; the code of the exception it raised, or 0.
int32_t DeserializeFlexData(unsigned char const* start, std::size_t length, FlexData& flex);

void NarrowStringBaseToLStr(NarrowString const& text, LStrHandle* handle);
NarrowString LStrToNarrowStringBase(LStrHandle handle);
void WideStringBaseToLStr(WideString const& text, LStrHandle* handle);
WideString LStrToWideStringBase(LStrHandle handle);
void AutoBufferToLStr(AutoBuffer const& bytes, LStrHandle* handle);
AutoBuffer LStrToAutoBuffer(LStrHandle handle);

// Path forms: 0 the engine's own text, 1 the file system's.
void PathToNarrowString(NarrowString& text, Path_t** path, int32_t form);
void NarrowStringToPath(NarrowString const& text, Path_t*** path, int32_t form);
void PathToWideString(WideString& text, Path_t** path, int32_t form);
void WideStringToPath(WideString const& text, Path_t*** path, int32_t form);
void PathToTavroURL(TavroURL& url, Path_t** path);
void TavroURLToPath(TavroURL const& url, Path_t*** path);

}  // namespace ql::vrq::zb

// The kind FExists gives when the path exists; 1 when it names a member of
// a VI-library archive at its parent; else 0.
int32_t PathExistsOrInArchive(Path_t** path);
// A long string of the Pascal (type code 0x35) or C (0x34) text in a block
// of new[], which the caller frees with delete[]; null for other codes.
void NewLStrFromText(LStr** out, unsigned char const* text, int32_t typeCode);
