// Whether a refnum of the object kind names a live reference of the VI
// server, by the class it is typed with.
#pragma once

#include <cstdint>

// The application classes: a live application reference; the VI classes: a
// live VI reference; the project-side and target classes: never; any other
// class: a live object reference.
bool IsLiveZBObjRefnum(uint32_t value, int16_t classId);
