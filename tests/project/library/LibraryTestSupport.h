// Fixture for library tests: the memory zone, the descriptor families and
// the data operations behind variants.
#pragma once

#include "data/support/DataServicesScope.h"
#include "support/ZoneTest.h"

class LibraryTest : public ZoneTest {
protected:
    DataServicesScope m_services;
};
