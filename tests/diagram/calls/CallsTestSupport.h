// Helpers of the call-support tests: long strings, and a VI in a context of
// its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <array>
#include <vector>

#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "data/support/DataServicesScope.h"
#include "exec/sync/PostedProc.h"
#include "linker/linkobj/LinkObj.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "support/ProcessZone.h"
#include "support/CapturedReports.h"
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

// A posted block of a VI's element, of pointer-sized words as many as the
// largest procedure's, with its record, the texts it was given and the
// error-source handle the procedure made.
class PostedNodeTest : public testing::Test {
protected:
    static constexpr int kPending = 4, kResult = 6, kErrSource = 7;

    void SetUp() override {
        ASSERT_EQ(InitPEHCache(), mgNoErr);
        m_header.vi = m_owner.VI();
        m_element.ds = &m_header;
    }
    void TearDown() override {
        for (uintptr_t h : m_handles)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
        DisposePEHCache();
    }
    // A new block for the procedure, with its record.
    ExecPostedProcPB* Block(ExecPostedProc proc) {
        m_words = {};
        auto* const pb = reinterpret_cast<ExecPostedProcPB*>(m_words.data());
        pb->element = &m_element;
        pb->record = AcquirePB(pb, proc, 0, nullptr);
        EXPECT_NE(pb->record, nullptr);
        return pb;
    }
    uintptr_t Keep(uintptr_t handle) {
        m_handles.push_back(handle);
        return handle;
    }
    std::string ErrorText() {
        if (m_words[kErrSource] && std::find(m_handles.begin(), m_handles.end(), m_words[kErrSource]) == m_handles.end())
            Keep(m_words[kErrSource]);
        return Text(reinterpret_cast<LStrHandle>(m_words[kErrSource]));
    }
    // The caller's instance ends: the block is no longer its caller's.
    void AbortCaller() { reinterpret_cast<ExecPostedProcPB*>(m_words.data())->record->proc = nullptr; }

    DataServicesScope m_services;
    CapturedReports m_reports;
    ContextVI m_owner;
    ZBContext* const m_context = m_owner.Context();
    VirtualInstrument* const m_vi = m_owner.VI();
    DSHeader m_header{};
    QElement m_element{};
    std::array<uintptr_t, 28> m_words{};
    std::vector<uintptr_t> m_handles;
};

}  // namespace calls_test
