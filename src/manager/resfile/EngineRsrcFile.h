// The engine's own resource file, which holds its texts: opened by start-up,
// read by any layer. Null until it is set.
#pragma once

struct RsrcFile_t;

RsrcFile_t* GetEngineRsrcFile();
// The file is not owned; the previous one is returned.
RsrcFile_t* SetEngineRsrcFile(RsrcFile_t* file);
