// The generator as the tests use it: started once, pointed at the blobs of
// this build, and the fixtures read from the folder the build wrote.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FixGen.h"
#include "FixVI.h"

inline void StartFixGen() {
    ASSERT_EQ(FixGenStart(), mgNoErr);
    FixSetBlobDir(ZB_FIXGEN_BLOBS_BUILT ? ZB_FIXGEN_BLOB_DIR : "");
}

// The file the build wrote; empty when it is missing.
inline FixBytes WrittenFixture(std::string const& name) {
    std::ifstream in(std::filesystem::path(ZB_FIXTURE_DIR) / name, std::ios::binary);
    return FixBytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture built anew.
inline FixBytes BuiltFixture(std::string const& name) {
    FixtureDef const* f = FindFixture(name);
    FixBytes bytes;
    EXPECT_NE(f, nullptr) << name;
    if (f) {
        EXPECT_EQ(f->build(&bytes), mgNoErr) << name;
    }
    return bytes;
}

#define ZB_SKIP_WITHOUT_BLOBS()                                          \
    do {                                                                 \
        if (!ZB_FIXGEN_BLOBS_BUILT)                                      \
            GTEST_SKIP() << "no compiled code: " ZB_FIXGEN_NO_BLOBS_REASON; \
    } while (0)
