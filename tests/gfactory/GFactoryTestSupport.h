// The generic prototypes' tests: the engine's string lists, VIs and their
// connector panes as fakes behind the prototypes' hooks, and a recorder of
// the validation errors, for the life of a fixture.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gfactory/GFactoryServices.h"
#include "manager/report/LStr.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"

// The report is a warning with the text from the source file and line.
inline void ExpectWarning(CapturedReport const& r, char const* text, char const* file, int line) {
    EXPECT_EQ(r.text, text);
    EXPECT_EQ(r.file, file);
    EXPECT_EQ(r.line, line);
    EXPECT_EQ(r.level, kDWarn);
}

struct RecordedGIError {
    GIErrorInfo* errors;
    LinkObj* where;
    int32_t code;
    std::string name;  // "-" for none
};

struct GFactoryFakes {
    // Entries of string lists by (id, index), and the look-ups made.
    std::map<std::pair<int32_t, int32_t>, std::string> strings;
    std::vector<std::pair<int32_t, int32_t>> lookUps;
    // Connector panes and link objects of the fake VIs.
    std::map<VirtualInstrument const*, TDR> panes;
    std::map<VirtualInstrument const*, LinkObj*> links;
    std::vector<RecordedGIError> errors;
};

inline GFactoryFakes*& CurrentFakes() {
    static GFactoryFakes* fakes = nullptr;
    return fakes;
}

class GFactoryTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        CurrentFakes() = &m_fakes;
        gGFactoryHooks.indString.store([](int32_t id, int32_t index, unsigned char* out) {
            GFactoryFakes& f = *CurrentFakes();
            f.lookUps.emplace_back(id, index);
            auto const found = f.strings.find({id, index});
            if (found == f.strings.end())
                return MgErr{fnfErr};
            out[0] = static_cast<unsigned char>(found->second.size());
            std::memcpy(out + 1, found->second.data(), found->second.size());
            return MgErr{mgNoErr};
        });
        gGFactoryHooks.conPane.store([](VirtualInstrument const* vi) {
            auto const found = CurrentFakes()->panes.find(vi);
            return found == CurrentFakes()->panes.end() ? TDR() : found->second;
        });
        gGFactoryHooks.linkObj.store([](VirtualInstrument const* vi) {
            auto const found = CurrentFakes()->links.find(vi);
            return found == CurrentFakes()->links.end() ? nullptr : found->second;
        });
        SetGIErrorRecorder([](GIErrorInfo* errors, LinkObj* where, int32_t code, LStrHandle name) {
            std::string text = "-";
            if (name && *name)
                text.assign(reinterpret_cast<char const*>((*name)->str), static_cast<size_t>((*name)->cnt));
            CurrentFakes()->errors.push_back({errors, where, code, text});
        });
    }
    void TearDown() override {
        SetGIErrorRecorder(nullptr);
        CurrentFakes() = nullptr;
    }

    // A VI of the fakes: an address that stands for one.
    VirtualInstrument* FakeVI(int i) { return reinterpret_cast<VirtualInstrument*>(&m_vis[i]); }
    LinkObj* FakeLink(int i) { return reinterpret_cast<LinkObj*>(&m_links[i]); }
    GIErrorInfo* FakeErrors() { return reinterpret_cast<GIErrorInfo*>(&m_errorList); }

    HookSlotsRestored m_hooks;
    GFactoryFakes m_fakes;
    CapturedReports m_reports;
    char m_vis[4] = {};
    char m_links[4] = {};
    char m_errorList = 0;
};
