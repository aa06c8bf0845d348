#pragma once
// The program's random source (machines that power up with random memory
// use it); a fixed seed makes runs reproducible.
#include <cstdint>

void SetRandomSeed(uint64_t seed);
uint32_t RandomNumber();  // uniform over 32 bits
