// Parses arbitrary text with every path reader (the first byte picks it) and writes the result
// back. A path built from the engine's own text must read back the same from its written text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "manager/files/FileManager.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathFormatReader.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"

namespace {

// Picks a path reader from the first input byte, builds a path from the remaining bytes and puts
// the result through the path writers. Build keeps the reader on its own stack, so it lives just
// for the BuildPathFromReader call whose error Build returns. The entry point makes its checks
// only when that error is mgNoErr; a text the reader refuses is ordinary input and ends the run
// quietly.
MgErr Build(uint8_t kind, char const* text, int32_t length, Path_t*** var) {
    switch (kind % 4) {
        case 0: {
            PathFormatReaderUnix r(text, length);
            return BuildPathFromReader(r, var);
        }
        case 1: {
            PathFormatReaderPlatformIndependent r(text, length);
            return BuildPathFromReader(r, var);
        }
        case 2: {
            PathFormatReaderWin r(text, length);
            return BuildPathFromReader(r, var);
        }
        default: {
            PathFormatReaderMac r(text, length);
            return BuildPathFromReader(r, var);
        }
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (!MemManagerIsInitialized())
        MemManagerInit(nullptr);
    // Without a byte there is no selector to read, and the upper bound keeps the length within
    // int32_t.
    if (size == 0 || size > 1 << 20)
        return 0;
    auto const* text = reinterpret_cast<char const*>(data + 1);
    const int32_t length = static_cast<int32_t>(size - 1);
    Path_t** p = nullptr;
    if (Build(data[0], text, length, &p) == mgNoErr) {
        Check(FPathDataSize(p) == DSGetHandleSize(reinterpret_cast<UHandle>(p)));
        LStr** written = nullptr;
        Check(FPathToDSString(p, &written) == mgNoErr);
        // Only selectors that pick the Unix reader qualify, e.g. 4, since 4 % 4 is 0; a leading
        // '~' is excluded here and again in the written text.
        const bool engineText = data[0] % 4 == 0 && (length == 0 || text[0] != '~');
        if (engineText) {
            const std::string again(reinterpret_cast<char*>((*written)->str), static_cast<size_t>((*written)->cnt));
            Path_t** back = nullptr;
            if (again.empty() || again[0] != '~') {
                Check(FTextToPath(again.data(), static_cast<int32_t>(again.size()), &back) == mgNoErr);
                Check(FPathCmp(back, p) == 0);
            }
            FDestroyPath(&back);
        }
        DSDisposeHandle(reinterpret_cast<UHandle>(written));
        // The next writer receives this variable's address, so it must not still hold the disposed
        // handle.
        written = nullptr;
        PathToPlatformIndependentLStr(p, &written, 1);
        DSDisposeHandle(reinterpret_cast<UHandle>(written));
        char fs[kFileSystemStringSize];
        FPathToFileSystemCStr(p, fs);
    }
    FDestroyPath(&p);
    return 0;
}
