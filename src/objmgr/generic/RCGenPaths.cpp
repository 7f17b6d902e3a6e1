/*
 * Builds absolute paths by collecting all component names in a vector first and storing them in
 * one go, and turns paths back into text. Working on the vector lets a ".." in the text remove
 * components that came from the base. Errors come back as codes, and running out of memory in the
 * containers is caught in BuildPathFromText.
 */
#include "objmgr/generic/RCGenPaths.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathRecord.h"
#include "manager/path/PathText.h"

namespace {

// The most that the length byte of a Pascal string can count.
constexpr std::size_t kMaxComponent = 255;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Appends a component an absolute path can hold: named, at most 255
// characters, within the most components a path has.
MgErr AppendComponent(pathrec::Builder* list, std::string const& name) {
    // Texts were already checked in SplitText, but the separate name of BuildPathFromText meets
    // its length check only here.
    if (name.empty() || name.size() > kMaxComponent)
        return mgArgErr;
    return list->Add(reinterpret_cast<unsigned char const*>(name.data()), static_cast<int32_t>(name.size()))
               ? mgNoErr
               : mgArgErr;
}

// The components of the base without its last one.
MgErr BaseComponents(Path_t** base, std::vector<std::string>* names) {
    int32_t const depth = FDepth(base);
    // Stops one short of the depth: a base of a, b, c gives a, b, and a base of depth 0 or 1 gives
    // nothing.
    for (int32_t i = 0; i + 1 < depth; ++i) {
        unsigned char name[256];
        if (MgErr err = FNthName(base, i, name))
            return err;
        names->emplace_back(reinterpret_cast<char const*>(name + 1), name[0]);
    }
    return mgNoErr;
}

// Works from left to right on what names already holds. With names empty, "<x>:\a\..\b" adds
// "<x>", adds "a", drops "a" and adds "b", leaving "<x>", "b". A ".." with nothing left to drop is
// ignored.
MgErr SplitText(char const* text, std::vector<std::string>* names) {
    int32_t const length = static_cast<int32_t>(std::strlen(text));
    // The end of the text counts as a separator: the last part ends at length, start becomes
    // length + 1 and the loop stops. "a/" yields one more, empty part, which is skipped.
    for (int32_t start = 0; start <= length;) {
        int32_t const end = NextPathSeparator(text, start);
        std::string part(text + start, static_cast<std::size_t>(end - start));
        start = end + 1;
        if (part == "..") {
            if (!names->empty())
                names->pop_back();
            continue;
        }
        // Only a colon after ">" is dropped, so a drive such as "C:" keeps its colon.
        if (part.size() > 2 && part.compare(part.size() - 2, 2, ">:") == 0)
            part.pop_back();
        if (part.size() > kMaxComponent)
            return mgArgErr;
        if (!part.empty())
            names->push_back(std::move(part));
    }
    return mgNoErr;
}

MgErr CollectNames(Path_t** base, char const* text, char const* name, std::vector<std::string>* names) {
    bool const hasText = text && *text;
    if (hasText && text[0] != '<' && base)
        if (MgErr err = BaseComponents(base, names))
            return err;
    if (hasText)
        if (MgErr err = SplitText(text, names))
            return err;
    // The name is added as one component; separators in it are not split.
    if (name && *name)
        names->emplace_back(name);
    return mgNoErr;
}

}  // namespace

int32_t NextPathSeparator(char const* text, int32_t start) {
    int32_t i = start;
    while (text[i] && !IsSeparator(text[i]))
        ++i;
    return i;
}

MgErr BuildPathFromText(Path_t*** path, Path_t** base, char const* text, char const* name) {
    if (!path)
        return mgArgErr;
    // The old path is released before the base is read, so base must not be the same path as
    // *path.
    FDestroyPath(path);
    try {
        std::vector<std::string> names;
        if (MgErr err = CollectNames(base, text, name, &names))
            return err;
        // Stored in one step: appending to the handle one component at a
        // time rereads the whole path each time.
        pathrec::Builder list;
        for (std::string const& n : names)
            if (MgErr err = AppendComponent(&list, n))
                return err;
        Path_t** built = FEmptyPath(nullptr);
        if (!built)
            return mFullErr;
        if (MgErr err = list.Store(built, fAbsPath)) {
            FDestroyPath(&built);
            return err;
        }
        *path = built;
        return mgNoErr;
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}

MgErr PathToTextNoLeadingSlash(Path_t** path, char** text) {
    if (!path || !text)
        return mgNoErr;
    UHandle handle = PathToCString(path);
    if (!handle)
        return mgNoErr;
    // s points into the handle's block, so the handle may be disposed of only after the copy.
    char const* s = reinterpret_cast<char const*>(*handle);
    if (std::strlen(s) > 1 && s[0] == '/')
        ++s;
    // For "/c/x" s is now at "c/x", and the size is 3 + 1 = 4 bytes with the end mark.
    std::size_t const size = std::strlen(s) + 1;
    char* copy = reinterpret_cast<char*>(DSNewPtr(static_cast<uint32_t>(size)));
    if (copy)
        std::memcpy(copy, s, size);
    DSDisposeHandle(handle);
    if (!copy)
        return mFullErr;
    *text = copy;
    return mgNoErr;
}
