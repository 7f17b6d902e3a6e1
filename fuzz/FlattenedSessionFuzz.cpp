// Reads arbitrary bytes as the flattened form of a session of a registered
// refnum kind. The first byte picks the refnum type (kind and class from a
// small set, so that the classes registered from the data stay few); the
// rest is the form. The test driver lies in the engine's system folder (the
// default driver folder) under a host root of its own, so that data naming
// it registers its class through the info entry point and restores through
// it. Whatever was read, flattening the refnum again sizes exactly what it
// writes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "manager/format/BinDataReader.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/text/StringLStr.h"
#include "objmgr/core/ObjManagers.h"
#include "objmgr/sessions/FlattenedSessions.h"
#include "objmgr/sessions/GenericSessions.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformModules.h"

namespace {

void MakeName(LStrHandle* h, char const* text) {
    LStrFromPtr(h, static_cast<int32_t>(std::strlen(text)), text);
}

// The host root with the driver in its system folder, and the driver told
// how to make names.
bool Start() {
    StartTypeDescTarget();
    g_ObjectMgrs = new ObjManagers;
    std::filesystem::path const root =
        std::filesystem::temp_directory_path() / ("zb-sesnfuzz-" + std::to_string(::getpid()));
    std::filesystem::path const system = root / "c" / "ql-rt" / "system";
    std::error_code ec;
    std::filesystem::create_directories(system, ec);
    std::filesystem::copy_file(ZB_RCGEN_TEST_DRIVER, system / "drv.so",
                               std::filesystem::copy_options::overwrite_existing, ec);
    static std::string const rootText = root.string();
    PlatformSetHostRoot(rootText.c_str());
    MODULE_ID const driver = VxLoadLibraryFromPath((system / "drv.so").c_str(), 0);
    char* set = nullptr;
    if (driver && moduleSymFind(driver, "SesDrvSetInfo", &set) == OK && set)
        reinterpret_cast<void (*)(void (*)(LStrHandle*, char const*), int32_t)>(set)(MakeName, 0);
    return true;
}

TDR TypeOf(uint8_t pick) {
    static char const* const kClasses[] = {"Cam", "Scope", "Task"};
    static int32_t const kKinds[] = {20, 21, 29};
    return GMMakeUDRefnumType(kKinds[pick % 3], (pick & 8) ? "FuzzKindB" : "FuzzKindA", kClasses[(pick >> 4) % 3]);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    (void)started;
    if (size < 1)
        return 0;
    TDR const type = TypeOf(data[0]);
    MemInputBuf buffer(data + 1, static_cast<uint32_t>(size - 1));
    BinDataReader reader(&buffer, kBigEndianizer);
    uint32_t refnum = 0;
    MgErr const err = GMUnflattenSesn(type, &refnum, &reader);
    Check(buffer.GetBytesRead() <= size - 1);
    if (!err || refnum) {
        int32_t const sized = GMFlattenSesn(type, refnum, 0, 0, 0, nullptr);
        Check(sized >= 16);
        std::vector<uint8_t> out(static_cast<size_t>(sized));
        StaticOutputBuf block(out.data(), static_cast<uint32_t>(out.size()));
        BinDataWriter writer(&block, kBigEndianizer);
        int32_t const written = GMFlattenSesn(type, refnum, 1, 0, 0, &writer);
        Check(written == sized);
        Check(writer.GetError() == mgNoErr && block.GetBytesWritten() == out.size());
    }
    GMDisposeSesnCore(refnum, true, true);
    return 0;
}
