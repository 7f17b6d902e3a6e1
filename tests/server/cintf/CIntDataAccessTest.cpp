// The C interface's walkers of parameter data, over flat descriptors built
// byte by byte and the live descriptors made from them.
#include <gtest/gtest.h>

#include <cstring>

#include "data/support/DataServicesScope.h"
#include "server/cintf/CIntDescriptors.h"
#include "server/cintf/ZBCInterface.h"
#include "support/CapturedReports.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

Bytes F64() {
    return Num(0x0A);
}
Bytes I8() {
    return Num(0x01);
}

class CIntDataAccessTest : public testing::Test {
protected:
    DataServicesScope m_data;

    // A live descriptor the test keeps.
    void* Live(Bytes const& bytes) {
        m_kept.push_back(FromFlat(bytes));
        return CIntLiveAddress(m_kept.back());
    }

private:
    std::vector<TDR> m_kept;
};

TEST_F(CIntDataAccessTest, TheFirstElementOfATwiceWrappedArrayIsFoundAndItsDescriptorHandedOn) {
    Bytes const element = F64();
    Bytes flat = Typedef(Typedef(Array({-1}, element), 1, "inner"), 2, "outer");
    void* td = flat.data();
    alignas(8) unsigned char data[32] = {};
    int size = 0;
    unsigned char* const first = ZBArrayFirstEltTDP(&td, data, &size);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(first, data + 8) << "the element start after one dimension word is aligned for a double";
    ASSERT_GE(static_cast<uint8_t*>(td), flat.data());
    ASSERT_LT(static_cast<uint8_t*>(td), flat.data() + flat.size()) << "inside the block given";
    EXPECT_EQ(0, std::memcmp(td, element.data(), element.size()));
    EXPECT_EQ(ZBArrayNextEltTDP(td, first, size), first + 8);
}

TEST_F(CIntDataAccessTest, ArrayWalkersRefuseWhatIsNoWholeArray) {
    unsigned char data[16] = {};
    int size = -1;
    Bytes notArray = Cluster({I32()});
    Bytes cut = Array({-1}, I32());
    PutU16(cut, 0, 8);  // the size word ends inside the dimension words
    Bytes longElement = Array({-1}, I32());
    PutU16(longElement, 10, 40);  // the element claims more than its array holds
    for (Bytes* bytes : {&notArray, &cut, &longElement}) {
        void* td = bytes->data();
        EXPECT_EQ(ZBArrayFirstEltTDP(&td, data, &size), nullptr);
        EXPECT_EQ(td, bytes->data()) << "the descriptor pointer is left alone";
    }
    void* none = nullptr;
    EXPECT_EQ(ZBArrayFirstEltTDP(&none, data, &size), nullptr);
    EXPECT_EQ(ZBArrayFirstEltTDP(nullptr, data, &size), nullptr);
    EXPECT_EQ(ZBArrayNextEltTDP(nullptr, nullptr, 4), nullptr);
    EXPECT_EQ(size, -1);
}

TEST_F(CIntDataAccessTest, TheNthElementOfAnArrayIsCountedFromItsAlignedStart) {
    void* const array = Live(Array({-1}, F64()));
    alignas(8) unsigned char data[64] = {};
    void* elt = nullptr;
    EXPECT_EQ(ZBArrayGetNthElt(array, data, 0, &elt), data + 8);
    EXPECT_EQ(ZBArrayGetNthElt(array, data, 3, nullptr), data + 8 + 24) << "not checked against the sizes";
    EXPECT_EQ(CIntLiveTD(elt).GetTypeCode(), 0x0A);
    EXPECT_EQ(ZBArrayGetNthElt(array, data, -1, &elt), nullptr);
    EXPECT_EQ(ZBArrayGetNthElt(Live(I32()), data, 0, &elt), nullptr);
    EXPECT_EQ(ZBArrayGetNthElt(nullptr, data, 0, &elt), nullptr);
}

TEST_F(CIntDataAccessTest, AllocatedArraysHoldTheirCountAndGrowClearedThroughBothForms) {
    Bytes flat = Array({-1}, I32());
    unsigned char** h = ZBAllocateArrayTDP(flat.data(), 3);
    ASSERT_NE(h, nullptr);
    int32_t count = 0;
    std::memcpy(&count, *h, 4);
    EXPECT_EQ(count, 3);
    std::memset(*h + 4, 0x7F, 12);
    ASSERT_EQ(ZBResizeArrayTypeDesc(Live(flat), 5, &h), mgNoErr);
    std::memcpy(&count, *h, 4);
    EXPECT_EQ(count, 5);
    unsigned char const zeros[8] = {};
    EXPECT_EQ(0, std::memcmp(*h + 16, zeros, 8)) << "the new elements are cleared";
    DSDisposeHandle(reinterpret_cast<UHandle>(h));

    unsigned char** empty = ZBAllocateArrayTypeDesc(Live(flat), 0);
    ASSERT_NE(empty, nullptr) << "an empty array is a handle too";
    std::memcpy(&count, *empty, 4);
    EXPECT_EQ(count, 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(empty));
}

