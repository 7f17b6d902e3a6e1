/*
 * Answers each call with a constant and uses no argument: mgNotSupported from most entry points,
 * zero or mgNoErr from the other two.
 */
#include "diagram/nodes/DiagramStubs.h"

extern "C" {

MgErr CfgGetPathList(void) {
    return mgNotSupported;
}

int32_t ImplementerExists(void) {
    return 0;
}

MgErr SetInplaceViewer(ZbVariant*) {
    return mgNoErr;
}

MgErr CINCopyWizardTemplate(void) {
    return mgNotSupported;
}

MgErr CINGetObjType(void) {
    return mgNotSupported;
}

MgErr CINGetWizardData(void) {
    return mgNotSupported;
}

MgErr CINSetWizardData(void) {
    return mgNotSupported;
}

}  // extern "C"
