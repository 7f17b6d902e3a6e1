/*
 * Holds the single service table, built on the first call.
 */
#include "objmgr/ObjMgrServices.h"

ObjMgrServices& GetObjMgrServices() {
    static ObjMgrServices s_services;
    return s_services;
}
