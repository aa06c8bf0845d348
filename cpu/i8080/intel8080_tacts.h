#pragma once
// Tact tables of the 8080: the base tacts of each opcode and the tacts added
// when a conditional call or return is taken. Machines whose bus stretches
// the cycles install their own.
#include <cstdint>

struct TIntel8080Tacts {
  int32_t Base[256];
  int32_t Extra[256];
};

// The general table used by most machines.
extern const TIntel8080Tacts Intel8080DefaultTacts;
