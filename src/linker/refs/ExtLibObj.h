// The link object of a loaded shared library ('XLib') and the reference from
// an external function's object to it ('XFXL'), which binds the function's
// address when it is patched.
#pragma once

#include <cstdint>

#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "manager/report/MgErr.h"
#include "platform/PlatformModules.h"

class ExtFuncLinkObj;

inline constexpr uint32_t kLinkRefExtFuncToLib = FourCharCode("XFXL");
// Dynamic flag of a library that passed the validation.
inline constexpr uint64_t kExtLibValidated = 0x2;

class ExtLibObj : public LinkObj {
public:
    // Owns the library: the destructor unloads it. A null handle is a
    // library left unresolved.
    ExtLibObj(LinkIdentity const& id, MODULE_ID library);
    ~ExtLibObj() override;

    // 'XLib' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override { return kLinkObjExtLib; }

    MODULE_ID GetLibHandle() const { return m_libHandle; }
    // Whether the library passed the maker's validation, run once until the
    // mark is cleared (a failed validation unloads it).
    bool EnsureValidated();

private:
    MODULE_ID m_libHandle;
};

class ExtFuncToLibRef : public LinkRef {
public:
    ExtFuncToLibRef(LinkIdentity const& library, ExtFuncLinkObj* function);
    ~ExtFuncToLibRef() override = default;

    // 'XFXL' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override { return kLinkRefExtFuncToLib; }
    LinkObj* GetRefer() const override;
    LinkObj* GetRefee() const override;
    // Never saved: 1 and no record.
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const override;
    // Renames the function's object after its library.
    MgErr UpdateNameCore(LinkIdentity const& newIdent, int32_t follow) override;
    bool DoesBadRefeeCauseBadRefer() const override { return true; }
    int32_t LinkObjMatch(LinkObj* candidate, LoadState* ls) const override;
    // Binds the function's library handle and address and repatches the
    // function's referrers.
    MgErr PatchCore(LinkObj* refee) override;
    MgErr RefeeChanged() override { return mgNoErr; }
    MgErr LoadRefeeInternal(LoadState* ls) override;

private:
    ExtFuncLinkObj* m_function;
    ExtLibObj* m_library = nullptr;
};

// The library object of the identity, found by the library locator and
// made; null with *err when the library is not there (7) or does not load
// (43). A target that ignores unresolved libraries gets an object without
// a library.
LinkObj* FindOrLoadExtLib(MgErr* err, LinkIdentity const& id, LoadState* ls);
// A new reference from the function to the library, completed without a
// load state; *err is the completion's result.
LinkRef* NewExtFuncToLibRef(MgErr* err, LinkIdentity const& library, LinkObj* function);

// Fills the external-library hooks of the library loading of functions.
void InstallExtLibHooks();
