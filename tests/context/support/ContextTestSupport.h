// Shared set-up of the context layer's tests: a host root of its own with the
// application in /c/ql-rt, the engine's resource file with its string lists,
// a configuration and every report captured; the services of the layers above
// are replaced by recording doubles that tests install.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/dirchain/DirChain.h"
#include "context/dirchain/ShellServices.h"
#include "manager/report/LStr.h"
#include "support/CapturedReports.h"
#include "support/FakeAppInterface.h"
#include "support/RsrcTestSupport.h"
#include "support/TestConfig.h"

// Pascal strings in 256-byte buffers and their text.
std::vector<unsigned char> PStrOf(std::string const& s);
std::string TextOf(unsigned char const* p);

// Long strings in handles owned by the test.
struct LStrHandleDeleter {
    void operator()(LStr** h) const;
};
using OwnedLStr = std::unique_ptr<LStr*, LStrHandleDeleter>;
OwnedLStr LStrOf(std::string const& s);
std::string TextOf(LStr const* const* h);

// A table of cases, each run under its name.
struct TestCase {
    char const* name;
    std::function<void()> check;
};
void RunCases(std::vector<TestCase> const& cases);

// The application's folder of the tests.
inline constexpr char kAppFolder[] = "/c/ql-rt";

// A path from engine path text.
OwnedPath EnginePathOf(std::string const& enginePath);

class ContextTest : public RsrcTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the engine's resource file by one holding these resources.
    void UseEngineResources(std::vector<TestRes> const& resources);
    // Makes the engine folder (and its parents) under the host root.
    void MakeFolder(std::string const& enginePath);

    FakeAppInterface m_app;
    TestConfig m_config;
    CapturedReports m_reports;

private:
    static RsrcFile_t* AppResFile();
    static RsrcFile_t* s_appResFile;
};

// A double of services: it installs them for its lifetime (the ones it
// found come back when it goes) and is the current double of its kind, which
// the installed functions record into.
template <typename Double, typename Services, Services& (*Get)()>
class ServicesDouble {
protected:
    ServicesDouble() : m_saved(Get()) { s_current = static_cast<Double*>(this); }
    ~ServicesDouble() {
        Get() = m_saved;
        s_current = nullptr;
    }
    ServicesDouble(ServicesDouble const&) = delete;
    ServicesDouble& operator=(ServicesDouble const&) = delete;

    static inline Double* s_current = nullptr;

private:
    Services m_saved;
};
template <typename Double>
using ShellServicesDouble = ServicesDouble<Double, ShellServices, GetShellServices>;

// The shell's services, recording what they are asked.
class ShellDouble : public ShellServicesDouble<ShellDouble> {
public:
    ShellDouble();

    MgErr resolveAnswer = mgNoErr;
    std::vector<DirChain const*> resolved;
    std::vector<int32_t> encodedKinds;
    std::vector<std::string> actions;
    MgErr actionAnswer = mgNoErr;
    MgErr actionThrows = mgNoErr;  // nonzero: the action throws ZBExcept with it
};

