// The drawing, window, text, dialog, panel-item, image, PNG and JPEG,
// cursor, zip, scroll-bar, help and other entry points that code written
// for a desktop engine links against. On this headless target each ignores
// its arguments and gives its fixed answer; none keeps state or takes a
// lock. The dialog loops run the event loop; the alerts go to a connected
// development host or to the console.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/numeric/Geometry.h"
#include "manager/report/MgErr.h"

// The answer of a stub: no effect (void), 0 (also a null pointer, handle,
// region or false), 1, 53, or a rectangle of zero coordinates.
enum class HeadlessAnswer : int32_t { Void, Zero, One, NotSupported, ZeroRect };

struct HeadlessStub {
    char const* name;
    HeadlessAnswer answer;
    void (*entry)();  // the stub, to be called as its answer's kind
};

extern const HeadlessStub gHeadlessStubs[];
extern const size_t gHeadlessStubCount;

extern "C" {

// The stubs that are also generated-code slots.
void ProgRetrieveRun(void);
void ControlHelpWindow(void);
void GetHelpWindowStatus(void);
int32_t ControlOnlineHelp(void);
void SceneGraphProcessUpdateQueue(void);

MgErr DlgBoxLoop(void);
MgErr DlgBoxStep(void);
// The host's answer, or 0 (or 64) when no host is attached.
int32_t OneButtonAlert(unsigned char const* msg, unsigned char const* button);
int32_t TwoButtonAlert(unsigned char const* msg, unsigned char const* button1, unsigned char const* button2);
// Prints "Error Message =" and the Pascal-string message to the console, 0;
// with flag 0 the debugger hook first, whose result is returned.
int32_t WAlert(unsigned char const* msg, int32_t flag);

}  // extern "C"

// The internal points where a desktop engine would show or load something.
MgErr LoadVIFrontPanel(void* vi);
void GetErrorCodeText(MgErr err, unsigned char* text);
MgErr FileDialogPrompt(void* a, void* b, void* c);
MgErr FileDialogPromptEx(void* a, void* b, void* c, void* d);
MgErr LocatorPromptHook();
MgErr CheckFileNameHook(void* buffer, void* path);
void PanelUpdateHook(void* p);
MgErr PrintVIToPrinterHook();
int32_t IsPanelImageUnavailable(void* vi);
MgErr GetPanelImageHook();
MgErr GetDiagramImageHook();
void SetLaunchWindowMessage(void* window, unsigned char const* message);
