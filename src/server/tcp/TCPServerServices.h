// What the VI server over TCP installs at start-up into the layers below:
// its connection count for the application server and the step that lets
// greetings in once the start-up has finished.
#pragma once

void InstallTCPServerServices();
