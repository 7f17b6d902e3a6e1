#include "manager/path/FlatPathRecord.h"

#include "support/PathTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ZB_FILE_LOCAL {

using FlatPathRecord = ZoneTest;

using Bytes = std::vector<uint8_t>;

Bytes Flatten(Path_t** p) {
    Bytes out(static_cast<size_t>(FFlattenPath(p, nullptr)));
    EXPECT_EQ(FFlattenPath(p, out.data()), static_cast<int32_t>(out.size()));
    return out;
}

TEST_F(FlatPathRecord, ExactBigEndianBytes) {
    OwnedPath ab = Owned(0, {"ab"});
    EXPECT_EQ(Flatten(ab.get()),
              (Bytes{0x50, 0x54, 0x48, 0x30, 0, 0, 0, 7, 0, 0, 0, 1, 2, 'a', 'b'}));
    OwnedPath empty = Owned(0, {});
    EXPECT_EQ(Flatten(empty.get()), (Bytes{0x50, 0x54, 0x48, 0x30, 0, 0, 0, 4, 0, 0, 0, 0}));
    EXPECT_EQ(Flatten(nullptr), (Bytes{0x50, 0x54, 0x48, 0x30, 0, 0, 0, 0, 0, 0, 0, 0}));
    OwnedPath notAPath = Owned(2, {});
    EXPECT_EQ(Flatten(notAPath.get()), (Bytes{0x50, 0x54, 0x48, 0x30, 0, 0, 0, 4, 0, 2, 0, 0}));
    OwnedPath rel = Owned(1, {"", "x"});
    EXPECT_EQ(Flatten(rel.get()), (Bytes{0x50, 0x54, 0x48, 0x30, 0, 0, 0, 7, 0, 1, 0, 2, 0, 1, 'x'}));
}

TEST_F(FlatPathRecord, StreamWriterUsesTheStreamsOrder) {
    OwnedPath ab = Owned(1, {"ab"});
    PreflightOutputBuf preflight;
    EXPECT_EQ(WriteFlatPath(ab.get(), &preflight, &kLittleEndianizer), 15u);
    EXPECT_EQ(preflight.GetBytesWritten(), 15u);
    EXPECT_EQ(WriteFlatPath(ab.get(), nullptr, nullptr), 15u);

    uint8_t block[15];
    StaticOutputBuf out(block, sizeof block);
    EXPECT_EQ(WriteFlatPath(ab.get(), &out, &kLittleEndianizer), 15u);
    EXPECT_EQ(Bytes(block, block + 15), (Bytes{'P', 'T', 'H', '0', 7, 0, 0, 0, 1, 0, 1, 0, 2, 'a', 'b'}));

    MemInputBuf in(block, sizeof block);
    Path_t** back = nullptr;
    EXPECT_EQ(ReadFlatPath(&in, &back, &kLittleEndianizer), 0);
    OwnedPath owned(back);
    EXPECT_TRUE(FPathEqual(owned.get(), ab.get()));
}

TEST_F(FlatPathRecord, NoRoomWritesNothing) {
    OwnedPath ab = Owned(0, {"ab"});
    uint8_t block[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    StaticOutputBuf out(block, sizeof block);
    EXPECT_EQ(WriteFlatPath(ab.get(), &out, nullptr), 15u);
    EXPECT_EQ(Bytes(block, block + 8), Bytes(8, 1));
}

TEST_F(FlatPathRecord, RoundTripsThroughEveryReader) {
    OwnedPath p = Owned(0, {"c", "ql-rt", "system", std::string(255, 'z')});
    const Bytes rec = Flatten(p.get());

    Path_t** var = nullptr;
    EXPECT_EQ(FUnFlattenPath(rec.data(), &var), static_cast<int32_t>(rec.size()));
    OwnedPath a(var);
    EXPECT_TRUE(FPathEqual(a.get(), p.get()));

    Path_t** var2 = NewPath(1, {"old", "stuff", "to", "replace"});
    Bytes withTail = rec;
    withTail.push_back(0xEE);
    EXPECT_EQ(FUnFlattenPathFromBuffer(withTail.data(), &var2, static_cast<int32_t>(withTail.size())),
              static_cast<int32_t>(rec.size()));
    OwnedPath b(var2);
    EXPECT_TRUE(FPathEqual(b.get(), p.get()));
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(b.get())), FPathDataSize(p.get()));
}

TEST_F(FlatPathRecord, NullPathRecords) {
    const Bytes rec = Flatten(nullptr);
    Path_t** var = nullptr;
    MemInputBuf in(rec.data(), static_cast<uint32_t>(rec.size()));
    EXPECT_EQ(ReadFlatPath(&in, &var, nullptr), 0);
    EXPECT_EQ(var, nullptr);
    EXPECT_EQ(in.GetBytesRead(), 12u);

    OwnedPath held = Owned(0, {"kept"});
    Path_t** holder = held.get();
    MemInputBuf in2(rec.data(), static_cast<uint32_t>(rec.size()));
    EXPECT_EQ(ReadFlatPath(&in2, &holder, nullptr), mgArgErr);
    EXPECT_EQ(holder, held.get());
    EXPECT_EQ(Names(held.get()), (std::vector<std::string>{"kept"}));

    MemInputBuf in3(rec.data(), static_cast<uint32_t>(rec.size()));
    EXPECT_EQ(ReadFlatPath(&in3, nullptr, nullptr), 0);
    EXPECT_EQ(FUnFlattenPath(rec.data(), &var), 12);
}

