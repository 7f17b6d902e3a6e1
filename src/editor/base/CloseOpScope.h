// The linker's close operation for a scope: started when none is in
// progress, finished by the scope that started it on every path out.
#pragma once

#include <cstdint>

class CloseOpScope {
public:
    CloseOpScope(int32_t a, int32_t b, int32_t c);
    ~CloseOpScope();
    CloseOpScope(CloseOpScope const&) = delete;
    CloseOpScope& operator=(CloseOpScope const&) = delete;

    bool Started() const { return m_started; }
    // Finishes now what the scope started; nothing later.
    void Finish();

private:
    bool m_started;
};
