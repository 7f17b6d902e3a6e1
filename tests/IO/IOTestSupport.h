// The fixture of the I/O-name tests: a sandboxed host root with the driver
// folder, the I/O names started, and everything they hold released after.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "IO/IONameServices.h"
#include "IO/tags/TagList.h"
#include "IO/tags/VisaFindPattern.h"
#include "data/DataTDServices.h"
#include "manager/text/StringLStr.h"
#include "platform/HostRootSandbox.h"
#include "platform/PlatformModules.h"
#include "support/MemoryTestSupport.h"
#include "support/TestConfig.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/support/BuiltInTableScope.h"
#include "typedesc/support/EngineTDServices.h"

inline constexpr char kTestDriverDir[] = "/c/ql-rt/system";

class IONameTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        RegisterTypeDescFamilies();
        InstallDataTDServices();
        ASSERT_EQ(m_table.Make(), mgNoErr);
        std::filesystem::create_directories(m_box.Host(kTestDriverDir));
        ASSERT_EQ(InitIONames(), mgNoErr);
        gVisaSelectionIndex = 1;
    }
    void TearDown() override {
        ShutdownIONames();
        MemoryTest::TearDown();
    }

    // Copies the library to the engine path.
    void Place(char const* library, std::string const& enginePath) {
        std::filesystem::create_directories(m_box.Host(enginePath).parent_path());
        std::filesystem::copy_file(library, m_box.Host(enginePath), std::filesystem::copy_options::overwrite_existing);
    }

    // A long string of the text, freed with the fixture.
    LStrHandle L(std::string const& text) {
        LStrHandle h = nullptr;
        LStrFromPtr(&h, static_cast<int32_t>(text.size()), text.data());
        m_strings.push_back(h);
        return h;
    }
    ~IONameTest() override {
        for (LStrHandle h : m_strings)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }

    static std::string Text(LStrHandle h) {
        return LHStrLen(h) ? std::string(reinterpret_cast<char const*>(LStrBuf(*h)), LHStrLen(h)) : std::string();
    }

    // The descriptors' services of the test, and the data layer's.
    EngineTDServices const m_engine;
    BuiltInTableScope m_table;
    TestConfig m_config;
    HostRootSandbox m_box;
    std::vector<LStrHandle> m_strings;
};

// A list whose master the test fills.
template <class Base>
class SeededList : public Base {
public:
    explicit SeededList(CompatibilityTagInfo const& info = {}) : Base(info, reinterpret_cast<unsigned char const*>(""), 0) {}
    int32_t Master_Update(CompatibilityTagInfo const&) override { return 0; }
    TagRec& Add(char const* name, uint32_t flags, int32_t typeClass = -1, int32_t subTypeClass = -1,
                int32_t device = -1) {
        LStrHandle h = nullptr;
        LStrFromPtr(&h, static_cast<int32_t>(std::strlen(name)), name);
        this->AppendRec(h, flags);
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
        TagRec& r = this->MasterRecs().back();
        r.typeClass = typeClass;
        r.subTypeClass = subTypeClass;
        r.device = device;
        return r;
    }
    // The names of the view, separators as "-".
    std::string View() const {
        std::string out;
        for (int32_t i = 0; i < this->FilteredCount(); ++i) {
            TagRec const* r = this->GetFilteredRec(i);
            out += (i ? "," : "") + std::string(reinterpret_cast<char const*>(LStrBuf(*r->name)), LHStrLen(r->name));
        }
        return out;
    }
};
