// The parameter records of one application method call: record 0 the return
// value, record i parameter i; an absent record reads as null.
#pragma once

#include <cstdint>

#include "context/app/TargetRefRequests.h"

class AppMethodParams {
public:
    AppMethodParams(int32_t n, ZBObjParamRec* params) : m_n(n), m_params(params) {}
    void* operator[](int32_t i) const { return i < m_n && m_params ? m_params[i].data : nullptr; }
    template <typename T>
    T* As(int32_t i) const {
        return static_cast<T*>((*this)[i]);
    }

private:
    int32_t m_n;
    ZBObjParamRec* m_params;
};
