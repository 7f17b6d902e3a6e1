// The application context of a VI, for the data operations that read data
// on a VI's behalf: the VI layer installs the answer, its link identity's
// context, at start-up; until then no VI has a context here.
#pragma once

class VirtualInstrument;
class ZBContext;

using VIDataContextFn = ZBContext* (*)(VirtualInstrument const* vi);

// Installs the answer (null: none).
void InstallVIDataContextFn(VIDataContextFn fn);

// Null for a null VI or without an installed answer.
ZBContext* VIDataContext(VirtualInstrument const* vi);
