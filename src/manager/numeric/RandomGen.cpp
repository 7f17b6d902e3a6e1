/*
 * Produces 32-bit pseudo-random numbers by adding words of a 33-word state under two cursors that
 * step down through it together.
 */
#include "manager/numeric/RandomGen.h"

#include <algorithm>

uint32_t const CRandom::sm_State[kStateWords] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98,
    0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786,
    0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8,
    0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85,
};

// Starts from the fixed table with no warm-up, so default-built generators all yield the same
// sequence.
CRandom::CRandom() : m_front(m_state + kFrontStart), m_rear(m_state + kRearStart) {
    std::copy(sm_State, sm_State + kStateWords, m_state);
}

CRandom::CRandom(unsigned int seed) : m_front(m_state + kFrontStart), m_rear(m_state + kRearStart), m_seed(seed) {
    m_state[0] = seed;
    for (int i = 1; i < kStateWords; ++i)
        m_state[i] = m_state[i - 1] * kSeedMultiplier + kSeedAddend;
    // Discards the first outputs, so that the simple recurrence which filled the state is mixed
    // before a caller sees a number.
    for (int i = 0; i < kWarmUpSteps; ++i)
        Next();
}

// The cursors point into the object's own array, so they are rebuilt from indexes; copied pointers
// would go on stepping the other generator's state.
CRandom::CRandom(CRandom const& other)
    : m_front(m_state + other.FrontIndex()), m_rear(m_state + other.RearIndex()), m_seed(other.m_seed) {
    std::copy(other.m_state, other.m_state + kStateWords, m_state);
}

CRandom& CRandom::operator=(CRandom const& other) {
    std::copy(other.m_state, other.m_state + kStateWords, m_state);
    m_front = m_state + other.FrontIndex();
    m_rear = m_state + other.RearIndex();
    m_seed = other.m_seed;
    return *this;
}

// The cursors must start on different words. Both move down by one modulo 33, which keeps their
// distance, so when one wraps the other is not at w[0] and can simply be decremented.
uint32_t CRandom::Next() {
    uint32_t sum = *m_rear += *m_front;
    // Pointer arithmetic stays inside the array: a cursor at w[0] wraps to w[32].
    if (m_rear == m_state) {
        m_rear = m_state + kStateWords - 1;
        --m_front;
    } else if (m_front == m_state) {
        m_front = m_state + kStateWords - 1;
        --m_rear;
    } else {
        --m_front;
        --m_rear;
    }
    return sum;
}
