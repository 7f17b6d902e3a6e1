// One text handed out in every string form of the engine and of the project
// interfaces. The master text is narrow UTF-8, so wide text round-trips
// without loss; every other form is derived from it when asked for.
#pragma once

#include <cstdint>
#include <memory>

#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/resfile/ResourceManager.h"
#include "platform/VRQText.h"

class CProjectStringHell {
public:
    CProjectStringHell() = default;
    CProjectStringHell(CProjectStringHell const& other);
    CProjectStringHell(char const* text);
    // pascal nonzero: a Pascal string, else a C string.
    CProjectStringHell(unsigned char const* text, int pascal);
    CProjectStringHell(LStr** handle);
    CProjectStringHell(LStr* text);
    CProjectStringHell(char16_t const* text);
    CProjectStringHell(ql::vrq::NarrowString const& text);
    CProjectStringHell(ql::vrq::WideString const& text);
    // Entry index of string list list in the resource file (the engine's
    // own, as its callers pass it); empty when it cannot be read.
    CProjectStringHell(RsrcFile_t* file, int32_t list, int32_t index);
    virtual ~CProjectStringHell();

    CProjectStringHell& operator=(CProjectStringHell const& other);

    // A null text changes nothing; length -1 takes the whole C string.
    void SetCString(char const* text, int32_t length = -1);
    void SetPString(unsigned char const* text);
    MgErr SetLStr(LStr const* text);
    MgErr SetLStrHandle(LStr** handle);
    MgErr SetWString(char16_t const* text);
    MgErr SetNarrowString(ql::vrq::NarrowString const& text);
    MgErr SetWideString(ql::vrq::WideString const& text);
    MgErr SetFromLStrHandleRef(LStrHandle const& var);
    // Appending to an empty holder sets the text.
    MgErr Append(char const* text);

    int32_t Length() const;
    char const* GetCString() const { return m_text.get(); }
    // The forms below are owned by the holder and valid until the next
    // request of the same form.
    unsigned char* GetPString();
    LStr** GetLStrHandle();
    LStr* GetLStr();
    LStrHandle* GetLStrHandlePtr();
    // The caller owns the handle; an empty text leaves the variable null.
    MgErr ToLStrHandle(LStr*** out) const;
    // Freed by the caller with ql::vrq::osdep::SystemFreeString.
    char16_t* NewSystemString() const;
    // Empty values for an empty holder.
    ql::vrq::NarrowString GetNarrowString() const;
    ql::vrq::WideString GetWideString() const;

private:
    struct HandleFree {
        void operator()(LStr** h) const;
    };
    struct CellFree {
        void operator()(LStrHandle* cell) const;
    };
    void Take(char const* bytes, std::size_t length);

    std::unique_ptr<char[]> m_text;
    std::unique_ptr<unsigned char[]> m_pascal;
    std::unique_ptr<LStr*, HandleFree> m_handle;
    std::unique_ptr<LStrHandle, CellFree> m_cell;
};

// A path with its text; the text is parsed into the path when first needed.
struct CProjectPathHell {
    CProjectPathHell() = default;
    ~CProjectPathHell();
    CProjectPathHell(CProjectPathHell const&) = delete;
    CProjectPathHell& operator=(CProjectPathHell const&) = delete;

    void EnsurePath();
    // Holds a copy of the path (null for none); the text is left alone.
    void SetPath(Path_t** path);
    Path_t** GetPath() const { return m_path; }
    ql::vrq::WideString GetFileSystemText();

    Path_t** m_path = nullptr;
    CProjectStringHell m_text;
};

// 1 with the path's text in the holder (and its last name in name when
// given); 0 for a value that is no path or an empty path.
int32_t PathToProjectString(Path_t** path, CProjectStringHell* text, unsigned char* name);
