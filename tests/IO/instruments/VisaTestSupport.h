// The fixture of the VISA tests: the engine's surroundings in a sandbox, the
// VISA simulator placed in the resource folder under the library's name, a
// type map whose entry 0 is a VISA refnum and entry 1 an IVI refnum, and
// every session, refnum and binding released after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "IO/instruments/VisaLib.h"
#include "IO/instruments/VisaSessions.h"
#include "data/DataTDServices.h"
#include "data/core/ArraySizing.h"
#include "exec/support/ExecTestSupport.h"
#include "manager/app/ExternalCode.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "server/remote/RTResourceLibrary.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/refnum/TDIORefnumKinds.h"
#include "typedesc/support/BuiltInTableScope.h"
#include "typedesc/support/EngineTDServices.h"

namespace visa_test {

inline constexpr int32_t kVisaEntry = 0;
inline constexpr int32_t kIVIEntry = 1;
inline constexpr char kSerial[] = "ASRL1::INSTR";
inline constexpr char kGpib5[] = "GPIB0::5::INSTR";
inline constexpr char kGpib6[] = "GPIB0::6::INSTR";
inline constexpr char kGpibVxi[] = "GPIB-VXI0::1::INSTR";
inline constexpr char kRemote[] = "TCPIP0::remote::INSTR";
inline constexpr char kRegister[] = "VXI0::2::INSTR";
inline constexpr char kUsb[] = "USB0::0x1234::0x5678::SN::INSTR";

class VisaTest : public ExecSurroundings {
protected:
    void SetUp() override {
        ExecSurroundings::SetUp();
        RegisterTypeDescFamilies();
        InstallDataTDServices();
        ASSERT_EQ(m_table.Make(), mgNoErr);
        RefObjMutex();
        ASSERT_EQ(m_map.AppendEntry(DSTMEntry(TDRVisaRefnum(), 0)), mgNoErr);
        ASSERT_EQ(m_map.AppendEntry(DSTMEntry(TDRIVIRefnum(), 0)), mgNoErr);
        VisaInit();
        UseLibrary(ZB_SIM_VISA_FULL);
    }
    void TearDown() override {
        VisaUninit();
        RefObjUnInit();
        DropLibrary();
        for (LStrHandle h : m_strings)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
        m_strings.clear();
        ExecSurroundings::TearDown();
    }

    // The simulator build in the resource folder, reset; null: none there.
    void UseLibrary(char const* build) {
        VisaUninit();
        DropLibrary();
        if (!build)
            return;
        m_copy.emplace(build, kVisaLibraryName);
        ASSERT_TRUE(m_copy->Placed());
        ASSERT_EQ(LoadExternalLibrary(kVisaLibraryName, &m_sim, nullptr, 0), mgNoErr);
        Sim<void (*)()>("zbsim_visa_reset")();
    }
    void DropLibrary() {
        if (m_sim)
            UnloadExternalLibrary(m_sim);
        m_sim = nullptr;
        m_copy.reset();
    }

    // A control of the simulator.
    template <class Fn>
    Fn Sim(char const* name) {
        void* entry = nullptr;
        EXPECT_EQ(FindExternalSymbol(name, &m_sim, &entry), mgNoErr) << name;
        return reinterpret_cast<Fn>(entry);
    }
    std::string Journal() {
        std::vector<char> text(16384);
        Sim<size_t (*)(char*, size_t)>("zbsim_visa_journal")(text.data(), text.size());
        return text.data();
    }
    void Inject(char const* function, ViStatus status, int times = 1) {
        Sim<void (*)(char const*, ViStatus, int)>("zbsim_visa_inject_status")(function, status, times);
    }
    // How often the line occurs in the journal.
    int Count(std::string const& line) {
        std::string const j = "\n" + Journal();
        int n = 0;
        for (size_t at = j.find("\n" + line + "\n"); at != std::string::npos; at = j.find("\n" + line + "\n", at + 1))
            ++n;
        return n;
    }

    // A long string freed with the fixture.
    LStrHandle L(std::string const& text) {
        LStrHandle h = nullptr;
        LStrFromPtr(&h, static_cast<int32_t>(text.size()), text.data());
        m_strings.push_back(h);
        return h;
    }
    static std::string Text(LStrHandle h) {
        return h && *h && (*h)->cnt > 0 ? std::string(reinterpret_cast<char const*>((*h)->str), (*h)->cnt)
                                         : std::string();
    }
    // Name i of a string array the engine made, read past the array's aligned header.
    static std::string NameAt(DSHandle names, int32_t i) {
        LStrHandle h = nullptr;
        size_t const at = static_cast<size_t>(ArrayHeaderSize(GetBuiltInTD(15), 1)) + i * sizeof h;
        std::memcpy(&h, *names + at, sizeof h);
        return Text(h);
    }

    // The refnum of a resource name (VISA unless ivi).
    uint32_t Ref(std::string const& name, bool ivi = false) {
        uint32_t refnum = 0;
        EXPECT_EQ(RefObjFindOrAdd(L(name), &refnum, ivi ? TDR(TDRIVIRefnum()) : TDR(TDRVisaRefnum()), false, true,
                                  nullptr),
                  mgNoErr);
        return refnum;
    }
    // A refnum of the name opened explicitly.
    uint32_t Open(std::string const& name, int32_t duplicate = 0, uint32_t refnum = 0) {
        uint32_t out = 0;
        EXPECT_EQ(VisaOpen(refnum ? refnum : Ref(name), 0, 2000, &m_map, kVisaEntry, &out, duplicate), kViSuccess)
            << name;
        return out;
    }
    std::string NameOf(uint32_t refnum) {
        RefObjLock const lock;
        GenericRefObject const* const obj = RefObjFindIndex(refnum);
        return obj ? Text(obj->name) : std::string("(none)");
    }
    // A copy of the refnum's record, zero when it has none.
    VisaSessionRecord Record(uint32_t refnum) {
        RefObjLock const lock;
        VisaSessionRecord const* const rec = VRecordOf(refnum);
        return rec ? *rec : VisaSessionRecord{};
    }

    EngineTDServices const m_engine;
    BuiltInTableScope m_table;
    DSTM m_map;
    MODULE_ID m_sim = nullptr;
    std::optional<rtlib::ResourceFolderCopy> m_copy;
    std::vector<LStrHandle> m_strings;
};

}  // namespace visa_test
