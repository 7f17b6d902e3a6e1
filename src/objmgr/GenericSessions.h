// Sessions of the generic refnum kinds: one 32-bit session word per refnum,
// owned by an external library, and the class data that tag-flatten refnums
// carry in flattened data. No session or class is registered yet.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"
#include "typedesc/refnum/TDOMIdRefnum.h"

class BinDataReader;

// Clears both outputs, then gives the session of the refnum: 1 when either
// output is missing; 0 otherwise, *found 1 only when the refnum has one.
MgErr GMCookieToSesn(MagicCookie_t cookie, uint32_t* session, int32_t* found);

// Reads the class data that follows the name of a tag-flatten refnum (two
// long strings, an int32 and a long string) and hands it to the class of
// the refnum in *refnum. No class is registered yet: the data are read and
// dropped. The reader's error.
MgErr GMUnflattenRefnum(TDRUDRefnum const& type, uint32_t* refnum, BinDataReader* reader);

// The library's event unregistration for a session of a registered kind,
// the entry point of the id's class record, else of its manager's: with
// (session word, code, word) when the record's event calling form is
// nonzero, else (session word, code); session word 0 for a null pointer.
// 0 without an id, without an entry point, or for an id of no user-defined
// kind or without class and manager (both reported); else the entry
// point's result or the error of finding it.
MgErr GMUnregisterEvents(uint32_t* session, TDROMId const& id, int32_t code, int32_t word);

// Enters GMCookieToSesn and GMUnflattenRefnum in the descriptor services.
void InstallGenericSessionServices();
