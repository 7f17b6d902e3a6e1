/*
 * Checks the commands, the identity and the execution behaviour of a local real-time target, and
 * the string class CQLCStr. The fixture builds a new target for each test; commands go in as
 * string handles through CallCommand, and results come back as a variant whose attributes hold the
 * figures, which Names and Value read. A test that receives such a variant destroys it itself. CPU
 * accounting is kept outside the target and outlives a command, so it is ended in TearDown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/execbehavior/RTExecBehavior.h"
#include "context/localtarget/CQLCStr.h"
#include "context/localtarget/LocalTargetProfile.h"
#include "context/localtarget/RTLocalTarget.h"
#include "context/localtarget/TargetMemInfo.h"
#include "context/support/ContextTestSupport.h"
#include "context/support/DebugCommandProbe.h"
#include "context/target/Guid.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/variant/ZbVariant.h"
#include "data/variant/ZbVariantContentsAPI.h"
#include "editor/shell/ShellContextServices.h"
#include "platform/PlatformSystemInfo.h"
#include "platform/PlatformThreadTime.h"

namespace ZB_FILE_LOCAL {

class RTLocalTargetTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        target = std::make_unique<RTLocalTarget>(LStrOf("RT").get(), PStrOf("localhost").data(), nullptr, nullptr,
                                                 nullptr);
    }
    void TearDown() override {
        // Ends the accounting even if a test stopped at an ASSERT after switching it on, so the
        // next test starts without it.
        ThreadTimeCounterUnInit();
        target.reset();
        ContextTest::TearDown();
    }
    MgErr Run(std::string const& command, ZbVariant* input, ZbVariant** output) {
        // Owns the string for the length of the call; h is only the bare handle to it.
        OwnedLStr name = LStrOf(command);
        LStr** h = name.get();
        return target->CallCommand(h, input, output);
    }
    static std::vector<std::string> Names(ZbVariant const* v) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < v->AttributeCount(); ++i) {
            LStrHandle const name = v->AttributeAt(i)->name;
            // The length comes from cnt, so the name is copied whole without relying on a
            // terminating zero.
            names.emplace_back(reinterpret_cast<char const*>((*name)->str), static_cast<size_t>((*name)->cnt));
        }
        return names;
    }
    // The attribute's type code and its value read as that type.
    template <class T>
    static T Value(ZbVariant const* v, char const* name, DataBuiltInEntry type, TDTypeCode* code = nullptr) {
        // T must be the C++ type that belongs to the given type, because GetAttribute writes the
        // value through an untyped pointer.
        T value{};
        ZBSubString const key(name);
        EXPECT_EQ(v->GetAttribute(key, &value, DataBuiltInTD(type), 0), mgNoErr) << name;
        // Read from the stored attribute, so it shows the type that was set and not the type asked
        // for.
        if (code)
            *code = v->AttributeAt(v->GetAttributeIndex(key))->value->GetType().GetTypeCode();
        return value;
    }

    std::unique_ptr<RTLocalTarget> target;
};

TEST_F(RTLocalTargetTest, CommandsOutsideTheThreeAreRefused) {
    ZbVariant* out = nullptr;
    const std::string longName(100, 'G');
    // Names must match exactly: lower case, a trailing space, "Cpu" for "CPU", an empty name and
    // one of 100 characters are all refused, and the output stays null.
    for (std::string const& name : {std::string("getmeminfo"), std::string("GetMemInfo "), std::string(""),
                                    std::string("SetCpuMonitoring"), longName}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Run(name, nullptr, &out), kTargetBadCommandErr);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(target->CallCommand(nullptr, nullptr, &out), kTargetBadCommandErr);
    // A handle that points to a null string is refused in the same way as a null handle.
    LStr* none = nullptr;
    EXPECT_EQ(target->CallCommand(&none, nullptr, &out), kTargetBadCommandErr);
}

TEST_F(RTLocalTargetTest, ClientCommandsNeverReachTheDebugCommands) {
    // A copy of the services, put back at the end so that later tests do not run with the shell's.
    const ContextServices saved = GetContextServices();
    InstallShellContextServices();
    DebugCommandProbe const probe({"NoOp", "DumpHeap", "GetMemInfo"});
    ZbVariant* out = nullptr;
    for (char const* name : {"NoOp", "DumpHeap", "GetMemInfo"}) {
        OwnedLStr command = LStrOf(name);
        LStr** h = command.get();
        target->ClientCommand(h, nullptr, &out);
    }
    EXPECT_EQ(probe.Runs(), 0);
    // Shows that the calls did have an effect, so the zero runs above do not merely come from
    // commands that went nowhere.
    EXPECT_NE(out, nullptr);
    ZbVariantDestroy(out);
    GetContextServices() = saved;
}

TEST_F(RTLocalTargetTest, GetCPUUsageSetsTheFiveFiguresInOrderWithoutMonitoring) {
    ZbVariant* out = nullptr;
    ASSERT_EQ(Run("GetCPUUsage", nullptr, &out), mgNoErr);
    ASSERT_NE(out, nullptr);
    // Set in the order idle, low, normal, high, time-critical; kept sorted by name.
    EXPECT_EQ(Names(out),
              (std::vector<std::string>{"usageHigh", "usageIdle", "usageLow", "usageNormal", "usageTimeCritical"}));
    for (std::string const& name : Names(out)) {
        TDTypeCode code = 0;
        // As long as monitoring is off the command still succeeds, with 0.0 for each of the five
        // figures.
        EXPECT_EQ(Value<double>(out, name.c_str(), kBuiltInFloat64, &code), 0.0) << name;
        EXPECT_EQ(code, 0x0A) << name;
    }
    EXPECT_EQ(Run("GetCPUUsage", nullptr, nullptr), mgArgErr);
    ZbVariantDestroy(out);
}

TEST_F(RTLocalTargetTest, SetCPUMonitoringSwitchesTheAccountingAndLeavesTheOutput) {
    ZbVariant on;
    ZbVariantSetBool(&on, 1);
    // Used as a marker: if out still points to the input afterwards, the command did not write its
    // output.
    ZbVariant* untouched = reinterpret_cast<ZbVariant*>(&on);
    ZbVariant* out = untouched;
    ASSERT_EQ(Run("SetCPUMonitoring", &on, &out), mgNoErr);
    EXPECT_EQ(out, untouched);
    // Outside the range checked below, so a figure that was never written would be noticed.
    double idle = -1;
    EXPECT_EQ(ThreadTimeGetPrioritizedCPUUsage(&idle, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_GE(idle, 0.0);
    EXPECT_LE(idle, 100.0);
    ZbVariant off;
    ZbVariantSetBool(&off, 0);
    // This command accepts a null output, unlike GetCPUUsage and GetMemInfo, which answer
    // mgArgErr.
    ASSERT_EQ(Run("SetCPUMonitoring", &off, nullptr), mgNoErr);
    EXPECT_EQ(ThreadTimeGetPrioritizedCPUUsage(&idle, nullptr, nullptr, nullptr, nullptr), -1);
    // A variant that was given no value holds no boolean, which is a type mismatch; a missing
    // input is an argument error instead.
    ZbVariant notBool;
    EXPECT_EQ(Run("SetCPUMonitoring", &notBool, nullptr), kFlexTypeMismatch);
    EXPECT_EQ(Run("SetCPUMonitoring", nullptr, nullptr), mgArgErr);
}

TEST_F(RTLocalTargetTest, GetMemInfoSetsTheThreeFiguresOfTheMemoryRead) {
    ZbVariant* out = nullptr;
    ASSERT_EQ(Run("GetMemInfo", nullptr, &out), mgNoErr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"memAvailable", "memContiguous", "memTotal"}));
    TargetMemInfo info{};
    ASSERT_EQ(GetTargetMemInfo(&info), mgNoErr);
    TDTypeCode code = 0;
    uint32_t const total = Value<uint32_t>(out, "memTotal", kBuiltInUInt32);
    EXPECT_GT(total, 0u);
    // The figure is unsigned but stays within the range of a signed 32-bit number.
    EXPECT_LE(total, 0x7FFFFFFFu);
    EXPECT_GE(total, Value<uint32_t>(out, "memAvailable", kBuiltInUInt32, &code));
    EXPECT_EQ(code, 0x07);
    EXPECT_EQ(Run("GetMemInfo", nullptr, nullptr), mgArgErr);
    EXPECT_EQ(GetTargetMemInfo(nullptr), mgArgErr);
    ZbVariantDestroy(out);
}

TEST_F(RTLocalTargetTest, TheIdentityIsFixed) {
    unsigned char buffer[256];
    RunCases({
        {"kind", [&] { EXPECT_EQ(target->GetTargetKind(), 0); }},
        {"codes", [&] {
             EXPECT_EQ(target->OSCode(nullptr), 14);
             EXPECT_EQ(target->CPUCode(nullptr), 2);
         }},
        {"OS name", [&] { EXPECT_EQ(TextOf(target->OSName(nullptr, buffer)), "VxWorks"); }},
        {"CPU name", [&] { EXPECT_EQ(TextOf(target->CPUName(nullptr, buffer)), "PowerPC"); }},
        {"OS version", [&] { EXPECT_EQ(TextOf(target->OSVersion(nullptr, buffer)), getOSVersionString()); }},
        {"null buffers", [&] {
             EXPECT_EQ(target->OSName(nullptr, nullptr), nullptr);
             EXPECT_EQ(target->CPUName(nullptr, nullptr), nullptr);
             EXPECT_EQ(target->OSVersion(nullptr, nullptr), nullptr);
         }},
        {"debugging and proxies", [&] {
             EXPECT_EQ(target->AllowReentrantDebugging(), 0);
             EXPECT_EQ(target->CanTargetAppBeCalledFromProxyVI(nullptr), 1);
             EXPECT_EQ(target->GoOnline(nullptr, 1, 0), mgNoErr);
         }},
        {"behaviour", [&] {
             TargetExecBehavior* b = target->IExecSubSystem(nullptr, 0, nullptr);
             EXPECT_NE(dynamic_cast<RTEmbExecBehavior*>(b), nullptr);
             // The behaviour is handed over with a count of 0, so the single Release below deletes
             // it.
             EXPECT_EQ(b->RefCount(), 0);
             b->Release();
         }},
        {"CPU names", [&] {
             EXPECT_EQ(TextOf(gCPUName[0]), "InvalidCPU");
             EXPECT_EQ(TextOf(gCPUName[8]), "ARM");
         }},
    });
}

TEST(CQLCStrTest, AReadOnlyStringRefusesToResize) {
    CQLCStr name("usageLow");
    // The size counts the 8 characters without the terminating zero.
    EXPECT_EQ(name.GetSize(), 8);
    EXPECT_STREQ(name.GetReadPtr(), "usageLow");
    EXPECT_EQ(name.GetWritePtr(), nullptr);
    EXPECT_EQ(name.SetSize(3, true), E_FAIL);
    // The object does no reference counting, so both calls answer 0 and the automatic variable
    // keeps control of its lifetime.
    EXPECT_EQ(name.AddRef(), 0u);
    EXPECT_EQ(name.Release(), 0u);
    void* out = nullptr;
    const GUID iid{};
    EXPECT_EQ(name.QueryInterface(iid, &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    char buffer[8] = "abcdef";
    // Holds 6 characters in a buffer of 8 bytes. A size of 8 leaves no room for the terminating
    // zero and fails; a size of 3 succeeds and cuts the text in the buffer to "abc".
    CQLCStr writable(buffer, 6, 8);
    EXPECT_EQ(writable.SetSize(8, false), E_FAIL);
    EXPECT_EQ(writable.SetSize(3, false), S_OK);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(writable.GetSize(), 3);
}

}  // namespace ZB_FILE_LOCAL
