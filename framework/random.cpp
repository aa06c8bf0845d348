/*
 * Shares one generator for the program, seeded from std::random_device until SetRandomSeed
 * replaces the seed.
 */
#include "framework/random.h"

#include <random>

static std::mt19937& Generator() {
  static std::mt19937 generator(std::random_device{}());
  return generator;
}

void SetRandomSeed(uint64_t seed) { Generator().seed(static_cast<std::mt19937::result_type>(seed)); }

uint32_t RandomNumber() { return static_cast<uint32_t>(Generator()()); }
