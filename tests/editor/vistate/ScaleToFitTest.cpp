// The inert scale-to-fit tool and the two exported stubs beside it.
#include "editor/vistate/ScaleToFit.h"

#include <gtest/gtest.h>

namespace ZB_FILE_LOCAL {

// Pins the global scaled-window record through its fields: the fixture copies the whole record
// before the test body and writes it back afterwards, so what a test stores there does not carry
// over.
class ScaleToFitTest : public ::testing::Test {
protected:
    void TearDown() override { gScaledWindow = m_saved; }
    ScaledWindow const m_saved = gScaledWindow;
};

TEST_F(ScaleToFitTest, AClosedWindowForgetsItsVIAndNegatesTheRestoreFlag) {
    gScaledWindow.active = 1;
    ChangeCurrentScaleToFitVI(0x1234);
    EXPECT_EQ(gScaledWindow.viRef, 0x1234u);
    uint8_t const yes = 1;
    // The close reads the flag through a pointer and stores its negation: 1 gives noRestore 0, 0
    // gives 1.
    ScaleToFitWindowClosed(&yes);
    EXPECT_EQ(gScaledWindow.active, 0);
    EXPECT_EQ(gScaledWindow.viRef, 0u);
    EXPECT_EQ(gScaledWindow.noRestore, 0);
    uint8_t const no = 0;
    ScaleToFitWindowClosed(&no);
    EXPECT_EQ(gScaledWindow.noRestore, 1);
    EXPECT_EQ(ScaleToFitRefresh(nullptr), 0);
    EXPECT_EQ(ScaleToFitCheckWindow(), 0);
}

TEST(ShellStubsTest, NoPrinterAndNoImageConversion) {
    EXPECT_EQ(ZBSetDefaultPrinter(), mgNotSupported);
    EXPECT_EQ(ZBImageToGIF(), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
