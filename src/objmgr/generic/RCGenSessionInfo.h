// The record of a registered refnum kind or class: the names of the
// library's entry points, the call options and the library, loaded on the
// first request for an entry point and unloaded with the record. Entry
// points are looked up in the record's own library on every request.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "objmgr/generic/RCGenLibraries.h"
#include "platform/PlatformModules.h"

class RCGenSessionInfo;

// The entry-point slots.
enum RCGenProcSlot : int32_t {
    kRCGenOpenProc = 0,
    kRCGenCloseProc = 1,
    kRCGenSaveProc = 2,
    kRCGenRestoreProc = 3,
    kRCGenCopyProc = 4,
    kRCGenInfoProc = 5,
    kRCGenEventUnregProc = 6,
    kRCGenContextOpenProc = 7,
    kRCGenFreeSavedProc = 8,
    kRCGenProcSlots = 9
};

// The text fields of a record, in its order.
enum class RCGenText : int32_t {
    kOpenProc, kCloseProc, kLibraryName, kEventUnregProc, kDriverLibName, kSaveProc,
    kFreeSavedProc, kRestoreProc, kCopyProc, kInfoProc, kContextOpenProc, kPaletteName, kCount
};
// The integer fields, in its order.
enum class RCGenWord : int32_t { kEventCallConv, kKindWordB, kKindWordC, kKindWordA, kOpenOption, kCallOption, kCount };

inline constexpr std::size_t kRCGenTextCount = static_cast<std::size_t>(RCGenText::kCount);
inline constexpr std::size_t kRCGenWordCount = static_cast<std::size_t>(RCGenWord::kCount);

// An owned C text: none or a copy. Assigning none keeps the text; 2
// without memory (reported).
using RCGenOwnedText = std::optional<std::string>;
MgErr InitValue(RCGenOwnedText* field, char const* text);

// The optional filter entry point of a record: a mode text and the entry's
// name, looked up in the owner record's library.
class RCGenFilterInfo {
public:
    RCGenFilterInfo() = default;
    RCGenFilterInfo(char const* modeText, char const* procName);

    // The entry point into *entry (null when none is named or found): 0, or
    // the error of loading or looking it up.
    MgErr GetProc(void** entry) const;
    // Calls the entry point with (a, b, c) in mode "filtering", else, for an
    // object, with (a, b, c, the IPv4 address of the object's target); 0
    // without a call (no entry, a null a, or no object).
    int32_t Call(void const* object, void* a, void* b, void* c) const;

    RCGenOwnedText const& ModeText() const { return m_modeText; }
    RCGenOwnedText const& ProcName() const { return m_procName; }
    void SetOwner(RCGenSessionInfo* owner) { m_owner = owner; }

private:
    RCGenOwnedText m_modeText;
    RCGenOwnedText m_procName;
    RCGenSessionInfo* m_owner = nullptr;
};

// One complete list of values for a record: a null text or pointer is not
// given.
struct RCGenValues {
    std::array<char const*, kRCGenTextCount> texts{};
    std::array<int32_t const*, kRCGenWordCount> words{};
    RCGenFilterInfo const* filter = nullptr;

    char const*& Text(RCGenText f) { return texts[static_cast<std::size_t>(f)]; }
    int32_t const*& Word(RCGenWord f) { return words[static_cast<std::size_t>(f)]; }
};

class RCGenSessionInfo {
public:
    explicit RCGenSessionInfo(RCGenLibraryOrigin origin = RCGenLibraryOrigin::kCode);
    ~RCGenSessionInfo();
    RCGenSessionInfo(RCGenSessionInfo const&) = delete;
    RCGenSessionInfo& operator=(RCGenSessionInfo const&) = delete;

    // Texts given are copied (others kept), integers given stored, the filter
    // replaced by a copy of the given one (none when not given), and the
    // library path rebuilt from the directory text and the library name.
    // 0, or the first error (2 without memory, 1 for a directory that cannot
    // be a path).
    MgErr Set(RCGenValues const& values, char const* libraryDir);
    // Copies the text (none keeps the field); 2 without memory.
    MgErr SetText(RCGenText field, char const* text);
    void SetWord(RCGenWord field, int32_t value) { m_words[static_cast<std::size_t>(field)] = value; }

    char const* Text(RCGenText field) const;
    int32_t Word(RCGenWord field) const { return m_words[static_cast<std::size_t>(field)]; }
    RCGenFilterInfo const* Filter() const { return m_filter.get(); }
    Path_t** LibraryPath() const { return m_libraryPath; }
    MODULE_ID LibHandle() const {
        std::lock_guard<std::mutex> const hold(m_libLock);
        return m_libHandle;
    }
    RCGenLibraryOrigin Origin() const { return m_origin; }
    // The name of the slot's entry point; null above slot 8 or when unnamed.
    char const* ProcName(int32_t slot) const;

    // The slot's entry point into *proc, looked up now: 0 (also with a null
    // entry for a slot without a name or a library that does not load); 7
    // without a library name; 15 when the library lacks the name.
    MgErr GetProc(int32_t slot, void** proc);
    // Looks the name up in the record's library, loading it first.
    MgErr FindProc(char const* name, void** proc);
    // The library, loaded on the first call: 0 (a null handle when it cannot
    // be loaded or is refused); 1 for a null output; 7 without a library
    // name; 2 when the path cannot be copied.
    MgErr LoadLibrary(MODULE_ID* handle);

private:
    std::array<RCGenOwnedText, kRCGenTextCount> m_texts;
    std::array<int32_t, kRCGenWordCount> m_words{1, 1, 4, 1, 1, 1};
    std::unique_ptr<RCGenFilterInfo> m_filter;
    Path_t** m_libraryPath = nullptr;
    // Entry points are looked up from any thread: the library loads once.
    mutable std::mutex m_libLock;
    MODULE_ID m_libHandle = nullptr;
    RCGenLibraryOrigin m_origin;
};
