#include "context/app/UnknownContext.h"

ZBContext** gUnknownZBContext = &gMyComputerZBContext;
