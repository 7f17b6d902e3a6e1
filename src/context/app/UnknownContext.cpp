#include "context/app/UnknownContext.h"

ZBContext* gMyComputerZBContext = nullptr;
ZBContext** gUnknownZBContext = &gMyComputerZBContext;
