// The alert of a web server that could not start: the texts of string list
// 309, the port-in-use addition, nothing for success.
#include "editor/base/WebServerStartAlert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/dirchain/ShellServices.h"
#include "editor/ShellTestSupport.h"
#include "editor/base/MainEventServices.h"
#include "manager/resfile/ResourceManager.h"
#include "support/RsrcTestSupport.h"

namespace ZB_FILE_LOCAL {

// Shows what FailedToStartWebServerDialog puts in its alert for a given error. OpenTexts builds a
// resource file in memory holding the string list, the appResFile hook hands that file to the
// code, and the oneButtonAlert hook collects the text in gAlerts. Both hooks are plain functions
// without captures, so file and alerts are globals that every test must leave reset.
RsrcFile_t* gFile = nullptr;
std::vector<std::string> gAlerts;

class WebServerStartAlertTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_EQ(InitResourceManager(), mgNoErr);
        gAlerts.clear();
        m_shell = GetShellServices();
        m_events = GetMainEventServices();
        // The alert text is a Pascal string: its first byte is the length, the characters follow.
        GetMainEventServices().oneButtonAlert = [](unsigned char const* text) {
            gAlerts.emplace_back(reinterpret_cast<char const*>(text + 1), text[0]);
        };
        GetShellServices().appResFile = [] { return gFile; };
    }
    void TearDown() override {
        if (gFile)
            RCloseFile(gFile);
        gFile = nullptr;
        GetShellServices() = m_shell;
        GetMainEventServices() = m_events;
        ShellFixture::TearDown();
    }
    static void OpenTexts(std::vector<std::string> const& items) {
        ImageSpec spec;
        spec.res = {StringListRes(kWebServerAlertList, items)};
        ASSERT_EQ(ROpenFileRefnum(nullptr, 1, &gFile, nullptr, nullptr, HandleOf(spec.Build().bytes)), mgNoErr);
    }

private:
    ShellServices m_shell;
    MainEventServices m_events;
};

TEST_F(WebServerStartAlertTest, Texts) {
    OpenTexts({"The web server did not start.", "Its port is in use."});
    FailedToStartWebServerDialog(mgNoErr);
    EXPECT_TRUE(gAlerts.empty());
    // An error other than 60 brings the first text alone; 60 adds the second after a space.
    FailedToStartWebServerDialog(mFullErr);
    FailedToStartWebServerDialog(60);
    EXPECT_EQ(gAlerts, (std::vector<std::string>{"The web server did not start.\n",
                                                 "The web server did not start. Its port is in use.\n"}));
}

TEST_F(WebServerStartAlertTest, LongTextsAreCutAndMissingOnesAreEmpty) {
    OpenTexts({std::string(200, 'a'), std::string(200, 'b')});
    FailedToStartWebServerDialog(60);
    ASSERT_EQ(gAlerts.size(), 1u);
    // A Pascal string holds at most 255 characters: 200 of the first text, 1 space and 54 of the
    // second, which leaves no room for the newline.
    EXPECT_EQ(gAlerts[0], std::string(200, 'a') + " " + std::string(54, 'b'));
    RCloseFile(gFile);
    gFile = nullptr;
    // With gFile null the text is empty and only the newline remains.
    FailedToStartWebServerDialog(1);
    EXPECT_EQ(gAlerts.back(), "\n");
}

}  // namespace ZB_FILE_LOCAL
