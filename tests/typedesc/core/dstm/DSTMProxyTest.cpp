/*
 * Checks the building of a call proxy's data-space map from a function descriptor, and the
 * recognition of the old state cluster in flat descriptor bytes. The proxy tests turn flat bytes
 * into live descriptors first, while the state cluster tests hand the bytes straight to the
 * recogniser. A map has three entries in a fixed order, the data-space header, the proxy header
 * cluster and the parameter cluster, and the tests reach them by index. The state cluster cases
 * start from an accepted layout and change it piece by piece.
 */
#include <gtest/gtest.h>

#include "typedesc/core/dstm/DSTMProxy.h"
#include "typedesc/core/dstm/DSTMStateCluster.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// A function of the elements whose connector entries are the given ones.
Bytes FunctionWithEntries(std::vector<Bytes> const& elts, std::vector<uint16_t> const& entries) {
    // Overwrites the 16-bit connector entries in place. They start at byte 8, so entry 2 lands at
    // byte 12. More entries than elements would overwrite whatever follows them.
    Bytes f = Function(elts);
    for (size_t i = 0; i < entries.size(); ++i)
        PutU16(f, 8 + 2 * i, entries[i]);
    return f;
}

std::vector<TDTypeCode> EltCodes(TDR const& td) {
    std::vector<TDTypeCode> out;
    TDImp const* imp = td.GetTDImpPtr().get();
    for (int32_t i = 0; imp && i < imp->GetNumElts(); ++i) {
        TDImp const* elt = imp->GetEltTDImpAt(static_cast<uint32_t>(i));
        out.push_back(elt ? elt->GetTypeCode() : -1);
    }
    return out;
}

TEST(DSTMProxyTest, TheHeaderClusterHasAPairPerConnector) {
    for (int32_t k : {0, 1, 3}) {
        TDR header;
        ASSERT_EQ(MakeProxyCallerHeaderTD(&header, k), mgNoErr);
        ASSERT_TRUE(header.IsClust());
        EXPECT_TRUE(header.GetTDImpPtr()->IsCheckedIn());
        // Seven fixed elements come first and each connector adds the pair 0x07, 0x03. Each
        // element is four bytes wide, so three connectors give 13 elements and 4 * 13 = 52 bytes.
        std::vector<TDTypeCode> expected = {0x07, 0x07, 0x07, 0x07, 0x03, 0x07, 0x07};
        for (int32_t i = 0; i < k; ++i) {
            expected.push_back(0x07);
            expected.push_back(0x03);
        }
        EXPECT_EQ(EltCodes(header), expected);
        EXPECT_EQ(header.DataSizeCore(0), 4 * (7 + 2 * k));
        EXPECT_FALSE(header.HasName());
    }
    TDR out = FromFlat(I32());
    EXPECT_EQ(MakeProxyCallerHeaderTD(&out, -1), mgArgErr);
    EXPECT_EQ(MakeProxyCallerHeaderTD(nullptr, 1), mgArgErr);
}

