// A pending call that records the error it was finished with and counts its
// deletion.
#pragma once

#include <cstdint>

#include "server/base/AsyncRef.h"

class TestCall final : public AsyncRef {
public:
    TestCall(int32_t* finished, int* deleted) : AsyncRef(nullptr), m_finished(finished), m_deleted(deleted) {}
    ~TestCall() override { ++*m_deleted; }
    void UserCancel() override {}
    void Finish(int err, unsigned char*, void*) override { *m_finished = err; }
    char const* GetClassString() const override { return "TestCall"; }

private:
    int32_t* m_finished;
    int* m_deleted;
};
