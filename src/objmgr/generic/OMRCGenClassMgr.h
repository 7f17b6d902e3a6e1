// The class managers of refnum kinds that driver libraries register while
// the engine runs: one manager per kind, answering for the user-defined ids
// of its kind name, with one class per registered refnum class. Each keeps
// a record of the library's entry points; a class's record takes every value
// it is not given from its manager's.
#pragma once

#include <cstdint>
#include <memory>

#include "objmgr/core/OMClassMgr.h"
#include "objmgr/core/OMRCClass.h"
#include "objmgr/generic/RCGenSessionInfo.h"

class OMRCGenClass : public OMClass {
public:
    OMRCGenClass() = default;

    // In the strict comparison of user-defined ids.
    bool Equals(TDROMId const& id) const override;

    // Once: the class's record from the values given, every value missing
    // taken from the record of the manager that owns the id, with the
    // manager's directory; kind the given one, else the manager's. 0 (also
    // when configured already); 42 when no generic manager owns the id
    // (reported); else the record's error. The record's library names come
    // from outside data when the manager's or the given origin says so.
    MgErr Configure(TDROMId const& id, RCGenValues const& values, int32_t const* kind,
                    RCGenLibraryOrigin origin = RCGenLibraryOrigin::kCode);
    // Re-registration: the two options and each text given; 0 or 2.
    MgErr UpdateSessionProcs(char const* open, char const* close, int32_t callOption, int32_t openOption,
                             char const* libraryName, char const* contextOpen);
    MgErr UpdateDataProcs(char const* save, char const* freeSaved, char const* restore, int32_t callOption,
                          int32_t openOption, char const* libraryName, char const* copy, char const* info);

    RCGenSessionInfo& GetSessionInfo() { return *m_sessionInfo; }
    int32_t GetKind() const { return m_kind; }
    bool IsConfigured() const { return m_configured; }
    char const* GetDisplayName() const { return m_displayText ? m_displayText->c_str() : nullptr; }
    // Also the class's first and second names; 2 without memory.
    MgErr SetDisplayName(char const* text);
    int32_t GetFlagBit3() const { return m_flagBit3; }
    // The class flags, bit 3 kept apart.
    void SetFlags(int32_t flags);

protected:
    ~OMRCGenClass() override = default;

private:
    OMRCGenFunctionsClass m_functions;
    int32_t m_kind = 0;
    RCGenOwnedText m_displayText;
    bool m_configured = false;
    int32_t m_flagBit3 = 0;
    std::unique_ptr<RCGenSessionInfo> m_sessionInfo = std::make_unique<RCGenSessionInfo>();
};

class OMRCGenClassMgr : public OMClassMgr {
public:
    // Kind 21, no id, no texts, a default record.
    OMRCGenClassMgr();
    // From a registration: the id, the kind name (also the display name), the
    // kind and the library-wide values; the origin of the library names.
    OMRCGenClassMgr(TDROMId const& id, char const* kindName, int32_t kind, RCGenValues const& values,
                    RCGenLibraryOrigin origin = RCGenLibraryOrigin::kCode, char const* kindText = nullptr);

    MgErr Init() override { return mgNotSupported; }
    bool IdBelongsTo(TDROMId const& id) override { return EqualsKind(id); }
    bool EqualsKind(short kind) override;
    // A user-defined id of the manager's kind whose kind name is byte for
    // byte the manager's.
    bool EqualsKind(TDROMId const& id) override;
    bool ProviderExists(TDROMId const&) override;
    bool LinkerMgrExists() override { return false; }
    bool MayHaveClasses() const override { return m_kind != 2000; }
    // An unconfigured class; 0 when the id has one already.
    MgErr AddClass(TDROMId const& id, unsigned char const* a, unsigned char const* b,
                   unsigned char const* c) override;
    // Over the parent links in the strict comparison.
    bool IsParent(TDROMId const& a, TDROMId const& b) override;
    MgErr CreateCacheForId(TDROMId const&) override { return mgNoErr; }

    // The directory in one normalised form; a registration by code also makes
    // it a folder libraries may load from. 0 or the first error.
    MgErr SetLibraryDir(char const* text);
    MgErr SetDriverDir(char const* text);

    char const* GetLibraryDir() const { return Text(m_libraryDir); }
    char const* GetDriverDir() const { return Text(m_driverDir); }
    char const* GetKindName() const { return Text(m_kindName); }
    char const* GetKindDisplayName() const { return Text(m_kindDisplayName); }
    char const* GetKindText() const { return Text(m_kindText); }
    int32_t GetKind() const { return m_kind; }
    TDROMId const& GetId() const { return m_id; }
    bool ProviderReady() const { return m_providerReady; }
    RCGenSessionInfo& GetSessionInfo() { return *m_sessionInfo; }
    // A dynamic event registration on a refnum of the kind is released: the
    // library's event unregistration (GMUnregisterEvents) and its result.
    MgErr UnregisterEvents(uint32_t* session, TDROMId const& id, int32_t code, int32_t word);

private:
    static char const* Text(RCGenOwnedText const& t) { return t ? t->c_str() : nullptr; }
    MgErr NormalisedDir(char const* text, RCGenOwnedText* field);

    RCGenOwnedText m_libraryDir;
    RCGenOwnedText m_driverDir;
    RCGenOwnedText m_kindName;
    RCGenOwnedText m_kindDisplayName;
    int32_t m_kind = 21;
    bool m_providerReady = false;
    TDROMId m_id;
    std::unique_ptr<RCGenSessionInfo> m_sessionInfo;
    RCGenOwnedText m_kindText;
};

// The record of the id's generic class, else of its kind's generic manager;
// null for neither or an id of no user-defined kind.
RCGenSessionInfo* RCGenKindRecordOf(TDROMId const& id);

// The library's event unregistration for a session of a registered kind,
// the entry point of the id's class record, else of its manager's: with
// (session word, code, word) when the record's event calling form is
// nonzero, else (session word, code); session word 0 for a null pointer.
// 0 without an id, without an entry point, or for an id of no user-defined
// kind or without class and manager (both reported); else the entry
// point's result or the error of finding it.
MgErr GMUnregisterEvents(uint32_t* session, TDROMId const& id, int32_t code, int32_t word);
