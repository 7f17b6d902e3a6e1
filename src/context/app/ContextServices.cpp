#include "context/app/ContextServices.h"

ContextServices& GetContextServices() {
    static ContextServices services;
    return services;
}
