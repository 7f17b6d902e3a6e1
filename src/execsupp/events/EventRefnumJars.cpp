#include "execsupp/events/EventRefnumJars.h"

#include "execsupp/events/UserEvents.h"

MagicCookieJar gUserEventRefJar = nullptr;
MagicCookieJar gDynamicEventRegJar = nullptr;

MgErr InitEventRefnumJars() {
    if (!gDynamicEventRegJar)
        gDynamicEventRegJar = MCNewRefJar();
    if (!gUserEventRefJar)
        gUserEventRefJar = MCNewRefJar();
    return gDynamicEventRegJar && gUserEventRefJar ? mgNoErr : MgErr{mFullErr};
}

void DisposeEventRefnumJars() {
    DisposeLiveUserEvents();
    MCDisposeJar(gUserEventRefJar);
    gUserEventRefJar = nullptr;
    MCDisposeJar(gDynamicEventRegJar);
    gDynamicEventRegJar = nullptr;
}
