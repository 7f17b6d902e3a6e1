/* The test FIFO library's counters, as TestFifoCount numbers them. */
#ifndef ZB_TESTS_TESTFIFOCONTROLS_H
#define ZB_TESTS_TESTFIFOCONTROLS_H

enum {
    kCountCreates,
    kCountDestroys,
    kCountInstances,
    kCountInstanceDestroys,
    kCountHints,
    kCountReads,
    kCountWrites,
    kCountResets,
    kCountUnreserves,
    kCountKinds
};

#endif
