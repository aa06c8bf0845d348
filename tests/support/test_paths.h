#pragma once
// Where tests find firmware and test programs: $VARNIX_ROM_PATH and
// $VARNIX_TESTDATA, else the shared folder beside the checkout. A missing
// file fails the test; it is never skipped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/stream.h"

inline std::string SharedFolder(const char* env, const char* fallback) {
  if (const char* value = std::getenv(env); value && *value) return value;
  return std::string(VARNIX_SOURCE_DIR) + "/../shared/" + fallback;
}

inline std::string RomFolder() { return SharedFolder("VARNIX_ROM_PATH", "roms"); }
inline std::string TestDataFolder() { return SharedFolder("VARNIX_TESTDATA", "testdata"); }

// Full path of a test-data file, e.g. TestDataFile("cpu/z80/zexdoc.com").
inline std::string TestDataFile(const std::string& relative) {
  std::string path = TestDataFolder() + "/" + relative;
  EXPECT_TRUE(std::filesystem::exists(path)) << "missing test data: " << path;
  return path;
}

inline std::vector<uint8_t> ReadTestData(const std::string& relative) {
  std::string path = TestDataFile(relative);
  if (!std::filesystem::exists(path)) return {};
  return ReadWholeFile(path);
}

// A folder of this test process alone (ctest runs tests in parallel
// processes), with a trailing "/"; the caller removes it.
inline std::string UniqueTempDir(const std::string& tag) {
  std::string dir = testing::TempDir() + "varnix_" + tag + "_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string VarnixRunPath() { return std::string(VARNIX_BUILD_DIR) + "/varnix-run"; }