TEST_F(FlatPathRecord, NullVariableSkipsTheRecord) {
    OwnedPath p = Owned(0, {"a", "b"});
    Bytes two = Flatten(p.get());
    const size_t one = two.size();
    two.insert(two.end(), two.begin(), two.end());
    MemInputBuf in(two.data(), static_cast<uint32_t>(two.size()));
    EXPECT_EQ(ReadFlatPath(&in, nullptr, nullptr), 0);
    EXPECT_EQ(in.GetBytesRead(), one);
    Path_t** var = nullptr;
    EXPECT_EQ(ReadFlatPath(&in, &var, nullptr), 0);
    OwnedPath second(var);
    EXPECT_TRUE(FPathEqual(second.get(), p.get()));
}

// Records that must be refused, each given in a buffer of exactly its own size.
TEST_F(FlatPathRecord, RefusesInconsistentRecords) {
    struct Case {
        const char* what;
        Bytes rec;
        MgErr err;
    } cases[] = {
        {"bad magic", {'P', 'T', 'H', '1', 0, 0, 0, 4, 0, 0, 0, 0}, 74},
        {"count above components", {'P', 'T', 'H', '0', 0, 0, 0, 7, 0, 0, 0, 2, 2, 'a', 'b'}, 74},
        {"count below components", {'P', 'T', 'H', '0', 0, 0, 0, 7, 0, 0, 0, 0, 2, 'a', 'b'}, 74},
        {"name past the length", {'P', 'T', 'H', '0', 0, 0, 0, 7, 0, 0, 0, 1, 9, 'a', 'b'}, 74},
        {"bytes left over", {'P', 'T', 'H', '0', 0, 0, 0, 8, 0, 0, 0, 1, 2, 'a', 'b', 0}, 74},
        {"negative count", {'P', 'T', 'H', '0', 0, 0, 0, 4, 0, 1, 0xFF, 0xFF}, 74},
        {"count above 32767", {'P', 'T', 'H', '0', 0, 0, 0, 4, 0, 1, 0x80, 0x00}, 74},
        {"unknown type", {'P', 'T', 'H', '0', 0, 0, 0, 4, 0, 7, 0, 0}, 74},
        {"not-a-path with names", {'P', 'T', 'H', '0', 0, 0, 0, 6, 0, 2, 0, 1, 1, 'a'}, 74},
        {"huge length", {'P', 'T', 'H', '0', 0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0, 0}, 74},
        {"length beyond the buffer", {'P', 'T', 'H', '0', 0, 0, 0, 9, 0, 0, 0, 1, 2, 'a', 'b'}, 74},
        {"cut in the header", {'P', 'T', 'H', '0', 0, 0}, 74},
        {"null record cut short", {'P', 'T', 'H', '0', 0, 0, 0, 0, 0, 0}, 74},
    };
    for (const Case& c : cases) {
        // An exactly sized heap copy, so that any read past it is caught by the address checker.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.rec.size()]);
        std::copy(c.rec.begin(), c.rec.end(), exact.get());
        const uint32_t size = static_cast<uint32_t>(c.rec.size());

        OwnedPath held = Owned(1, {"unchanged"});
        Path_t** var = held.get();
        MemInputBuf in(exact.get(), size);
        EXPECT_EQ(ReadFlatPath(&in, &var, nullptr), c.err) << c.what;
        EXPECT_EQ(var, held.get()) << c.what;
        EXPECT_EQ(Names(held.get()), (std::vector<std::string>{"unchanged"})) << c.what;
        EXPECT_LE(in.GetBytesRead(), size) << c.what;

        Path_t** none = nullptr;
        EXPECT_EQ(FUnFlattenPathFromBuffer(exact.get(), &none, static_cast<int32_t>(size)),
                  static_cast<int32_t>(size) + 1)
            << c.what;
        EXPECT_EQ(none, nullptr) << c.what;
    }
}

TEST_F(FlatPathRecord, UnboundedReaderFailures) {
    const Bytes bad = {'X', 'T', 'H', '0', 0, 0, 0, 4, 0, 0, 0, 0};
    Path_t** var = nullptr;
    EXPECT_EQ(FUnFlattenPath(bad.data(), &var), 0);
    const Bytes huge = {'P', 'T', 'H', '0', 0x7F, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(FUnFlattenPath(huge.data(), &var), 0);
    EXPECT_EQ(FUnFlattenPath(nullptr, &var), 0);
    EXPECT_EQ(var, nullptr);
    EXPECT_EQ(FUnFlattenPathFromBuffer(nullptr, &var, 12), 13);
    EXPECT_EQ(FUnFlattenPathFromBuffer(bad.data(), &var, -1), 0);
}

TEST_F(FlatPathRecord, ComponentsRunningPastTheHandleFlattenAsNoPath) {
    OwnedPath p = Owned(0, {"ab"});
    (*p.get())->count = 3;
    EXPECT_EQ(Flatten(p.get()), Flatten(nullptr));
}

}  // namespace ZB_FILE_LOCAL
