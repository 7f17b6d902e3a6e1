// The link object of the compiled code of a code-interface node ('ZBSB'):
// it holds the loaded code resource and frees it when it goes.
#pragma once

#include <cstdint>

#include "linker/linkobj/LinkObj.h"
#include "manager/memory/MemoryManager.h"

class CINLinkObj : public LinkObj {
public:
    // Takes the code resource over.
    CINLinkObj(LinkIdentity const& id, UHandle code);
    // DisposeCode, then the base.
    ~CINLinkObj() override;

    // 'ZBSB' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override { return kLinkObjCIN; }

    UHandle GetCode() const { return m_code; }
    // Frees the code resource. Code-interface code is never loaded on this
    // host, so there is no dispose entry to run first.
    void DisposeCode();

private:
    UHandle m_code;
};
