// Names for VIs that have none yet: untitled names numbered per VI type,
// and the fresh names templates get when they are opened.
#pragma once

#include <cstdint>

#include "manager/text/ZbString.h"

class LinkIdentity;
class ZBContext;

// Counters of untitled names, one per VI type 0 to 27 (type 11 uses type
// 2's).
inline constexpr int32_t kUntitledCounters = 28;
// A template's name is cut to this many characters before its number.
inline constexpr int32_t kTemplateNameCut = 196;

// The next unused untitled name of the type in the context ("[n] base" for
// a probe, else "base n"); the number used. A type above 27 is reported and
// taken as 0.
int32_t NewUntitledName(PStr out, int16_t viType, ZBContext* context);
// The same as an identity without a path; *number (when given) the number.
void NewUntitledIdentity(LinkIdentity* out, int16_t viType, ZBContext* context, int32_t* number);
// Gives every template of the context's test set that still waits for one a
// fresh name: "name n", or "name n-try" when that is taken.
void RenameTemplates(ZBContext* context);
// The counters, for tests: the last number used of the type, and the number
// of the last rename of templates.
int32_t UntitledCounter(int16_t viType);
void SetUntitledCounter(int16_t viType, int32_t value);
int32_t RenameTemplatesCounter();
void SetRenameTemplatesCounter(int32_t value);
