// Helpers of the call-support tests: long strings, and a VI in a context of
// its own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "linker/linkobj/LinkObj.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "support/ProcessZone.h"
#include "support/VITestSupport.h"

namespace calls_test {

inline LStrHandle NewText(std::string const& text) {
    auto const h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(4 + text.size())));
    (*h)->cnt = static_cast<int32_t>(text.size());
    std::memcpy((*h)->str, text.data(), text.size());
    return h;
}

inline std::string Text(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : "<none>";
}

// A VI of a context made for the test, both gone with the object.
class ContextVI {
public:
    ContextVI() {
        EXPECT_EQ(EnsureStartUpThread(), mgNoErr);
        ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
        m_context = new ZBContext(nullptr, reinterpret_cast<unsigned char const*>("\x04" "Test"), binding, 0, 0,
                                  nullptr);
        m_context->AddRef();
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x07" "Test.vi"), m_context);
    }
    ~ContextVI() {
        LinkObj::StartCloseOp(1, 0, 0);
        m_vi.reset();
        m_context->ReleaseRef();
        LinkObj::FinishCloseOp(0);
    }
    ContextVI(ContextVI const&) = delete;
    ContextVI& operator=(ContextVI const&) = delete;

    ZBContext* Context() const { return m_context; }
    VirtualInstrument* VI() const { return m_vi.get(); }

private:
    ZBContext* m_context = nullptr;
    std::unique_ptr<VirtualInstrument> m_vi;
};

}  // namespace calls_test
