#include "objmgr/core/ObjMgrServices.h"

ObjMgrServices& GetObjMgrServices() {
    static ObjMgrServices s_services;
    return s_services;
}
