#include "FixDigest.h"

#include <algorithm>
#include <array>

#include "FixBytes.h"
#include "FixGen.h"
#include "manager/text/Sha256.h"
#include "manager/report/FourCharCode.h"

namespace {

// Resources whose bytes no word size or byte order of the build reaches.
constexpr std::array kProfileFree = {FixCode("ZBSR"), FixCode("CONP"), FixCode("vers"), FixCode("STR#"),
                                     FixCode("STR "), FixCode("EXTL"), FixCode("LIvi"), FixCode("CLNM")};

bool ProfileFree(uint32_t type) {
    return std::find(kProfileFree.begin(), kProfileFree.end(), type) != kProfileFree.end();
}

}  // namespace

std::string FixProfile() {
    return FixCodeText(kZBProcessorCode);
}

MgErr FixDigestLines(std::vector<std::string>* lines, std::string* failure) {
    lines->clear();
    for (FixtureDef const& f : FixtureDefs()) {
        FixBytes bytes;
        if (MgErr const err = f.build(&bytes)) {
            *failure = std::string(f.name) + ": error " + std::to_string(err);
            return err;
        }
        std::vector<FixResInfo> resources;
        bool const isResFile = FixListResources(bytes, &resources) == mgNoErr;
        bool whole = true;
        for (FixResInfo const& r : resources) {
            if (!ProfileFree(r.type)) {
                whole = false;
                continue;
            }
            lines->push_back("* " + std::string(f.name) + " " + FixCodeText(r.type) + " " + std::to_string(r.id) +
                             " " + r.sha256);
        }
        std::string const profile = isResFile && whole ? "*" : FixProfile();
        lines->push_back(profile + " " + f.name + " " + Sha256Hex(bytes.data(), bytes.size()));
    }
    return mgNoErr;
}
