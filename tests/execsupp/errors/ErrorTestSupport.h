// The error tests' world: the engine's string lists (5000 "Open File", 5001
// "Write", no list 10008, so the built-in chain format holds), the built-in
// types, and call chains of data spaces whose element the test thread runs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "context/dirchain/ShellServices.h"
#include "dotnet/DNTypeDescServices.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/resfile/ResourceManager.h"
#include "support/RsrcTestSupport.h"
#include "support/VITestSupport.h"
#include "support/WindowTestSupport.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/BuiltInTableScope.h"

// Sets up what a test of error texts needs before it can ask for one. ErrorsFixture makes the
// built-in type table, opens a resource file built in memory and points the application's resource
// lookup at it, then undoes the lookup and the file in reverse. CallChainOf links data spaces from
// callee to caller, and ErrorRunningElement makes one data space the running one on the calling
// thread. Create the chain first and let it outlive the running element, which keeps only a
// pointer to the data space.
inline constexpr int32_t kOpenFileList = 5000;
inline constexpr int32_t kWriteList = 5001;
inline constexpr int32_t kMissingList = 5999;

// The execution context of a system other than the user-interface one,
// bound to the calling thread while it lives, running the element.
class ErrorRunningElement {
public:
    explicit ErrorRunningElement(DSHeader* ds) {
        m_thread = ThThreadGetCurrent();
        if (!m_thread)
            ThThreadAdoptCurrent(&m_thread);
        m_context = NewExecContext(nullptr);
        m_context->system = kUISystem + 1;
        m_element.ds = ds;
        m_context->current = &m_element;
        BindExecContext(m_thread, m_context);
    }
    ~ErrorRunningElement() {
        // Unbinding comes first, so the thread is not left pointing at a disposed context.
        BindExecContext(m_thread, nullptr);
        DisposeExecContext(m_context);
    }
    ErrorRunningElement(ErrorRunningElement const&) = delete;
    ErrorRunningElement& operator=(ErrorRunningElement const&) = delete;
    QElement* Element() { return &m_element; }

private:
    ThThread m_thread = nullptr;
    ExecContext* m_context = nullptr;
    QElement m_element{};
};

// VIs, each with one data space, the first called by the second and so on.
class CallChainOf {
public:
    explicit CallChainOf(std::vector<std::string> const& names) {
        for (std::string const& name : names) {
            // A length byte precedes the characters: "Sub" becomes 3, S, u, b. One byte limits a
            // name to 255 characters.
            std::string p(1, char(name.size()));
            p += name;
            m_vis.push_back(NewTestVI(reinterpret_cast<unsigned char const*>(p.c_str())));
            m_headers.push_back(std::make_unique<DSHeader>());
            m_callSites.push_back(std::make_unique<QElement>());
            m_headers.back()->vi = m_vis.back().get();
        }
        // A second pass, because a link needs the next header's address. For A, B, C, call site 0
        // lies in B and owns A, call site 1 lies in C and owns B, and C is owned by its own top
        // element.
        for (size_t i = 0; i < m_headers.size(); ++i) {
            if (i + 1 < m_headers.size()) {
                m_callSites[i]->ds = m_headers[i + 1].get();
                m_headers[i]->viEntry.owner = m_callSites[i].get();
            } else {
                m_headers[i]->viEntry.owner = &m_headers[i]->topElement;
            }
        }
    }
    DSHeader* DS(size_t i = 0) { return m_headers[i].get(); }
    VirtualInstrument* VI(size_t i = 0) { return m_vis[i].get(); }

private:
    std::vector<std::unique_ptr<VirtualInstrument>> m_vis;
    std::vector<std::unique_ptr<DSHeader>> m_headers;
    std::vector<std::unique_ptr<QElement>> m_callSites;
};

class ErrorsFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The .NET type services are in place only while the table is made, and are put back
        // before an assertion can leave SetUp.
        TDServices const saved = GetTDServices();
        InstallDotNetTDServices();
        MgErr const err = m_table.Make();
        GetTDServices() = saved;
        ASSERT_EQ(err, mgNoErr);
        ASSERT_EQ(InitResourceManager(), mgNoErr);
        ImageSpec spec;
        spec.res = {StringListRes(kOpenFileList, {"Open File"}), StringListRes(kWriteList, {"Write"})};
        ASSERT_EQ(ROpenFileRefnum(nullptr, 1, &s_resFile, nullptr, nullptr, HandleOf(spec.Build().bytes)), mgNoErr);
        m_savedResFile = GetShellServices().appResFile;
        GetShellServices().appResFile = [] { return s_resFile; };
    }
    void TearDown() override {
        // The lookup is restored before the file closes, so it cannot hand out a closed file.
        GetShellServices().appResFile = m_savedResFile;
        RCloseFile(s_resFile);
        s_resFile = nullptr;
        WindowFixture::TearDown();
    }

    static inline RsrcFile_t* s_resFile = nullptr;
    RsrcFile_t* (*m_savedResFile)() = nullptr;
    BuiltInTableScope m_table;
};
