// The application's state record as far as it is read yet: the first word
// of the base layer's settings as the start-up found it, the bound resource
// file of a built application and the flag that makes background work
// important; and the call-nesting level of the user-interface thread,
// kept in the internals record of the execution system. Filled by the
// start-up; read on the user-interface thread.
#pragma once

#include <cstdint>

struct RsrcFile_t;

struct AppState {
    // Cleared by the start-up.
    int16_t word1 = 0;
    int16_t word2 = 0;
    // A copy of word 0 of gMGConfigSettings, taken by the start-up.
    int32_t baseSetting = 0;
    // The bound resource file of a built application, or none.
    RsrcFile_t* boundResFile = nullptr;
    int32_t backgroundImportant = 0;
};

extern AppState gState;

// Word 5 of the internals record: how deeply the user-interface thread is
// nested in synchronous VI calls, 0 when none runs.
int32_t CallInstrNesting();
