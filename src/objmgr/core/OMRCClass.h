// The classes of sessions that instrument and image drivers open: a plain
// class with a library path and two texts, which the instrument I/O layer
// reads (the path for IVI classes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "objmgr/core/OMClass.h"

// Stores a copy of the text: 0; 2 without memory (the field unchanged).
MgErr OMCopyText(std::optional<std::string>* field, char const* text);

class OMRCFunctionsClass {
public:
    OMRCFunctionsClass() = default;
    ~OMRCFunctionsClass() { FDestroyPath(&m_path); }
    OMRCFunctionsClass(OMRCFunctionsClass const&) = delete;
    OMRCFunctionsClass& operator=(OMRCFunctionsClass const&) = delete;

    // A copy of the text: 0; 1 for a null text (no change); 2 without memory.
    MgErr SetText1(char const* text) { return Assign(&m_text1, text); }
    MgErr SetText2(char const* text) { return Assign(&m_text2, text); }
    // Takes the path over, destroying the old one.
    void SetPath(Path_t** path) {
        FDestroyPath(&m_path);
        m_path = path;
    }
    Path_t** GetPath() const { return m_path; }
    char const* Text1() const { return m_text1 ? m_text1->c_str() : nullptr; }
    char const* Text2() const { return m_text2 ? m_text2->c_str() : nullptr; }

private:
    static MgErr Assign(std::optional<std::string>* field, char const* text) {
        return text ? OMCopyText(field, text) : MgErr{mgArgErr};
    }

    Path_t** m_path = nullptr;
    std::optional<std::string> m_text1;
    std::optional<std::string> m_text2;
};

// The member of generic classes. It stays empty: nothing here reads more
// of it than the base holds.
class OMRCGenFunctionsClass : public OMRCFunctionsClass {
public:
    OMRCGenFunctionsClass() = default;
    virtual ~OMRCGenFunctionsClass() = default;
};

class OMRCClass : public OMClass {
public:
    OMRCFunctionsClass& Functions() { return m_functions; }
    OMRCFunctionsClass const& Functions() const { return m_functions; }
    // Some parent link of the class has flag bit 0 set.
    bool HasFlaggedParent() const;

protected:
    ~OMRCClass() override = default;

private:
    OMRCFunctionsClass m_functions;
};

class OMRCVisaClass final : public OMRCClass {
protected:
    ~OMRCVisaClass() override = default;
};

class OMRCIVIClass final : public OMRCClass {
protected:
    ~OMRCIVIClass() override = default;
};
