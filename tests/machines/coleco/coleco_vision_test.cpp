#include <gtest/gtest.h>

#include <filesystem>

#include "chips/memory/memory.h"
#include "framework/stream.h"
#include "tests/machines/coleco/coleco_cartridge.h"
#include "tests/machines/coleco/coleco_test_support.h"

TEST(ColecoVision, BiosAsksForACartridge) {
  TColecoBench bench;
  ASSERT_NE(bench.Machine, nullptr);
  ASSERT_TRUE(bench.RunUntil("1982 COLECO", 600)) << bench.Screen();
  std::cout << bench.Screen();
}

TEST(ColecoVision, CartridgeTitleThenKeypad) {
  TColecoBench bench;
  ASSERT_NE(bench.Machine, nullptr);
  const std::string dir = UniqueTempDir("coleco");
  auto cart = coleco_cartridge::Build();
  WriteWholeFile(dir + "keypad.col", cart.data(), cart.size());
  ASSERT_TRUE(bench.Open(dir + "keypad.col"));
  for (int i = 0; i < 40; ++i) {
    bench.Run(25);
    std::cout << "frame " << (i + 1) * 25 << "\n" << bench.Screen();
  }
  std::filesystem::remove_all(dir);
}
