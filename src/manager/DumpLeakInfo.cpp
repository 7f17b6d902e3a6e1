#include "manager/DumpLeakInfo.h"

#include <cstdio>
#include <cstdlib>

#include "manager/AllocTracker.h"

std::string LeakLogFolder() {
    char const* dir = std::getenv("ZB_LOG_DIR");
    return (dir && *dir) ? dir : ".";
}

void DumpLeakInfoAllocTrackerCallback(char const* text, void* file) {
    if (text && file)
        std::fputs(text, static_cast<std::FILE*>(file));
}

void DumpLeakInfo(AllocTracker* tracker, int32_t threshold, char const* title, char const* fileName) {
    if (!tracker || tracker->GetNumUnreleasedObjs() <= threshold)
        return;
    std::string path = LeakLogFolder() + "/" + fileName;
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return;
    tracker->DumpStatistics(title, DumpLeakInfoAllocTrackerCallback, file, true);
    std::fclose(file);
}
