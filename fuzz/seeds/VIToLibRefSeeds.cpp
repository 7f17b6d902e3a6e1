// Seeds of a VI's saved reference to its library: a library beside the VI,
// one in a folder above it, a nested library's two names, and a record
// without a path.
#include <cstring>
#include <string>

#include "SeedCorpus.h"
#include "linker/records/LinkRefSaveInfo.h"
#include "manager/report/FourCharCode.h"

namespace {

std::string PascalText(char const* s) {
    return std::string(1, static_cast<char>(std::strlen(s))) + s;
}

unsigned char const* TextBytes(std::string const& s) {
    return reinterpret_cast<unsigned char const*>(s.data());
}

}  // namespace

void WriteVIToLibRefSeeds(SeedCorpus& corpus) {
    struct Seed {
        char const* kind;
        std::initializer_list<char const*> names;
        std::initializer_list<char const*> path;
    } const seeds[] = {
        {"beside", {"lib.zbl"}, {"", "lib.zbl"}},
        {"above", {"lib.zbl"}, {"", "", "lib", "lib.zbl"}},
        {"nested", {"outer.zbl", "inner.zbl"}, {"", "inner.zbl"}},
        {"nopath", {"lib.zbl"}, {}},
    };
    for (Seed const& s : seeds) {
        BasicLinkSaveInfo record(FourCharCode("VILB"));
        for (char const* name : s.names)
            record.m_name.Insert(TextBytes(PascalText(name)), -1);
        if (s.path.size()) {
            record.m_path = FEmptyPath(nullptr);
            FSetPathType(record.m_path, fRelPath);
            for (char const* part : s.path)
                FAppendName(record.m_path, TextBytes(PascalText(part)));
        }
        AddSavedRecordSeed(corpus, "VIToLibRefFuzz", s.kind, record, 0x08208002, {});
    }
}