TEST(DSTMProxyTest, AConnectorOfAnotherSlotTravelsAsVoid) {
    struct Case {
        char const* what;
        std::vector<uint16_t> entries;
        std::vector<TDTypeCode> params;
    };
    // Bit 0x0400 of an entry says that its low bits name a slot. On connector 2, 0x0401 names slot
    // 1 and the parameter becomes void, while 0x0402 names the connector's own slot and keeps the
    // string. Without that bit the low bits are ignored. A void parameter keeps its place, so the
    // others do not shift.
    std::vector<Case> const cases = {
        {"connector 2 in slot 1", {0x0000, 0x0000, 0x0401}, {0x03, 0x0A, 0x00}},
        {"connector 2 in its own slot", {0x0000, 0x0000, 0x0402}, {0x03, 0x0A, 0x30}},
        {"slot bits without the slot flag", {0x0011, 0x0003, 0x0001}, {0x03, 0x0A, 0x30}},
        {"every connector elsewhere", {0x0401, 0x0400, 0x0400}, {0x00, 0x00, 0x00}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TDR const fn = FromFlat(FunctionWithEntries({I32(), Num(0x0A), String()}, c.entries));
        ASSERT_TRUE(fn.IsFunction());
        std::unique_ptr<DSTM> map = MakeProxyCallerDSTM(fn);
        ASSERT_TRUE(map);
        ASSERT_EQ(map->GetNumEntries(), 3u);

        TDR const block = map->GetEntry(0).GetTD();
        EXPECT_TRUE(block.IsAlignedBlock());
        EXPECT_EQ(block.DataSizeCore(0), kDataSpaceHeaderSize);
        EXPECT_EQ(block.GetTDImpPtr()->GetAlignment(0), 4);

        TDR const header = map->GetEntry(1).GetTD();
        EXPECT_EQ(EltCodes(header).size(), 13u);
        TDR const params = map->GetEntry(2).GetTD();
        EXPECT_TRUE(params.IsClust());
        EXPECT_TRUE(params.GetTDImpPtr()->IsCheckedIn());
        EXPECT_EQ(EltCodes(params), c.params);

        EXPECT_EQ(map->GetEntry(0).GetFlags(), 0u);
        EXPECT_EQ(map->GetEntry(1).GetFlags(), 0u);
        EXPECT_EQ(map->GetEntry(2).GetFlags(), kDSTMCallParams);
        EXPECT_EQ(map->GetEntry(0).GetDataOffset(), 0u);
        EXPECT_EQ(map->GetEntry(1).GetDataOffset(), static_cast<uint32_t>(kDataSpaceHeaderSize));
        // The 13 elements of the header cluster take 52 bytes. The parameters start at the next
        // multiple of their own alignment: an end of 100 with alignment 8 would give (100 + 7) / 8
        // * 8 = 104. The division needs an alignment of at least 1, even for a cluster of voids.
        uint32_t const end = kDataSpaceHeaderSize + 52;
        uint32_t const align = static_cast<uint32_t>(params.GetTDImpPtr()->GetAlignment(0));
        EXPECT_EQ(map->GetEntry(2).GetDataOffset(), (end + align - 1) / align * align);
    }
}

TEST(DSTMProxyTest, ParametersKeepTheirNames) {
    TDR const fn = FromFlat(Function({Named(I32(), "count"), Named(String(), "text")}));
    std::unique_ptr<DSTM> map = MakeProxyCallerDSTM(fn);
    ASSERT_TRUE(map);
    TDImp const* params = map->GetEntry(2).GetTD().GetTDImpPtr().get();
    ASSERT_EQ(params->GetNumElts(), 2);
    EXPECT_EQ(PStrCmp(params->GetEltTDImpAt(1)->GetName(), reinterpret_cast<ConstPStr>("\x04text")), 0);
    // A handle after an i32 sits at the handle's alignment.
    EXPECT_EQ(params->DataSizeCore(0), static_cast<int32_t>(2 * sizeof(void*)));
}

TEST(DSTMProxyTest, OnlyFunctionsGiveAMap) {
    EXPECT_FALSE(MakeProxyCallerDSTM(FromFlat(Cluster({I32()}))));
    EXPECT_FALSE(MakeProxyCallerDSTM(TDR()));
    // A function without connectors still gives a map, with the seven fixed header elements and a
    // parameter cluster of size 0, so it differs from the null result above.
    std::unique_ptr<DSTM> empty = MakeProxyCallerDSTM(FromFlat(Function({})));
    ASSERT_TRUE(empty);
    EXPECT_EQ(EltCodes(empty->GetEntry(1).GetTD()).size(), 7u);
    EXPECT_EQ(empty->GetEntry(2).GetTD().DataSizeCore(0), 0);
}

// The old state cluster: the three flag words, then five data of one kind.
struct StateParts {
    std::vector<std::string> flagNames = {"flg", "oRt", "eof"};
    uint8_t flagCode = 0x07;
    Bytes first = Desc(0x1A, U16(0));
    uint8_t dataCode = 0x0A;
    std::vector<std::string> dataNames = {"dfd", "txd", "old", "ext"};
};

Bytes StateCluster(StateParts const& p) {
    std::vector<Bytes> flags;
    for (std::string const& n : p.flagNames)
        flags.push_back(Named(Num(p.flagCode), n));
    std::vector<Bytes> elts = {Cluster(flags), p.first};
    for (std::string const& n : p.dataNames)
        elts.push_back(Named(Num(p.dataCode), n));
    return Cluster(elts);
}

int32_t Recognised(Bytes bytes) {
    return IsOldStateClusterFlatTD(TDIter(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

TEST(DSTMStateClusterTest, RecognisesTheLayout) {
    StateParts p;
    EXPECT_EQ(Recognised(StateCluster(p)), 1);
    // A second set of names is accepted too. In it txd and old stand one place later, behind exd,
    // and ext is gone.
    p.flagNames = {"flags", "opRights", "execOnlyFlags"};
    p.dataNames = {"dfd", "exd", "txd", "old"};
    EXPECT_EQ(Recognised(StateCluster(p)), 1);
    // The code of element 2 as it is.
    p.first = Num(0x0A);
    EXPECT_EQ(Recognised(StateCluster(p)), 1);
    // Typedef wrappers around the whole and around the elements.
    Bytes wrapped = Typedef(StateCluster(StateParts{}), 1, "state");
    EXPECT_EQ(Recognised(wrapped), 1);
}

TEST(DSTMStateClusterTest, WrappedElementsAreLookedThrough) {
    std::vector<Bytes> flags = {Named(Num(0x07), "flg"), Named(Num(0x07), "oRt"), Named(Num(0x07), "eof")};
    Bytes const data = Named(Typedef(Num(0x0A), 2, "d"), "dfd");
    std::vector<Bytes> elts = {Typedef(Cluster(flags), 1, "f"), Typedef(Num(0x0A), 3, "x"), data,
                               Named(Num(0x0A), "txd"), Named(Num(0x0A), "old"), Named(Num(0x0A), "ext")};
    EXPECT_EQ(Recognised(Cluster(elts)), 1);
    // But not around the flag words.
    flags[1] = Typedef(flags[1], 4, "w");
    // The flag cluster loses its own typedef here, but a bare one is accepted elsewhere, so the
    // refusal comes from the wrapper on the second flag word.
    elts[0] = Cluster(flags);
    EXPECT_EQ(Recognised(Cluster(elts)), 0);
}

TEST(DSTMStateClusterTest, RefusesOtherLayouts) {
    struct Case {
        char const* what;
        StateParts parts;
    };
    // Each case is set to the accepted layout and then changed in one place, so a refusal can be
    // put down to that change. The assignment has to come first, since it replaces the parts.
    std::vector<Case> cases(7);
    cases[0] = {"a wrong flag name", {}};
    cases[0].parts.flagNames[1] = "ort";
    cases[1] = {"flag words of another code", {}};
    cases[1].parts.flagCode = 0x03;
    cases[2] = {"two flag words", {}};
    cases[2].parts.flagNames.pop_back();
    cases[3] = {"a wrong data name", {}};
    // A known name in the wrong place: the accepted layouts end in ext or old.
    cases[3].parts.dataNames[3] = "txd";
    cases[4] = {"five elements", {}};
    cases[4].parts.dataNames.pop_back();
    cases[5] = {"data of another code", {}};
    cases[5].parts.dataCode = 0x09;
    cases[6] = {"an unnamed datum", {}};
    cases[6].parts.dataNames[0] = "";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Recognised(StateCluster(c.parts)), 0);
    }
    EXPECT_EQ(Recognised(I32()), 0);
    EXPECT_EQ(IsOldStateClusterFlatTD(TDIter()), 0);
}

TEST(DSTMStateClusterTest, NeverReadsPastTheBytes) {
    Bytes const whole = StateCluster(StateParts{});
    for (size_t n = 0; n < whole.size(); ++n) {
        // Each proper prefix gets a buffer of its own, so a read past n leaves that buffer instead
        // of finding the valid bytes of the whole.
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(Recognised(cut), 0) << n;
    }
}

}  // namespace ZB_FILE_LOCAL
