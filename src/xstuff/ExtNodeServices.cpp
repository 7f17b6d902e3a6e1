/*
 * Fills the gGFactoryHooks slots through which the generic prototypes reach the engine, and
 * separately sets the tracer's tab function; the lambdas capture nothing, so they can be stored as
 * plain function pointers.
 */
#include "xstuff/ExtNodeServices.h"

#include "context/dirchain/ShellServices.h"
#include "gfactory/GFactoryServices.h"
#include "linker/linkclass/VILinkObj.h"
#include "manager/diag/ReportHandler.h"
#include "manager/resfile/ResourceManager.h"
#include "vi/VirtualInstrument.h"
#include "xstuff/GAbilityXNode.h"
#include "xstuff/XTracer.h"

void InstallExtNodeServices() {
    gGFactoryHooks.indString.store([](int32_t id, int32_t index, unsigned char* out) {
        RsrcFile_t* const file = ShellAppResFile();
        // Without a resource file, out is left unwritten and the caller gets fnfErr.
        return file ? RGetIndString(file, out, id, index) : MgErr{fnfErr};
    });
    gGFactoryHooks.conPane.store([](VirtualInstrument const* vi) { return TDR(vi->GetConPaneTD()); });
    gGFactoryHooks.linkObj.store([](VirtualInstrument const* vi) -> LinkObj* { return vi->GetLinkObj(); });
    gGFactoryHooks.zidevAbility.store(&NewXNodeAbility);
}

void InstallExtNodeTracer() {
    DbgSetTabFunc(XTracerTab);
}
