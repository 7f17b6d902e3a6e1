// Property and method dispatch on the local application: the remote-access
// switches of the context and the descriptor checks, a parameter vector run
// with the caller's error policy, the error text with the name line, and the
// cookie-level entry points the C interface, the TCP server and the
// call-by-reference nodes use. User-interface thread.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class Connection;
class AppRefCore;
class MethAsyncRef;
class PropAsyncRefBase;
class PropMethOptions;
class ThisApp;
struct DSHeader;
struct VIRef;
struct VIRefMethPB;
struct ZBObjParamRec;

inline constexpr int32_t kAppClassId = 1;
inline constexpr int32_t kVIClassId = 2;
inline constexpr int32_t kVIType11ClassId = 101;

enum : MgErr {
    kDispVIStateErr = 1000,
    kDispNoPanelErr = 1013,
    kDispBadAppRefErr = 1025,
    kDispBadVIRefErr = 1026,
    kDispNotReservedErr = 1027,
    kDispBadPropSelectorErr = 1028,
    kDispRemoteRefusedErr = 1032,
    kDispVITypeErr = 1035,
    kDispVIFlagBusyErr = 1044
};

// The handlers the dispatch calls; the real ones unless a test puts its own.
struct VIServerHandlers {
    MgErr (*appGet)(AppRefCore* app, uint32_t selector, void* data, unsigned char* errText);
    MgErr (*appSet)(AppRefCore* app, uint32_t selector, void* data, unsigned char* errText);
    MgErr (*appMethod)(AppRefCore* app, int32_t selector, int32_t n, ZBObjParamRec* params,
                       PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                       Connection const* conn);
    MgErr (*viGet)(VIRef* ref, uint32_t selector, void* data, unsigned char* errText);
    MgErr (*viSet)(VIRef* ref, uint32_t selector, void* data, unsigned char* errText, DSHeader* callerDS);
    MgErr (*viMethod)(VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                      unsigned char* errText, MethAsyncRef** async, VIRefMethPB* pb);
};
VIServerHandlers& GetVIServerHandlers();
VIServerHandlers const& DefaultVIServerHandlers();

// The operations behind the serialization guard. Results: 0 for a vector
// (its errors are in the outputs), the method's result for a method.
MgErr VIAttrVectorInternal(ThisApp* app, VIRef* ref, uint32_t n, ZBObjParamRec* params,
                           PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex,
                           unsigned char* errText, PropAsyncRefBase** async, DSHeader* callerDS);
MgErr AppAttrVectorInternal(ThisApp* app, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                            int32_t* errCode, uint32_t* errIndex, unsigned char* errText, PropAsyncRefBase** async);
MgErr VIDoMethodInternal(ThisApp* app, VIRef* ref, int32_t selector, int32_t n, ZBObjParamRec* params,
                         PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                         VIRefMethPB* pb);
MgErr AppDoMethodInternal(ThisApp* app, int32_t selector, int32_t n, ZBObjParamRec* params,
                          PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                          void const* conn);

// Resets each get with data and a type, from index from to n - 1, to its
// type's default.
void FreeParamData(ZBObjParamRec* params, int32_t from, int32_t n);
// Puts the name line of the property (isMethod false) or method in front
// of the error text: "%p\n\n%p" when the text holds something. The line is
// string 1 (property) or 2 (method) of list 33002 formatted with the name;
// without the string nothing changes.
void AddErrNameLine(unsigned char* errText, bool isMethod, unsigned char const* name);
// The same with the line's format given.
void PrependNameLine(unsigned char* errText, unsigned char const* format, unsigned char const* name);

// The cookie-level entry points. Each empties the error text and clears the
// outputs first; a result other than 0 and 55 frees the vector's outputs.
MgErr VIRefAttrVector(VIReference_t ref, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                      int32_t* errCode, uint32_t* errIndex, unsigned char* errText, PropAsyncRefBase** async,
                      DSHeader* callerDS);
MgErr AppRefAttrVector(ZBAppReference_t app, uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                       int32_t* errCode, uint32_t* errIndex, unsigned char* errText, PropAsyncRefBase** async);
MgErr VIRefDoMethod(VIReference_t ref, int32_t selector, int32_t n, ZBObjParamRec* params,
                    PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async, VIRefMethPB* pb);
MgErr AppRefDoMethod(ZBAppReference_t app, int32_t selector, int32_t n, ZBObjParamRec* params,
                     PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                     void const* conn);
// One property get (isGet) or set through the vector; a failed get's datum
// is reset to its default. The vector's error code, else the entry's.
MgErr VIRefOneAttr(VIReference_t ref, uint32_t selector, void* data, bool isGet, PropMethOptions const& options,
                   unsigned char* errText);
MgErr AppRefOneAttr(ZBAppReference_t app, uint32_t selector, void* data, bool isGet,
                    PropMethOptions const& options, unsigned char* errText);

// The descriptor flags of a parameter record for the request handlers:
// those of the property's descriptor, whatever the record's extra word
// says; all ones without one.
uint64_t ParamDescriptorFlags(int32_t classId, ZBObjParamRec const& param);
// The method's name in the server log's lines: none are known here.
char const* MethodNameText(int32_t selector);

// Enters the dispatch into ThisApp.
void InstallVIServerDispatch();
