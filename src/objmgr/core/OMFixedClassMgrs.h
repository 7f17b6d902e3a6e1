// The fixed managers of the session families beside the engine objects:
// VISA, image, event-registration and IVI sessions with resource classes,
// publish-subscribe connections and user events with plain classes. None
// builds a class on demand.
#pragma once

#include <cstdint>

#include "manager/text/ZbString.h"
#include "objmgr/core/OMClassMgr.h"
#include "objmgr/core/OMRCClass.h"

class OMKindClassMgr : public OMClassMgr {
public:
    // Named with item nameItem of the manager-name list at Init.
    OMKindClassMgr(short kind, int32_t nameItem) : m_kind(kind), m_nameItem(nameItem) {}

    MgErr Init() override { return SetName(m_nameItem); }
    bool EqualsKind(short kind) override { return kind == m_kind; }
    bool ProviderExists(TDROMId const&) override { return true; }
    bool LinkerMgrExists() override { return false; }
    // A class of the manager's type under the names (a null second name:
    // the first); 0 when the id has one already, 2 when it cannot be made.
    MgErr AddClass(TDROMId const& id, unsigned char const* a, unsigned char const* b,
                   unsigned char const* c) override;
    MgErr CreateCacheForId(TDROMId const&) override { return mgNoErr; }

protected:
    void SetKind(short kind) { m_kind = kind; }
    // A new class of the manager's type; null without memory.
    virtual OMClass* NewClass() const;

private:
    short m_kind;
    int32_t m_nameItem;
};

// A manager of resource classes of type Class.
template <class Class, short kKind, int32_t kNameItem>
class OMRCKindClassMgr : public OMKindClassMgr {
public:
    OMRCKindClassMgr() : OMKindClassMgr(kKind, kNameItem) {}
    bool ProviderExists(TDROMId const&) override { return false; }

protected:
    OMClass* NewClass() const override { return new (std::nothrow) Class; }
};

class OMVisaClassMgr final : public OMRCKindClassMgr<OMRCVisaClass, 14, 2> {};
class OMPictraClassMgr final : public OMRCKindClassMgr<OMRCClass, 11, 3> {};
class OMIVIClassMgr final : public OMRCKindClassMgr<OMRCIVIClass, 15, 4> {};

class OMEventRegClassMgr final : public OMRCKindClassMgr<OMRCClass, 23, 11> {
public:
    // Once in each start of the managers: names the manager and adds the
    // one class of the event-registration refnum type (built-in entry 349).
    // Later calls, by any instance, give 0 and add nothing until
    // OMForgetEventRegClass. Without a built-in table the manager is only
    // named.
    MgErr Init() override;
    bool ProviderExists(TDROMId const&) override { return true; }
};

// Lets the next Init of an event-registration manager name it and add its
// class again; the managers' disposal calls it.
void OMForgetEventRegClass();

// A manager that needs only a kind and a name; kind 0 and an empty name
// until a family sets them.
class OMSimpleClassMgr : public OMKindClassMgr {
public:
    OMSimpleClassMgr() : OMKindClassMgr(0, 0) { m_name[0] = 0; }

    MgErr Init() override = 0;
    bool ProviderExists(TDROMId const&) override { return false; }
    virtual MgErr BuildProps(TDROMId const&) { return mgNoErr; }
    virtual MgErr BuildMethods(TDROMId const&) { return mgNoErr; }
    virtual MgErr BuildEvents(TDROMId const&) { return mgNoErr; }

    ConstPStr SimpleName() const { return m_name; }

protected:
    void SetSimple(short kind, char const* name);

private:
    unsigned char m_name[256];
};

class OMSharewireClassMgr final : public OMSimpleClassMgr {
public:
    OMSharewireClassMgr() { SetSimple(13, "Sharewire"); }
    MgErr Init() override { return SetName(5); }
};

class OMUserEventClassMgr final : public OMSimpleClassMgr {
public:
    OMUserEventClassMgr() { SetSimple(25, "User Event"); }
    MgErr Init() override { return SetName(6); }
    // The first class for any id of kind 25, whatever its own id.
    OMClass* RIDoExists(TDROMId const& id, ZBContext* context) override;
};