TEST_F(CIntDataAccessTest, ArraysOfAnotherTypeOrSizeAreNotMade) {
    Bytes notArray = I32();
    Bytes array = Array({-1}, I32());
    EXPECT_EQ(ZBAllocateArrayTDP(notArray.data(), 1), nullptr);
    EXPECT_EQ(ZBAllocateArrayTDP(array.data(), -1), nullptr);
    EXPECT_EQ(ZBAllocateArrayTypeDesc(nullptr, 1), nullptr);
    unsigned char** h = nullptr;
    EXPECT_EQ(ZBResizeArrayTDP(notArray.data(), 1, &h), mgArgErr);
    EXPECT_EQ(ZBResizeArrayTDP(array.data(), 1, nullptr), mgArgErr);
    EXPECT_EQ(h, nullptr);
}

TEST_F(CIntDataAccessTest, ClusterElementsAreWalkedWithTheirAlignment) {
    Bytes cluster = Cluster({I8(), F64(), I32()});
    void* td = ZBClustGetFirstEltTDP(cluster.data());
    ASSERT_EQ(td, cluster.data() + 6);
    alignas(8) unsigned char data[24] = {};
    unsigned char* elt = ZBClustNextEltTDP(&td, data);
    EXPECT_EQ(elt, data + 8) << "the double after the byte starts at 8";
    EXPECT_EQ(static_cast<uint8_t*>(td)[3], 0x0A);
    elt = ZBClustNextEltTDP(&td, elt);
    EXPECT_EQ(elt, data + 16);
    EXPECT_EQ(static_cast<uint8_t*>(td)[3], 0x03);

    void* const live = Live(cluster);
    void* part = nullptr;
    EXPECT_EQ(ZBClustGetNthElt(live, data, 1, &part), data + 8);
    EXPECT_EQ(CIntLiveTD(part).GetTypeCode(), 0x0A);
    part = &part;
    EXPECT_EQ(ZBClustGetNthElt(live, data, 3, &part), nullptr);
    EXPECT_EQ(part, nullptr) << "past the last element the null descriptor";
    EXPECT_EQ(ZBClustGetNthElt(Live(I32()), data, 0, &part), nullptr);
}

TEST_F(CIntDataAccessTest, ClusterWalkersRefuseWhatIsNoWholeCluster) {
    Bytes array = Array({-1}, I32());
    EXPECT_EQ(ZBClustGetFirstEltTDP(array.data()), nullptr);
    EXPECT_EQ(ZBClustGetFirstEltTDP(nullptr), nullptr);
    Bytes cut = Cluster({I32()});
    PutU16(cut, 0, 6);
    EXPECT_EQ(ZBClustGetFirstEltTDP(cut.data()), nullptr);
    unsigned char data[8] = {};
    void* none = nullptr;
    EXPECT_EQ(ZBClustNextEltTDP(&none, data), nullptr);
    Bytes lone = I32();
    void* last = lone.data();
    EXPECT_EQ(ZBClustNextEltTDP(nullptr, data), nullptr);
    EXPECT_EQ(ZBClustNextEltTDP(&last, nullptr), nullptr);
}

TEST_F(CIntDataAccessTest, AllocatedClustersAreClearedAndSized) {
    Bytes cluster = Cluster({I8(), F64()});
    int size = 0;
    unsigned char* block = ZBAllocateClusterTypeDesc(Live(cluster), &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 16);
    unsigned char const zeros[16] = {};
    EXPECT_EQ(0, std::memcmp(block, zeros, 16));
    EXPECT_EQ(ZBDisposeCluster(block), mgNoErr);
    block = ZBAllocateClusterTDP(cluster.data(), &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ZBDisposeCluster(block), mgNoErr);
    EXPECT_EQ(ZBAllocateClusterTypeDesc(Live(I32()), &size), nullptr) << "TypeDesc: only clusters";
    EXPECT_EQ(ZBAllocateClusterTDP(cluster.data(), nullptr), nullptr);
}

