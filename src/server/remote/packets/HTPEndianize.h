// Turns an outgoing host-target packet, built big-endian, into the
// little-endian order of a host that is, in place: the header's fixed words
// always, then the parameter words, halves and tail fields of the op-code.
// Lengths and counts that steer the conversion are read before they are
// converted. Op-codes with no layout of their own (1121, 1205, 1202, 1213,
// the counts of a VI state block ...) keep the rest big-endian.
//
// The VI state block of 1118 and 1126 ends up mixed: tail words 0-12 and
// 36 and the halves 18-32 little-endian, bytes 16, 17, 34 and 35 as they
// were, and the name, the highlight count and the records from 40 on
// big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/report/MgErr.h"

// packet holds length bytes: the 100-byte header and at most tailSz bytes of
// tail. Nothing past length is read or written; a field that does not lie
// within the header and the tail present is left and the answer is mgArgErr
// (with a level-2 report), as is a packet shorter than a header (left whole).
// Unknown op-codes and kOpSetSystemTime are reported at level 2 and have
// only the fixed words converted (mgNoErr).
MgErr EndianizePacket(uint8_t* packet, size_t length);
