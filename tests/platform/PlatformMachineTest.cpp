#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ZB_FILE_LOCAL {

// The host build is little-endian with 8-byte pointers, the PowerPC build
// big-endian with 4-byte pointers.
TEST(Machine, ByteOrderAndPointerSizeMatchTheBuild) {
    bool const big = std::endian::native == std::endian::big;
    std::printf("byte order: %s-endian, pointer size: %u bytes\n", big ? "big" : "little",
                static_cast<unsigned>(sizeof(void*)));

    uint32_t const word = 0x01020304;
    unsigned char bytes[sizeof word];
    std::memcpy(bytes, &word, sizeof word);
    EXPECT_EQ(big ? 0x01 : 0x04, bytes[0]) << "std::endian disagrees with memory";

    EXPECT_EQ(big, sizeof(void*) == 4);
    if (std::getenv("ZB_EMULATED")) {
        EXPECT_TRUE(big);
        EXPECT_EQ(4u, sizeof(void*));
    }
}

}  // namespace ZB_FILE_LOCAL
