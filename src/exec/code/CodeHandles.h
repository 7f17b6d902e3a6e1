// VI code blocks in fake handles over code memory: read/write while a block
// is copied in and while binding writes its words, read/execute otherwise,
// never both.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

extern "C" {

// A cleared code handle of size bytes, read/write for the copy; mgArgErr for
// a negative size or no out, mFullErr when code memory cannot be had.
MgErr NewCodeHandle(int32_t size, UHandle* code);
// A code handle holding a copy of the bytes, left read/execute.
MgErr NewCodeHandleFromBytes(void const* bytes, int32_t size, UHandle* code);
// Switches the block of a code handle to read/write, or to read/execute
// with the code cache flushed; mgArgErr for a handle over other memory,
// mFullErr when the pages cannot be switched.
MgErr SetCodeHandleWritable(UHandle code, int32_t writable);

}  // extern "C"

// Opens the block at an address for writing for its lifetime when it is
// code memory, and makes it read/execute again, flushed, at its end. Other
// memory needs nothing: Open() is true at once.
class CodeWriteWindow {
public:
    CodeWriteWindow(uint8_t* block, int32_t size);
    ~CodeWriteWindow();
    CodeWriteWindow(CodeWriteWindow const&) = delete;
    CodeWriteWindow& operator=(CodeWriteWindow const&) = delete;

    // False when the code memory could not be made writable.
    bool Open() const { return open_; }

private:
    uint8_t* block_;
    int32_t size_;
    bool code_;
    bool open_;
};
