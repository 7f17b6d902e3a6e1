// What the VISA operations share: the session of an operation's refnum, the
// library bound first, and one-dimensional numeric arrays.
#pragma once

#include <cstdint>
#include <string>

#include "IO/instruments/VisaLib.h"
#include "IO/instruments/VisaSessions.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"

// The session of the refnum with the type of the map's entry (a VISA
// refnum opens on first use); the binding's or the lookup's status.
ViStatus VOpSession(uint32_t refnum, DSTM const* map, int32_t entry, ViSession* session);

// One library call on the refnum's session; negative lookup results first.
template <class... Args>
ViStatus VOpCall(uint32_t refnum, DSTM const* map, int32_t entry, VisaEntry which, Args... args) {
    ViSession session = 0;
    ViStatus const status = VOpSession(refnum, map, entry, &session);
    return status < 0 ? status : VisaCall(which, session, args...);
}

// The entry of the width code among the three of a family (8, 16, 32 bits);
// kVisaEntryCount for another code.
VisaEntry VOpWidthEntry(int32_t width, VisaEntry entry8);
// The bytes of a width code's value (0 for another code).
uint32_t VOpWidthBytes(int32_t width);
// The array sized to n elements of the width code with its length set; 2
// when that fails.
MgErr VOpSizeArray(DSHandle* array, int32_t width, int32_t n);
int32_t VOpArrayLength(DSHandle array);
uint8_t* VOpArrayData(DSHandle array);
// The text into *text (made or resized); 2 without memory.
MgErr VOpStoreText(LStrHandle* text, char const* data, size_t length);
// Reports an internal error of the module.
void VOpReportInternal(int line, std::string const& text);