TEST_F(CIntDataAccessTest, AConnectorPanesNthTerminalComesInBothForms) {
    Bytes pane = Typedef(Function({I32(), F64()}), 0, "pane");
    uint8_t* const second = static_cast<uint8_t*>(TDPNFromCPTM(pane.data(), 1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second[3], 0x0A);
    EXPECT_EQ(TDPNFromCPTM(pane.data(), 2), nullptr);
    Bytes notPane = Cluster({I32()});
    EXPECT_EQ(TDPNFromCPTM(notPane.data(), 0), nullptr);
    EXPECT_EQ(TDPNFromCPTM(nullptr, 0), nullptr);
    void* const live = Live(Function({I32(), F64()}));
    EXPECT_EQ(CIntLiveTD(TypeDescNFromCPTM(live, 0)).GetTypeCode(), 0x03);
    EXPECT_EQ(TypeDescNFromCPTM(live, 2), nullptr);
    EXPECT_EQ(TypeDescNFromCPTM(Live(I32()), 0), nullptr);
}

TEST_F(CIntDataAccessTest, TheScalarKindOfEachTypeCode) {
    struct Case {
        uint8_t code;
        int kind;
    } const cases[] = {{0x01, 0},  {0x05, 1},  {0x02, 2},  {0x06, 3},  {0x03, 4},  {0x07, 5},
                       {0x04, 6},  {0x08, 7},  {0x0B, 8},  {0x0A, 9},  {0x09, 10}, {0x0C, 11},
                       {0x0D, 12}, {0x0E, 13}, {0x21, 14}};
    for (Case const& c : cases)
        EXPECT_EQ(GetScalarTypeFromTypeDesc(Live(Num(c.code))), c.kind) << int(c.code);
    EXPECT_EQ(GetScalarTypeFromTypeDesc(Live(String())), 15);
    EXPECT_EQ(GetScalarTypeFromTypeDesc(Live(Array({-1}, I32()))), 15);
    EXPECT_EQ(GetScalarTypeFromTypeDesc(nullptr), 15);
}

TEST_F(CIntDataAccessTest, TheInnerHandlesOfADatumAreFreed) {
    Bytes cluster = Cluster({String(), I32()});
    for (bool flatForm : {true, false}) {
        int size = 0;
        unsigned char* block = ZBAllocateClusterTDP(cluster.data(), &size);
        ASSERT_NE(block, nullptr);
        UHandle text = DSNewHClr(8);
        std::memcpy(block, &text, sizeof text);
        EXPECT_EQ(flatForm ? DeflateDataWrapperTDP(cluster.data(), block)
                           : DeflateDataWrapperTypeDesc(Live(cluster), block),
                  mgNoErr);
        EXPECT_NE(DSCheckHandle(text), mgNoErr) << "the string's handle is gone";
        ZBDisposeCluster(block);
    }
    unsigned char data[8] = {};
    EXPECT_EQ(DeflateDataWrapperTDP(nullptr, data), mgArgErr);
    EXPECT_EQ(DeflateDataWrapperTypeDesc(Live(I32()), nullptr), mgArgErr);
}

TEST_F(CIntDataAccessTest, TheEntriesForTheFirstGenerationsOwnWalkersReportTheirMisuse) {
    CapturedReports reports;
    void* td = nullptr;
    int size = 0;
    unsigned char data[4] = {};
    EXPECT_EQ(ZBArrayFirstEltTypeDesc(&td, data, &size), nullptr);
    EXPECT_EQ(ZBArrayNextEltTypeDesc(td, data, 4), nullptr);
    EXPECT_EQ(ZBClustGetFirstEltTypeDesc(td), nullptr);
    EXPECT_EQ(ZBClustNextEltTypeDesc(&td, data), nullptr);
    for (char const* text : {"Should not be calling ZBArrayFirstEltFn", "Should not be calling ZBArrayNextEltFn",
                             "Should not be calling GetClustFirstEltTDPFn", "Should not be calling ClustNextEltFn"})
        EXPECT_TRUE(reports.contains(text)) << text;
}

TEST_F(CIntDataAccessTest, AutomationAndBuiltLibraryConversionsAreNotServed) {
    uint32_t cookie = 7;
    void* out = nullptr;
    EXPECT_EQ(ConvertToZBAutoRefnumTDP(nullptr, nullptr, &cookie), 53);
    EXPECT_EQ(ConvertToZBAutoRefnumTypeDesc(nullptr, nullptr, &cookie), 53);
    EXPECT_EQ(ConvertToAXDispatchPtrTDP(nullptr, cookie, &out), 53);
    EXPECT_EQ(ConvertToAXDispatchPtrTypeDesc(nullptr, cookie, &out), 53);
    EXPECT_EQ(OleFreeInterfaceFromCookieWrapper(cookie), 53);
    for (auto convert : {BldDllConvertToZBDataWrapperTDP, BldDllConvertToZBDataWrapperTypeDesc,
                         BldDllConvertToAXVariantWrapperTDP, BldDllConvertToAXVariantWrapperTypeDesc,
                         BldDllConvertZBDataToQLCOMWrapperTDP, BldDllConvertZBDataToQLCOMWrapperTypeDesc,
                         BldDllConvertQLCOMToZBDataWrapperTDP, BldDllConvertQLCOMToZBDataWrapperTypeDesc})
        EXPECT_EQ(convert(nullptr, nullptr, nullptr), 53);
    EXPECT_EQ(cookie, 7u);
    EXPECT_EQ(out, nullptr);
}

}  // namespace ZB_FILE_LOCAL
