// Project references: the refnums of project-side objects (projects and
// their items, property bags, providers, item types, copy operations and
// scene objects). This target has no project side: the jar of project
// references is never created, none is ever made, and the calls answer
// fixed results.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

typedef MagicCookie_t ProjReference_t;

enum : MgErr { kProjRefNotSupportedErr = 1043, kProjRefInvalidErr = 1055 };

// The record behind a project reference; the base refers to nothing.
struct ProjRef {
    ProjRef(uint32_t owner, int32_t classId, void* object) : m_owner(owner), m_classId(classId), m_object(object) {}
    virtual ~ProjRef() = default;
    ProjRef(ProjRef const&) = delete;
    ProjRef& operator=(ProjRef const&) = delete;

    virtual void* GetProjectItem() { return nullptr; }
    virtual void* GetPropBagItem() { return nullptr; }
    virtual void* GetVariableHandle() const { return nullptr; }
    virtual void* GetProvider() { return nullptr; }
    virtual void* GetItemType() { return nullptr; }
    virtual void* GetCopyOperation() { return nullptr; }
    virtual void* GetCopyItem() { return nullptr; }
    virtual void* GetCopyConflict() { return nullptr; }
    virtual void* GetCopyExpert() { return nullptr; }
    virtual uint32_t GetObroFlags() { return m_flags; }
    virtual void SetObroFlags(uint32_t flags) { m_flags = flags; }
    virtual bool IsProxy() { return false; }
    // Deletes the reference.
    virtual void Release() { delete this; }
    virtual MgErr Disconnect() { return mgNoErr; }
    virtual MgErr Register() { return mgNoErr; }
    virtual bool MustSerializeCalls() { return true; }
    // Some getter but the variable handle's gives an object.
    virtual bool RefersToValidObject();
    // Clones nothing: 1.
    virtual MgErr Clone(ProjRef** out);
    virtual void* GetScene() { return nullptr; }

    int32_t ClassId() const { return m_classId; }
    uint32_t Owner() const { return m_owner; }

protected:
    uint32_t m_owner;
    uint32_t m_flags = 0;
    int32_t m_classId;
    ProjReference_t m_cookie = 0;
    void* m_object;
};

struct ProjItemRef : ProjRef {
    using ProjRef::ProjRef;
    void* GetProjectItem() override { return m_object; }
    MgErr Disconnect() override {
        m_object = nullptr;
        return mgNoErr;
    }
};

struct VariableRef : ProjItemRef {
    VariableRef(uint32_t owner, int32_t classId, void* object, void* variable)
        : ProjItemRef(owner, classId, object), m_variable(variable) {}
    void* GetVariableHandle() const override { return m_variable; }

private:
    void* m_variable;
};

struct PropBagRef : ProjRef {
    using ProjRef::ProjRef;
    void* GetPropBagItem() override { return m_object; }
    MgErr Disconnect() override {
        m_object = nullptr;
        return mgNoErr;
    }
};

struct ZBProviderRef : ProjRef {
    using ProjRef::ProjRef;
    void* GetProvider() override { return m_object; }
};

struct ItemTypeRef : ProjRef {
    using ProjRef::ProjRef;
    void* GetItemType() override { return m_object; }
};

// Disconnecting keeps the operation.
struct CopyOperationRef : ProjRef {
    using ProjRef::ProjRef;
    void* GetCopyOperation() override { return m_object; }
};

// The jar of project references; its underlying jar is never created here.
extern CookieJar<ProjRef*> gProjRefJar;

// The class is one of the project-side classes of the VI server or
// descends from one (73, 74, 81, 82, 84, 85, 93, 94, 96 to 99, 104, 111, 112).
bool IsProjRefClass(int32_t classId);
// Scene node, texture or geometry, or below them.
bool IsSceneClass(int32_t classId);
// Always false: no project reference is ever live.
bool IsValidProjRef(ProjReference_t ref);
// 1055 for a null cookie, one the jar does not hold or, with check set, one
// that is neither a proxy nor refers to an object; 0 and *out otherwise.
MgErr ResolveProjRef(ProjReference_t ref, ProjRef** out, bool check);
// The same cookie, or two references to the same project item.
bool CompareProjRefs(ProjReference_t a, ProjReference_t b);
// Always false.
bool CompareSceneRefs(ProjReference_t a, ProjReference_t b);
// 0, creating no jar.
MgErr InitProjRefs();
void UninitProjRefs();

extern "C" {
// Releases nothing: 1043 for every value.
MgErr ProjRefRelease(ProjReference_t ref);
}
