// Navigation of flat type descriptors: the header, typedef wrappers and the
// trailing name. All fields are big-endian.
//
//   offset 0  u16  total size, parts, wrappers and name included
//   offset 2  u8   flags: 0x80 descriptor flag 8, 0x40 a name follows the
//                  parts, 0x02 ephemeral
//   offset 3  u8   type code
//   offset 4  ...  the kind's parts, then the name when flag 0x40 is set: a
//                  Pascal string padded with one zero byte to an even length
//
// A typedef wrapper (code 0xF1) holds a 32-bit value at 4 and a padded Pascal
// string at 8, followed by the inner descriptor.
#pragma once

#include <cstdint>

#include "manager/text/ZbString.h"
#include "typedesc/core/flat/TDIter.h"

inline constexpr uint32_t kFlatTDCurrentVersion = 0x08208002;
inline constexpr uint32_t kFlatTDHeaderSize = 4;
inline constexpr uint32_t kFlatTDMaxSize = 0xFFFF;

inline constexpr uint8_t kFlatFlagTop = 0x80;
inline constexpr uint8_t kFlatFlagName = 0x40;
inline constexpr uint8_t kFlatFlagEphemeral = 0x02;

inline constexpr uint8_t kFunctionCode = 0xF0;
inline constexpr uint8_t kTypedefWrapperCode = 0xF1;

// Bytes a Pascal string takes padded to even: (length + 2) rounded down to
// even; 0 for null.
inline uint32_t PStrPaddedSize(ConstPStr s) {
    return s ? (static_cast<uint32_t>(s[0]) + 2u) & ~1u : 0;
}

// The descriptor at the position limited to its own bytes; null unless its
// size word is at least the header and all of it is there.
TDIter FlatTDWhole(TDIter it);

inline uint32_t FlatTDSize(TDIter d) {
    return (static_cast<uint32_t>(d.Ptr()[0]) << 8) | d.Ptr()[1];
}
inline uint8_t FlatTDFlags(TDIter d) { return d.Ptr()[2]; }
inline uint8_t FlatTDCode(TDIter d) { return d.Ptr()[3]; }

// The first descriptor that is not a typedef wrapper, limited to its own
// bytes; null when a wrapper or the descriptor is not whole.
TDIter SkipTypedefWrappers(TDIter it);

// The first byte after the descriptor; null when it is not whole.
uint8_t* FlatTDEndPtr(TDIter it);

// Offset from the descriptor's start at which its name begins or would
// begin, after the kind's parts; -1 when the parts run past the descriptor's
// end, -2 for a type code whose parts are unknown. A wrapper's name follows
// its inner descriptor.
int32_t FlatTDPartsEnd(TDIter it, uint32_t version);

// How the identity of a flat refnum of that kind continues after its kind
// word: nothing, an optional contained descriptor, a class name, a kind name
// and a class name (each a Pascal string padded to even), or bytes whose
// layout the name locator does not know (the rest of the descriptor; but
// for kind 8, whose identity it walks).
enum class FlatRefnumIdentity { kBasic, kContainer, kIO, kUserDefined, kOpaque, kInvalid };
FlatRefnumIdentity FlatRefnumIdentityClass(int32_t kind);
// The kinds the descriptor factory builds refnums of: 0 to 34 but for 6, 10,
// 12, 22, 26, 28, 30 and the value reference (32), which only its own
// handles build.
inline constexpr int32_t kLastFactoryRefnumKind = 34;
inline constexpr int32_t kValueReferenceKind = 32;
bool IsFactoryRefnumKind(int32_t kind);
// Where the contained descriptor of a container refnum's identity starts:
// 6, or 8 when the 16 bits at 6 are too small for a descriptor size.
uint32_t FlatTDContainedTypeOffset(TDIter d);

// The descriptor's name, or null when flag 0x40 is clear, the name is empty
// or does not lie whole inside the descriptor.
uint8_t* FlatTDNamePtr(TDIter it, uint32_t version);

// Replaces or removes (null or empty name, reported as "No name") the name of
// the descriptor at the iterator, within the room the iterator gives.
void FlatTDSetName(TDIter* it, ConstPStr name);

// Copies the Pascal string and, when length byte plus text is odd, one zero
// byte after it; returns the byte after what it wrote.
uint8_t* PStrCpyPadToEven(uint8_t* dst, ConstPStr src);
