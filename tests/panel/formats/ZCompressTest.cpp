#include "panel/formats/ZCompress.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

UHandle MakeHandle(Bytes const& bytes) {
    UHandle h = DSNewHandle(static_cast<uint32_t>(bytes.size()));
    if (h && !bytes.empty())
        std::copy(bytes.begin(), bytes.end(), *h);
    return h;
}

Bytes Contents(UHandle h) {
    int32_t const n = DSGetHandleSize(h);
    return n > 0 ? Bytes(*h, *h + n) : Bytes{};
}

uint32_t NewHandleCount() {
    uint32_t counters[4] = {};
    MemGetCounters(counters);
    return counters[0];
}

// Repetitive text with noise, so that the stream is neither trivial nor stored.
Bytes Sample(uint32_t n) {
    Bytes out(n);
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = (i % 7 == 0) ? static_cast<uint8_t>(seed >> 24) : static_cast<uint8_t>('a' + i % 13);
    }
    return out;
}

uint32_t StoredSize(Bytes const& block) {
    return (uint32_t{block[0]} << 24) | (uint32_t{block[1]} << 16) | (uint32_t{block[2]} << 8) | block[3];
}

void PutStoredSize(Bytes& block, uint32_t size) {
    for (int i = 0; i < 4; ++i)
        block[i] = static_cast<uint8_t>(size >> (8 * (3 - i)));
}

class ZCompressTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureProcessZone(), mgNoErr); }
    void TearDown() override {
        for (UHandle h : m_handles)
            DSDisposeHandle(h);
    }
    UHandle Keep(UHandle h) {
        if (h)
            m_handles.push_back(h);
        return h;
    }
    Bytes Compress(Bytes const& data, int32_t level = 6) {
        UHandle block = nullptr;
        EXPECT_EQ(ZCompressData(Keep(MakeHandle(data)), &block, level), mgNoErr);
        Keep(block);
        return block ? Contents(block) : Bytes{};
    }
    // The expansion's result; out holds the bytes on success.
    MgErr Expand(Bytes const& block, Bytes* out = nullptr) {
        UHandle expanded = reinterpret_cast<UHandle>(1);
        MgErr const err = ZUncompressData(Keep(MakeHandle(block)), &expanded);
        if (err) {
            EXPECT_EQ(expanded, nullptr) << "a failed expansion leaves no handle";
        } else if (out) {
            *out = Contents(expanded);
        }
        if (!err)
            Keep(expanded);
        return err;
    }

    CapturedReports m_reports;
    std::vector<UHandle> m_handles;
};

TEST_F(ZCompressTest, RoundTripsKeepTheBytesAndStoreTheSizeBigEndian) {
    for (uint32_t n : {0u, 1u, 1000u, 1u << 20}) {
        Bytes const data = Sample(n);
        Bytes const block = Compress(data);
        ASSERT_GE(block.size(), 4u) << n;
        EXPECT_EQ(StoredSize(block), n);
        Bytes back;
        ASSERT_EQ(Expand(block, &back), mgNoErr) << n;
        EXPECT_EQ(back, data) << n;
        if (n == 1u << 20) {
            EXPECT_LT(block.size(), n / 2) << "the sample compresses";
        }
    }
}

TEST_F(ZCompressTest, AnEmptyHandleGivesZlibsEncodingOfNoData) {
    Bytes const block = Compress({});
    uLongf length = 64;
    Bytef reference[64];
    Bytef const none = 0;
    ASSERT_EQ(compress2(reference, &length, &none, 0, 6), Z_OK);
    Bytes expected = {0, 0, 0, 0};
    expected.insert(expected.end(), reference, reference + length);
    EXPECT_EQ(block, expected);
}

TEST_F(ZCompressTest, TheDefaultLevelIsTheSettingsLevel) {
    int32_t const saved = gZCompressLevel;
    EXPECT_EQ(saved, 6);
    Bytes const data = Sample(5000);
    for (int32_t level : {0, 1, 9}) {
        gZCompressLevel = level;
        UHandle block = nullptr;
        ASSERT_EQ(ZCompressDataAtDefaultLevel(Keep(MakeHandle(data)), &block), mgNoErr);
        EXPECT_EQ(Contents(Keep(block)), Compress(data, level)) << level;
    }
    gZCompressLevel = saved;
}

TEST_F(ZCompressTest, BadArgumentsGiveOneWithoutAllocating) {
    UHandle source = Keep(MakeHandle(Sample(100)));
    struct Case {
        UHandle source;
        bool destination;
        int32_t level;
    } const cases[] = {{source, true, -1}, {source, true, 10}, {nullptr, true, 6}, {source, false, 6}};
    for (Case const& c : cases) {
        UHandle block = nullptr;
        uint32_t const before = NewHandleCount();
        EXPECT_EQ(ZCompressData(c.source, c.destination ? &block : nullptr, c.level), mgArgErr) << c.level;
        EXPECT_EQ(NewHandleCount(), before) << c.level;
        EXPECT_EQ(block, nullptr);
    }
    UHandle expanded = nullptr;
    EXPECT_EQ(ZUncompressData(nullptr, &expanded), mgArgErr);
    EXPECT_EQ(ZUncompressData(Keep(MakeHandle({})), &expanded), mgArgErr);
    EXPECT_EQ(ZUncompressData(source, nullptr), mgArgErr);
    EXPECT_EQ(expanded, nullptr);
}

