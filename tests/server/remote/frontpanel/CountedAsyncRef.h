// A pending front-panel reference that counts its finishes.
#pragma once

#include "server/panel/FPAsyncRef.h"

class CountedRef final : public FPAsyncRef {
public:
    explicit CountedRef(int* finished) : FPAsyncRef(nullptr), m_finished(finished) {}
    void Finish() override { ++*m_finished; }

private:
    int* m_finished;
};
