#include "server/vis/headless/HeadlessStubs.h"

#include <string>

#include "manager/app/WindowManager.h"
#include "manager/diag/DbgSupport.h"
#include "manager/diag/ReportHandler.h"
#include "server/vis/refs/VIServerHooks.h"

namespace {


}  // namespace

// One stub per row, its body given by its answer.
#define ZB_STUB_BODY_Void(name) \
    void name(void) {}
#define ZB_STUB_BODY_Zero(name) \
    intptr_t name(void) { return 0; }
#define ZB_STUB_BODY_One(name) \
    int32_t name(void) { return 1; }
#define ZB_STUB_BODY_NotSupported(name) \
    int32_t name(void) { return mgNotSupported; }
#define ZB_STUB_BODY_ZeroRect(name) \
    Rect name(void) { return Rect{0, 0, 0, 0}; }

extern "C" {

#define ZB_HEADLESS_STUB(name, answer) ZB_STUB_BODY_##answer(name)
#include "server/vis/headless/HeadlessStubs.inc"
#undef ZB_HEADLESS_STUB

MgErr DlgBoxLoop(void) {
    WMainLoop(1, 1);
    return mgNoErr;
}

MgErr DlgBoxStep(void) {
    WMainLoop(0, 1);
    return mgNoErr;
}

int32_t OneButtonAlert(unsigned char const* msg, unsigned char const* button) {
    return ForwardAlertToHost(1, msg, button, nullptr);
}

int32_t TwoButtonAlert(unsigned char const* msg, unsigned char const* button1, unsigned char const* button2) {
    return ForwardAlertToHost(2, msg, button1, button2);
}

int32_t WAlert(unsigned char const* msg, int32_t flag) {
    const std::string text = msg ? std::string(reinterpret_cast<char const*>(msg + 1), msg[0]) : std::string();
    if (flag == 0) {
        const int32_t stopped = StopHere(text.c_str());
        DbgAlert(text.c_str());
        return stopped;
    }
    DbgAlert(text.c_str());
    return 0;
}

}  // extern "C"

const HeadlessStub gHeadlessStubs[] = {
#define ZB_HEADLESS_STUB(name, answer) {#name, HeadlessAnswer::answer, reinterpret_cast<void (*)()>(&name)},
#include "server/vis/headless/HeadlessStubs.inc"
#undef ZB_HEADLESS_STUB
};

const size_t gHeadlessStubCount = sizeof gHeadlessStubs / sizeof gHeadlessStubs[0];

MgErr LoadVIFrontPanel(void*) {
    return mgNotSupported;
}

void GetErrorCodeText(MgErr, unsigned char* text) {
    if (text)
        text[0] = 0;
}

MgErr FileDialogPrompt(void*, void*, void*) {
    return cancelErr;
}

MgErr FileDialogPromptEx(void*, void*, void*, void*) {
    return cancelErr;
}

MgErr LocatorPromptHook() {
    return mgNoErr;
}

MgErr CheckFileNameHook(void*, void*) {
    return mgNoErr;
}

void PanelUpdateHook(void*) {}

MgErr PrintVIToPrinterHook() {
    return mgNotSupported;
}

int32_t IsPanelImageUnavailable(void*) {
    return 1;
}

MgErr GetPanelImageHook() {
    return mgNotSupported;
}

MgErr GetDiagramImageHook() {
    return mgNotSupported;
}

void SetLaunchWindowMessage(void*, unsigned char const*) {}
