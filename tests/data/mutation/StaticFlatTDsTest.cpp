// The constant flat descriptors decode into the types they stand for, and
// the version-7.1 pointers point at them.
#include "data/mutation/StaticFlatTDs.h"

#include <gtest/gtest.h>

#include "data/mutation/MDTFlatClusters.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "typedesc/core/flat/FlatTD.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

TEST(StaticFlatTDsTest, DescriptorsAndPointers) {
    DataServicesScope const services;
    EXPECT_EQ(Bytes(gVoidTD.begin(), gVoidTD.end()), Desc(0x00));
    EXPECT_EQ(Bytes(gStringTD.begin(), gStringTD.end()), String());
    EXPECT_EQ(Bytes(gRefNumTD.begin(), gRefNumTD.end()), Refnum(0));
    EXPECT_TRUE(FromFlat(Bytes(gRefNumTD.begin(), gRefNumTD.end())).IsRefnum());
    EXPECT_EQ(gStringTD71, gStringTD.data());
    EXPECT_EQ(gRefNumTD71, gRefNumTD.data());
    EXPECT_EQ(gAnalogWaveformTD71, gFloat64WaveClustTD.data());
    TDIter const old(const_cast<uint8_t*>(gOldAnalogWaveformTD71),
                     static_cast<uint32_t>(gArrayOldFloat64WaveClustTD.data() + kArrayOldFloat64WaveClustTDSize -
                                           gOldAnalogWaveformTD71));
    EXPECT_EQ(FlatTDCode(old), 0x54);
    EXPECT_EQ(FlatTDSize(old), old.Avail()) << "the element fills the array to its end";
    EXPECT_EQ(FlatTDSize(old), kArrayOldFloat64WaveClustTDSize - FlatArrayEltOffset(1));
}

TEST(StaticFlatTDsTest, LibraryVersionRecordStartsCleared) {
    EXPECT_EQ(sizeof gDatatypeLibVersion, 8u);
    for (uint16_t word : gDatatypeLibVersion)
        EXPECT_EQ(word, 0);
}

}  // namespace ZB_FILE_LOCAL
