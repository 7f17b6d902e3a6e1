// The fixed managers of the session families beside the engine objects:
// VISA, image, event-registration, IVI, publish-subscribe and user-event
// ids. Each serves its kind with plain classes added by name; none builds a
// class on demand yet.
#pragma once

#include <cstdint>

#include "objmgr/OMClassMgr.h"

class OMKindClassMgr : public OMClassMgr {
public:
    // Named with item nameItem of the manager-name list at Init.
    OMKindClassMgr(short kind, int32_t nameItem) : m_kind(kind), m_nameItem(nameItem) {}

    MgErr Init() override { return SetName(m_nameItem); }
    bool EqualsKind(short kind) override { return kind == m_kind; }
    bool ProviderExists(TDROMId const&) override { return true; }
    bool LinkerMgrExists() override { return false; }
    // A plain class under the names; 0 when the id has one already.
    MgErr AddClass(TDROMId const& id, unsigned char const* a, unsigned char const* b,
                   unsigned char const* c) override;
    MgErr CreateCacheForId(TDROMId const&) override { return mgNoErr; }

private:
    short m_kind;
    int32_t m_nameItem;
};

// One manager class per family: its kind and its item of the name list.
template <short kKind, int32_t kNameItem>
class OMFixedKindClassMgr : public OMKindClassMgr {
public:
    OMFixedKindClassMgr() : OMKindClassMgr(kKind, kNameItem) {}
};

class OMVisaClassMgr final : public OMFixedKindClassMgr<14, 2> {};
class OMPictraClassMgr final : public OMFixedKindClassMgr<11, 3> {};
class OMEventRegClassMgr final : public OMFixedKindClassMgr<23, 11> {};
class OMIVIClassMgr final : public OMFixedKindClassMgr<15, 4> {};
class OMSharewireClassMgr final : public OMFixedKindClassMgr<13, 5> {};
class OMUserEventClassMgr final : public OMFixedKindClassMgr<25, 6> {};
