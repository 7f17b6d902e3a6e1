// The contexts used where no particular one is known.
#pragma once

class ZBContext;

// The context of the local machine; null until the contexts are made.
extern ZBContext* gMyComputerZBContext;
// Designates the context to use where none is known: from the start that of
// the local machine.
extern ZBContext** gUnknownZBContext;
