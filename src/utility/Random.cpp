/*
 * Keeps one shared seed. rand advances it in a compare-and-swap loop, so concurrent callers each
 * take a distinct step.
 */
#include "utility/Random.h"

#include <atomic>

namespace Utility {
namespace {
std::atomic<unsigned int> seed{1};
}

void srand(unsigned int value) { seed.store(value, std::memory_order_relaxed); }

int rand()
{
    unsigned int current = seed.load(std::memory_order_relaxed);
    unsigned int next;
    do {
        next = current * 214013u + 2531011u;
    } while (!seed.compare_exchange_weak(current, next, std::memory_order_relaxed));
    // From seed 1: the next seed is 2745024, and 2745024 >> 16 is 41.
    return static_cast<int>((next >> 16) & 0x7FFF);
}

}  // namespace Utility
