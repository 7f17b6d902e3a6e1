// The preference exchange record: what the target writes, what it reads
// back, and the records it refuses before anything is set.
#include "editor/appres/PrefExchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor/appres/PrefFixture.h"

namespace ZB_FILE_LOCAL {

// Builds the block and copies it into a vector, so the handle can be freed at once and the tests
// can index and compare plain bytes.
std::vector<uint8_t> Block(ContextConfig& config) {
    UHandle block = nullptr;
    EXPECT_EQ(BuildPrefsBlock(config, &block), mgNoErr);
    std::vector<uint8_t> bytes(*block, *block + DSGetHandleSize(block));
    DSDisposeHandle(block);
    return bytes;
}

// Reads a big-endian word; four bytes must be present from at on. Each byte is widened to uint32_t
// before the shift, since a byte of 0x80 or more shifted by 24 would overflow a signed int.
int32_t WordAt(std::vector<uint8_t> const& b, size_t at) {
    return static_cast<int32_t>(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
                                uint32_t(b[at + 3]));
}

// The entry of a token in a block: its bytes from the token on.
std::vector<uint8_t> EntryOf(std::vector<uint8_t> const& block, int32_t token) {
    // Skips the block's three header words: a leading 1, the number of entries and the byte size
    // of what follows.
    size_t at = 12;
    while (at + 4 <= block.size()) {
        size_t const start = at;
        int32_t const found = WordAt(block, at);
        at += 4;
        // An entry carries two fields after its token, the value and the default, each a size word
        // and that many bytes. For token 207 that is 4 + 8 + 8 = 20 bytes. The sizes alone lead to
        // the next entry, so no knowledge of the row's type is needed.
        for (int field = 0; field < 2; ++field)
            at += 4 + static_cast<size_t>(WordAt(block, at));
        if (found == token)
            return {block.begin() + static_cast<long>(start), block.begin() + static_cast<long>(at)};
    }
    // An empty result means the token has no entry; a real entry has at least its 12 bytes of
    // words.
    return {};
}

// Checks the record in both directions: BuildPrefsBlock writes the settings out, and
// ReadPrefRecord, through Read, sets them again. SetEveryRow supplies the full table, and the
// refusal tests compare the settings before and after a bad record.
class PrefExchangeTest : public PrefFixture {
protected:
    // Every row set, values and defaults apart.
    void SetEveryRow() {
        ContextConfig& c = Config();
        c.tcpServerEnabled = 1;
        c.tcpPort = 5000;
        c.viCallsEnabled = 0;
        c.viPropertiesEnabled = 0;
        c.controlPropertiesEnabled = 0;
        c.appPropertiesEnabled = 0;
        c.paranoid = 0;
        c.tcpAccess = ListOf({"+a", "-b"});
        c.viAccess = ListOf({"+*"});
        gContextConfigDefaults.tcpPort = 3363;
        gContextConfigDefaults.tcpAccess = ListOf({"+127.0.0.1"});
        gContextConfigDefaults.viAccess = ListOf({});
        zbConfigRec& s = gZBConfigSettings;
        s.webServerEnabled = 1;
        s.webServerRootPath = NewPath(fAbsPath, {"c", "www"});
        s.webServerPort = 8080;
        s.webServerTimeout = 30;
        s.webServerLogEnabled = 1;
        s.webServerLogPath = NewPath(fAbsPath, {"c", "log.txt"});
        s.webServerAccess = ListOf({"+x"});
        s.webServerVIAccess = ListOf({"+vi"});
        s.targetAccess = ListOf({"+t"});
        s.startupAppPath = NewPath(fAbsPath, {"c", "startup.rte"});
        s.startupAppEnabled = 1;
        s.targetSecondPath = NewPath(fAbsPath, {"c", "second"});
        s.token245 = 1;
        s.instrumentIOSwitch = 1;
        zbConfigRec& d = gZBConfigDefaults;
        d.webServerAccess = ListOf({});
        d.webServerVIAccess = ListOf({});
        d.targetAccess = ListOf({});
    }
};

// Writes the full table, spoils some of the settings, reads the same entries back and expects both
// the values and a newly built block to match.
TEST_F(PrefExchangeTest, AFullySetTableReadsBackEqual) {
    SetEveryRow();
    std::vector<uint8_t> const block = Block(Config());
    EXPECT_EQ(WordAt(block, 0), 1);
    EXPECT_EQ(WordAt(block, 4), 23);
    // The size word counts only the entries, so the 12 header bytes are left out.
    EXPECT_EQ(WordAt(block, 8), static_cast<int32_t>(block.size()) - 12);
    for (PrefRow const& row : PrefRows())
        EXPECT_FALSE(EntryOf(block, row.token).empty()) << row.token;

    // The same record read into emptied records gives the values back.
    RecordBytes entries;
    // Drops the block's own header; ValuesRecord then puts the same 23 entries behind a section
    // header of kind 1.
    entries.Bytes({block.begin() + 12, block.end()});
    RecordBytes const record = ValuesRecord(entries, 23);
    ContextConfig& c = Config();
    // From here on settings are emptied or given other values, so the later checks pass only if
    // reading really sets them.
    DisposeList(&c.tcpAccess);
    c.tcpPort = 1;
    c.paranoid = 1;
    gZBConfigSettings.webServerPort = 80;
    FDestroyPath(&gZBConfigSettings.webServerRootPath);
    DisposeList(&gZBConfigSettings.targetAccess);
    EXPECT_EQ(Read(record), mgNoErr);
    EXPECT_EQ(c.tcpPort, 5000);
    EXPECT_EQ(c.paranoid, 0);
    EXPECT_EQ(Items(c.tcpAccess), (std::vector<std::string>{"+a", "-b"}));
    EXPECT_EQ(Items(c.viAccess), (std::vector<std::string>{"+*"}));
    EXPECT_EQ(gZBConfigSettings.webServerPort, 8080);
    ASSERT_TRUE(gZBConfigSettings.webServerRootPath);
    EXPECT_EQ(Text(gZBConfigSettings.webServerRootPath), "/c/www");
    EXPECT_EQ(Items(gZBConfigSettings.targetAccess), (std::vector<std::string>{"+t"}));
    EXPECT_EQ(Text(gZBConfigSettings.startupAppPath), "/c/startup.rte");
    EXPECT_EQ(Items(gContextConfigDefaults.tcpAccess), (std::vector<std::string>{"+127.0.0.1"}));
    // Building again gives identical bytes, which covers the rows that have no check of their own
    // above.
    EXPECT_EQ(Block(Config()), block);
}

TEST_F(PrefExchangeTest, GoldenBytesOfOneRowOfEachType) {
    SetEveryRow();
    std::vector<uint8_t> const block = Block(Config());
    // 0x1388 is the port 5000 and 0x0D23 the default 3363, each preceded by its size of 4.
    EXPECT_EQ(EntryOf(block, 207), (std::vector<uint8_t>{0, 0, 0, 207, 0, 0, 0, 4, 0, 0, 0x13, 0x88, 0, 0, 0, 4, 0, 0,
                                                          0x0D, 0x23}));
    EXPECT_EQ(EntryOf(block, 214), (std::vector<uint8_t>{0,   0,   0,   214, 0, 0, 0, 14, 0, 0, 0,   6,   0,   0,
                                                          0,   2,   2,   '+', 'a', 2, '-', 'b', 0, 0, 0, 19, 0, 0,
                                                          0,   11,  0,   0,   0, 1, 10,  '+', '1', '2', '7', '.', '0',
                                                          '.', '0', '.', '1'}));
    // A path without a default: "PTH0", its length, type, count, names; S = 0.
    EXPECT_EQ(EntryOf(block, 230), (std::vector<uint8_t>{0,   0,   0, 230, 0, 0, 0, 18, 'P', 'T', 'H', '0', 0, 0,
                                                          0,   10,  0, 0,   0, 2, 1, 'c', 3,   'w', 'w', 'w', 0, 0,
                                                          0,   0}));
}

TEST_F(PrefExchangeTest, UnsetRowsAndTheirDefaultsAreSkipped) {
    SetEveryRow();
    // -1 marks a long row as unset. The whole entry is left out, default included, although 3363
    // is set as this row's default; with two such rows 21 of 23 entries remain.
    Config().tcpPort = -1;
    gZBConfigSettings.webServerTimeout = -1;
    std::vector<uint8_t> const block = Block(Config());
    EXPECT_EQ(WordAt(block, 4), 21);
    EXPECT_TRUE(EntryOf(block, 207).empty());
    EXPECT_TRUE(EntryOf(block, 233).empty());
}

TEST_F(PrefExchangeTest, AnEmptyListIsEightBytesAndReadsBackEmpty) {
    Config().tcpAccess = ListOf({});
    std::vector<uint8_t> const entry = EntryOf(Block(Config()), 214);
    // The range below reaches to byte 16, so a shorter entry has to end the test here.
    ASSERT_GE(entry.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(entry.begin() + 4, entry.begin() + 16),
              (std::vector<uint8_t>{0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
    DisposeList(&Config().tcpAccess);
    // A filled list takes the place of the empty one, so reading the entry has something to clear.
    Config().tcpAccess = ListOf({"+old"});
    RecordBytes entries;
    entries.Bytes(entry);
    EXPECT_EQ(Read(ValuesRecord(entries, 1)), mgNoErr);
    EXPECT_EQ(Items(Config().tcpAccess), std::vector<std::string>{});
}

TEST_F(PrefExchangeTest, NoValueLeavesTheDestination) {
    Config().tcpAccess = ListOf({"+kept"});
    Config().tcpPort = 4000;
    gZBConfigSettings.webServerRootPath = NewPath(fAbsPath, {"c", "kept"});
    RecordBytes entries;
    // Three entries of a token and two zero sizes, for a list, a path and a long. Size 0 means no
    // value and leaves the setting alone, unlike the 8-byte empty list, which replaces it.
    entries.Word(214).Word(0).Word(0).Word(230).Word(0).Word(0).Word(207).Word(0).Word(0);
    EXPECT_EQ(Read(ValuesRecord(entries, 3)), mgNoErr);
    EXPECT_EQ(Items(Config().tcpAccess), std::vector<std::string>{"+kept"});
    EXPECT_EQ(Config().tcpPort, 4000);
    ASSERT_TRUE(gZBConfigSettings.webServerRootPath);
    EXPECT_EQ(Text(gZBConfigSettings.webServerRootPath), "/c/kept");
}

TEST_F(PrefExchangeTest, AKindTwoSectionWithoutItemsIsSkippedBySize) {
    RecordBytes entries;
    entries.Word(207).Word(4).Word(6000).Word(0);
    RecordBytes values = ValuesRecord(entries, 1);
    RecordBytes r;
    // The first word announces two sections. The one that follows has kind 2, no items and a size
    // of 8, and its two words are meaningless as entries: only stepping over them by size reaches
    // the next section.
    r.Word(2).Word(2).Word(0).Word(8).Word(0x7FFFFFFF).Word(-1);
    // Leaves out the section count that starts the values record, since this record already has
    // its own.
    r.Bytes({values.Get().begin() + 4, values.Get().end()});
    EXPECT_EQ(Read(r), mgNoErr);
    EXPECT_EQ(Config().tcpPort, 6000);
}

TEST_F(PrefExchangeTest, ARecordThatDoesNotFitItsBytesIsRefusedWhole) {
    Config().tcpPort = 4000;
    std::vector<std::string> const access = Items(Config().tcpAccess);
    RecordBytes entries;
    // Both entries are well formed, and the first would set the port to 6000. If values were
    // applied while reading, a cut further on would leave that port behind; the check for 4000
    // after the loop rules this out.
    entries.Word(207).Word(4).Word(6000).Word(0).Word(214).Word(11).Word(3).Word(1).Bytes({2, '+', 'a'}).Word(0);
    RecordBytes const whole = ValuesRecord(entries, 2, "named");
    // Without a context even a complete record is refused, with a different error from that for a
    // malformed one.
    ASSERT_EQ(ReadPrefRecord(nullptr, whole.Get().data(), whole.Size()), mgArgErr);
    // Every cut before the context name's end.
    for (int32_t size = 0; size < whole.Size() - 12; ++size) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> const cut(whole.Get().begin(), whole.Get().begin() + size);
        EXPECT_EQ(ReadPrefRecord(m_context, cut.data(), size), kBadPrefRecord);
    }
    EXPECT_EQ(Config().tcpPort, 4000);
    EXPECT_EQ(Items(Config().tcpAccess), access);
    EXPECT_EQ(ReadPrefRecord(m_context, nullptr, 0), kBadPrefRecord);
}

// Each row bends one number of a valid list field, which would be size 11, 3 bytes and 1 string.
// The record must be refused and the access list stay as it was.
TEST_F(PrefExchangeTest, ListsWhoseSizesDisagreeAreRefused) {
    struct Case {
        char const* name;
        RecordBytes field;
    };
    std::vector<std::string> const access = Items(Config().tcpAccess);
    std::vector<Case> cases;
    // B beyond S.
    cases.push_back({"BytesPastTheField", RecordBytes().Word(11).Word(40).Word(1).Bytes({2, '+', 'a'})});
    // The second string's length runs past B.
    cases.push_back({"StringPastTheBytes", RecordBytes().Word(11).Word(3).Word(2).Bytes({1, '+', 9})});
    // A count of -1 has to be caught by its sign; a check for an upper limit alone would let it
    // through.
    cases.push_back({"NegativeCount", RecordBytes().Word(11).Word(3).Word(-1).Bytes({2, '+', 'a'})});
    // The field claims 400 bytes, far more than the section that holds it.
    cases.push_back({"FieldPastTheSection", RecordBytes().Word(400).Word(3).Word(1).Bytes({2, '+', 'a'})});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        RecordBytes entries;
        entries.Word(214).Bytes(c.field.Get()).Word(0);
        EXPECT_EQ(Read(ValuesRecord(entries, 1)), kBadPrefRecord);
        EXPECT_EQ(Items(Config().tcpAccess), access);
    }
}

// Token 999 gives no size rule to rely on, so reading stops there. The entry before it is still
// applied and the result is mgNoErr; the second report notes that the bytes read fall short of the
// section's size.
TEST_F(PrefExchangeTest, AnUnknownTokenEndsItsSection) {
    RecordBytes entries;
    entries.Word(207).Word(4).Word(7000).Word(0).Word(999).Word(4).Word(1).Word(0);
    EXPECT_EQ(Read(ValuesRecord(entries, 2)), mgNoErr);
    EXPECT_EQ(Config().tcpPort, 7000);
    EXPECT_TRUE(m_reports.contains("IndexToPref: Unsupported tokenIndex."));
    EXPECT_TRUE(m_reports.contains("RTEmbConnection::FinishSetCfgInfo: extraSz != bytesRead"));
    // Type 0 is the answer for a token without a row.
    EXPECT_EQ(IndexToType(999), 0);
    EXPECT_EQ(IndexToType(230), kPrefPath);
}

TEST_F(PrefExchangeTest, HostPairsWriteOnlyPreferenceKeysByDefault) {
    RecordBytes r;
    RecordBytes pairs;
    pairs.Text("server.tcp.access").Text("+*").Text("token212").Text("8081");
    // One section of kind 3 with two pairs, each a key text followed by a value text. Nothing
    // follows the section, not even a context name, and the record is still accepted.
    r.Word(1).Word(3).Word(2).Word(pairs.Size()).Bytes(pairs.Get());
    EXPECT_EQ(Read(r), mgNoErr);
    // A key that is no preference is reported and skipped, while the pair after it is still
    // written: one refused key does not end the section.
    EXPECT_EQ(StoredText("server.tcp.access"), "<absent>");
    EXPECT_TRUE(m_reports.contains("server.tcp.access"));
    EXPECT_EQ(StoredText("token212"), "8081");

    m_config.SetBoolean("RTTarget.HostConfigKeysAllowed", true);
    // The same record again, now with the switch on, stores the key it had skipped.
    EXPECT_EQ(Read(r), mgNoErr);
    EXPECT_EQ(StoredText("server.tcp.access"), "+*");
    // Removes the two keys that the reads stored in the configuration.
    CfgRemove(kCfgLStr, PName("server.tcp.access"));
    CfgRemove(kCfgLStr, PName("token212"));
}

TEST_F(PrefExchangeTest, TheRecordNamesTheContext) {
    RecordBytes entries;
    // With no entries at all, the name at the end of the record is still applied to the context.
    EXPECT_EQ(Read(ValuesRecord(entries, 0, "renamed")), mgNoErr);
    EXPECT_EQ(FromPStr(m_context->GetName()), "renamed");
    CfgRemove(kCfgLStr, PName("token481"));
}

}  // namespace ZB_FILE_LOCAL
