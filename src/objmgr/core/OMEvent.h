// Function entries of a class: methods and events, each with a name (its
// first string) and an identifying code.
#pragma once

#include <cstdint>
#include <memory>

#include "objmgr/core/OMName.h"
#include "objmgr/core/OMRefList.h"
#include "objmgr/core/OMRefType.h"

class OMFunction : public IOMRefType {
public:
    // The name, all three strings s; 2 without memory.
    MgErr SetName(ConstPStr s);
    void SetCode(int32_t code) { m_code = code; }
    int32_t Code() const { return m_code; }
    // The first string; null without a name.
    ConstPStr Name() const { return m_name ? m_name->First() : nullptr; }

protected:
    ~OMFunction() override = 0;

private:
    std::unique_ptr<OMName> m_name;
    int32_t m_code = 0;
};

class OMMethod : public OMFunction {
protected:
    ~OMMethod() override = default;
};

class OMEvent : public OMMethod {
public:
    OMEvent() = default;
    int32_t WordA() const { return m_wordA; }
    int32_t WordB() const { return m_wordB; }

protected:
    ~OMEvent() override = default;
    void SetWords(int32_t a, int32_t b) {
        m_wordA = a;
        m_wordB = b;
    }

private:
    int32_t m_wordA = 0;
    int32_t m_wordB = 0;
};

class OMEventList : public OMRefList<OMEvent*> {
public:
    using OMRefList<OMEvent*>::OMRefList;
    using OMRefList<OMEvent*>::operator=;
};
