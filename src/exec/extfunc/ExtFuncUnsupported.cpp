/*
 * One helper answers for every entry point here, so none of them reads or writes its other
 * arguments and output handles keep what the caller put there.
 */
#include "exec/extfunc/ExtFuncUnsupported.h"

namespace {

MgErr Unsupported(MgErr* error) {
    // Without an error pointer the return value alone carries the code.
    if (error)
        *error = mgNotSupported;
    return mgNotSupported;
}

}  // namespace

extern "C" {

MgErr ZBCloseLibRefs(MgErr* error) {
    return Unsupported(error);
}

MgErr ZBOpenLibRefs(MgErr* error) {
    return Unsupported(error);
}

MgErr ZBLaunchExample(Path_t**, MgErr* error) {
    return Unsupported(error);
}

MgErr ZBGetSoftwareName(LStrHandle, MgErr* error) {
    return Unsupported(error);
}

MgErr ZBGetExamplesPath(Path_t**, MgErr* error) {
    return Unsupported(error);
}

MgErr ZBGetExampleDescription(Path_t**, LStrHandle, MgErr* error) {
    return Unsupported(error);
}

MgErr ZBGetInstalledDevices(LStrArrayHandle*, MgErr* error) {
    return Unsupported(error);
}

}  // extern "C"
