// Where the error-code files are: twelve folders, three (base, fallback
// language, language) under each of four places, and which of their
// same-named files count.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

struct Path_t;

inline constexpr int32_t kErrorFolderCount = 12;

struct PathArray {
    int32_t dimSize;
    Path_t** elt[1];
};
typedef PathArray** PathArrayHandle;

// The language folder name of a language code; the fallback is "English"
// for every language but English, which has none. An unknown code is
// reported and counts as English.
std::string ErrorLanguageName(int32_t language);
std::string ErrorFallbackName(int32_t language);

// Twelve paths owned by the holder; a folder that cannot be formed is not
// a path.
class ErrorFolders {
public:
    ErrorFolders() = default;
    ~ErrorFolders();
    ErrorFolders(ErrorFolders const&) = delete;
    ErrorFolders& operator=(ErrorFolders const&) = delete;

    // The folders of the language; 2 without memory.
    MgErr Compute(int32_t language);
    Path_t** operator[](int32_t index) const { return m_paths[static_cast<size_t>(index)]; }
    // Hands the paths over; the holder keeps none.
    Path_t** Take(int32_t index);

private:
    std::array<Path_t**, kErrorFolderCount> m_paths{};
};

// The files of the folders that count, in folder order; the engine's own
// file left out when asked. A folder that is not there holds no files.
// 2 without memory; the paths are the caller's (FDestroyPath each).
MgErr GatherErrorFiles(ErrorFolders const& folders, bool withEngineFile, std::vector<Path_t**>* files);
void DestroyErrorFiles(std::vector<Path_t**>* files);

// True for a name ending "-errors.txt" or ".err", without regard to case.
bool IsErrorFileName(std::string const& name);
// True for "zembrol.err" in any case.
bool IsEngineErrorFile(std::string const& name);

extern "C" {

// The twelve folders of the application language into the array: 0; 1 for a
// null pointer; 2 without memory (the array is then disposed and null).
MgErr GetErrorPaths(PathArrayHandle* paths);
// The application language's folder name.
void GetLangStr(PStr name);

}  // extern "C"
