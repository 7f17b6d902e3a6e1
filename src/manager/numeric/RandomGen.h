// CRandom: the additive (lagged) pseudo-random generator of the handshake by
// which the engine validates the shared libraries it loads. Both sides of the
// handshake run it from the same state, so its stepping and the constants
// below are fixed: the default state sm_State, the multiplier and addend of
// the seeding fill and the number of warm-up steps.
#pragma once

#include <cstdint>

class CRandom {
public:
    static constexpr int kStateWords = 33;
    static constexpr int kFrontStart = 12;
    static constexpr int kRearStart = 32;
    static constexpr uint32_t kSeedMultiplier = 1664525;
    static constexpr uint32_t kSeedAddend = 1013904223;
    static constexpr int kWarmUpSteps = 330;

    static uint32_t const sm_State[kStateWords];

    // The state of sm_State, cursors at their start, no warm-up; no seed.
    CRandom();
    // The state filled from the seed, then warmed up.
    explicit CRandom(unsigned int seed);
    CRandom(CRandom const& other);
    CRandom& operator=(CRandom const& other);

    // One step: the word under the rear cursor becomes its sum with the word
    // under the front cursor, then both cursors move back one word (wrapping
    // from w[0] to w[32]). The sum is the number drawn.
    uint32_t Next();

    uint32_t Word(int i) const { return m_state[i]; }
    int FrontIndex() const { return static_cast<int>(m_front - m_state); }
    int RearIndex() const { return static_cast<int>(m_rear - m_state); }
    uint32_t Seed() const { return m_seed; }

private:
    uint32_t m_state[kStateWords];
    uint32_t* m_front;
    uint32_t* m_rear;
    uint32_t m_seed = 0;
};
