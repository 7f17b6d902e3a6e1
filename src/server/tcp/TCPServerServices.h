// What the VI server over TCP installs at start-up into the layers below:
// its start and shutdown steps, the service-locator client's registry and
// its publishing of context service names, the server's status for the
// application properties, its connection count and the step that lets
// greetings in once the start-up has finished.
#pragma once

void InstallTCPServerServices();
