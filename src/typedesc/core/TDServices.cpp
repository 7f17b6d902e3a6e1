/*
 * Hands out one process-wide services object, built on the first call.
 */
#include "typedesc/core/TDServices.h"

TDServices& GetTDServices() {
    static TDServices s_services;
    return s_services;
}
