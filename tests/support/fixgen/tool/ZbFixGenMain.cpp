// zbfixgen: writes the generated test files, lists them, and dumps the
// resources of a file.
//   zbfixgen --list
//   zbfixgen [--blobs DIR] --out DIR [NAME ...]
//   zbfixgen --layout DIR
//   zbfixgen [--blobs DIR] --digests      (the lines of golden.txt)
//   zbfixgen --dump FILE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FixDigest.h"
#include "FixGen.h"
#include "FixVI.h"
#include "support/EmulatorFpscrReads.h"

namespace {

// A wrong command line ends with 2, while commands that fail at their work end with 1, so a
// calling script can tell the two apart.
int Usage() {
    std::fprintf(stderr, "usage: zbfixgen --list | [--blobs DIR] --out DIR [NAME ...] | [--blobs DIR] --digests | --layout DIR | --dump FILE\n");
    return 2;
}

int Dump(char const* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zbfixgen: cannot read %s\n", path);
        return 1;
    }
    // Stream buffer iterators copy the raw bytes, including those that formatted input would skip
    // as white space.
    FixBytes const image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<FixResInfo> resources;
    if (MgErr const err = FixListResources(image, &resources)) {
        std::fprintf(stderr, "zbfixgen: %s is no resource file (error %d)\n", path, int(err));
        return 1;
    }
    for (FixResInfo const& r : resources)
        std::printf("%s %d %d %s\n", FixCodeText(r.type).c_str(), int(r.id), int(r.size), r.sha256.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The option is recognised in first place alone and is then cut off by moving argv, so the
    // code below finds its command at argv[1] either way. For "zbfixgen --blobs B --out D sum.vi"
    // argc goes from 6 to 4, argv[1] is "--out" and argv[2] is "D".
    if (argc >= 3 && std::string(argv[1]) == "--blobs") {
        FixSetBlobDir(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if (argc < 2)
        return Usage();
    std::string const command = argv[1];
    InstallEmulatorFpscrReads();
    if (FixGenStart() != mgNoErr) {
        std::fprintf(stderr, "zbfixgen: the base layer does not start\n");
        return 1;
    }
    if (command == "--list" && argc == 2) {
        for (FixtureDef const& f : FixtureDefs())
            std::printf("%s\n", f.name);
        return 0;
    }
    if (command == "--digests" && argc == 2) {
        // The lines are collected in full before the first is printed, so a failure leaves
        // standard output empty instead of cut short.
        std::vector<std::string> lines;
        std::string failure;
        if (FixDigestLines(&lines, &failure) != mgNoErr) {
            std::fprintf(stderr, "zbfixgen: %s\n", failure.c_str());
            return 1;
        }
        for (std::string const& l : lines)
            std::printf("%s\n", l.c_str());
        return 0;
    }
    if (command == "--dump" && argc == 3)
        return Dump(argv[2]);
    if (command == "--layout" && argc == 3) {
        std::string failure;
        if (WriteLayoutHeaders(argv[2], &failure) != mgNoErr) {
            std::fprintf(stderr, "zbfixgen: %s\n", failure.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "--out" && argc >= 3) {
        std::string failure;
        // The names are the arguments after the directory. With argc at 3 the range is empty and
        // WriteFixtures receives an empty list.
        if (WriteFixtures(argv[2], std::vector<std::string>(argv + 3, argv + argc), &failure) != mgNoErr) {
            std::fprintf(stderr, "zbfixgen: %s\n", failure.c_str());
            return 1;
        }
        return 0;
    }
    return Usage();
}
