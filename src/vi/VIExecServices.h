// Gives the execution system what it reads of VI objects.
#pragma once

void InstallVIExecServices();
