// What the execution layer gives the layers below at start-up: the context
// of the VI running on a thread for the data copies, the type map of a data
// space for the data operations, and the cleanup table for the object
// managers' sessions.
#pragma once

void InstallExecLayerServices();