TEST_F(ZCompressTest, TheLevelSettingIsClampedToZlibsLevels) {
    int32_t const saved = gZCompressLevel;
    struct Case {
        int32_t configured;
        int32_t level;
    } const cases[] = {{12, 9}, {-3, 0}, {4, 4}, {0, 0}, {9, 9}};
    for (Case const& c : cases) {
        TestConfig config;
        config.SetLong("ZCompressLevel", c.configured);
        gZCompressLevel = 6;
        EXPECT_EQ(InitZCompressLevel(), mgNoErr);
        EXPECT_EQ(gZCompressLevel, c.level) << c.configured;
    }
    {
        TestConfig config;
        gZCompressLevel = 6;
        EXPECT_NE(InitZCompressLevel(), mgNoErr) << "no key";
        EXPECT_EQ(gZCompressLevel, 6);
    }
    gZCompressLevel = saved;
}

TEST_F(ZCompressTest, TruncatedAndAlteredStreamsAreCorrupt) {
    Bytes const block = Compress(Sample(4000));
    size_t const n = block.size();
    std::vector<Bytes> bad = {Bytes(block.begin(), block.begin() + 4), Bytes(block.begin(), block.begin() + 6),
                              Bytes(block.begin(), block.begin() + n / 2), Bytes(block.begin(), block.end() - 1)};
    for (size_t at : {size_t{4}, size_t{5}, n / 2, n - 1}) {
        Bytes altered = block;
        altered[at] ^= 0x5A;
        bad.push_back(altered);
    }
    for (size_t i = 0; i < bad.size(); ++i) {
        m_reports.clear();
        EXPECT_EQ(Expand(bad[i]), mCorruptErr) << i;
        ASSERT_EQ(m_reports.count(), 1u);
        CapturedReport const r = m_reports.last();
        EXPECT_EQ(r.file, "panel/ZUtility");
        // A stream cut inside its check value has all its output already, and
        // zlib answers that as a buffer error; an altered one may also run past
        // the stored size.
        if (i < 3 || r.level == kDWarn) {
            EXPECT_EQ(r.text, "ZUncompressData: Corrupt data") << i;
            EXPECT_EQ(r.level, kDWarn);
        } else {
            EXPECT_EQ(r.text, "ZUncompressData: uncompress returned a Z_BUF_ERROR") << i;
        }
    }
}

TEST_F(ZCompressTest, AStoredSizeThatDisagreesWithTheStreamIsCorrupt) {
    Bytes block = Compress(Sample(3000));
    PutStoredSize(block, 3001);
    EXPECT_EQ(Expand(block), mCorruptErr);
    EXPECT_EQ(m_reports.last().text, "ZUncompressData: Corrupt data - wrong size");
    EXPECT_EQ(m_reports.last().level, kDWarn);

    PutStoredSize(block, 2999);
    m_reports.clear();
    EXPECT_EQ(Expand(block), mCorruptErr);
    EXPECT_EQ(m_reports.last().text, "ZUncompressData: uncompress returned a Z_BUF_ERROR");
    EXPECT_EQ(m_reports.last().level, kDWarnInternal);

    Bytes empty = Compress({});
    PutStoredSize(empty, 1);
    EXPECT_EQ(Expand(empty), mCorruptErr);
    EXPECT_EQ(m_reports.last().text, "ZUncompressData: Corrupt data - wrong size");
}

TEST_F(ZCompressTest, AStoredSizeAboveTheCapIsRefusedBeforeAllocating) {
    Bytes block = Compress(Sample(1000));
    PutStoredSize(block, 0xFFFFFFF0u);
    uint32_t const before = NewHandleCount();
    EXPECT_EQ(Expand(block), mCorruptErr);
    EXPECT_EQ(NewHandleCount(), before + 1) << "only the test's source handle";

    EXPECT_EQ(ZGetMaxUncompressedSize(), kZDefaultMaxUncompressedSize);
    PutStoredSize(block, 1000);
    ZSetMaxUncompressedSize(999);
    EXPECT_EQ(Expand(block), mCorruptErr);
    ZSetMaxUncompressedSize(1000);
    EXPECT_EQ(Expand(block), mgNoErr);
    ZSetMaxUncompressedSize(0);
    EXPECT_EQ(ZGetMaxUncompressedSize(), kZDefaultMaxUncompressedSize);
}

TEST_F(ZCompressTest, ABlockShorterThanItsSizeFieldIsCorrupt) {
    for (Bytes const& b : {Bytes{0}, Bytes{0, 0}, Bytes{0, 0, 0}})
        EXPECT_EQ(Expand(b), mCorruptErr) << b.size();
}

TEST_F(ZCompressTest, TheAccessorsReadTheFieldsOfABlock) {
    UHandle block = Keep(MakeHandle({0x00, 0x01, 0x02, 0x03, 0xAA, 0xBB}));
    EXPECT_EQ(ZGetUncompressedSize(block), 0x00010203u);
    EXPECT_EQ(ZGetCompressedSize(block), 2u);
    EXPECT_EQ(ZGetCompressedData(block), *block + 4);
    ZSetUncompressedSize(block, 0xA1B2C3D4u);
    EXPECT_EQ(Contents(block), (Bytes{0xA1, 0xB2, 0xC3, 0xD4, 0xAA, 0xBB}));

    UHandle small = Keep(MakeHandle({1, 2, 3}));
    EXPECT_EQ(ZGetUncompressedSize(small), 0u);
    EXPECT_EQ(ZGetCompressedSize(small), 0u);
    EXPECT_EQ(ZGetCompressedData(small), nullptr);
    ZSetUncompressedSize(small, 7);
    EXPECT_EQ(Contents(small), (Bytes{1, 2, 3}));
    EXPECT_EQ(ZGetUncompressedSize(nullptr), 0u);
}

}  // namespace ZB_FILE_LOCAL
