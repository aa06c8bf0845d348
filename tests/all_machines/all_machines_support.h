/*
 * Shared support for tests run over every machine. TQuietHost collects message texts instead of
 * showing them and declines every confirmation. SaveDocument and LoadDocument pass a document
 * through a memory stream in text or binary form. The AllMachines fixture points the folders at
 * the build's data and ROM folder before making the emulator, and clears them after destroying it.
 */
#pragma once
// What the all-machines tests share: a host that keeps its messages, an
// emulator over the built descriptions with the real firmware, and saving
// and loading documents in memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "emulator/emulator_host.h"
#include "framework/folders.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "tests/support/test_paths.h"

class TQuietHost : public TEmulatorHost {
 public:
  void ShowMessage(const std::string&, const std::string& text) override { Messages.push_back(text); }
  // Every confirmation is answered false without prompting.
  bool Confirm(const std::string&, const std::string&, bool&) override { return false; }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}
  std::vector<std::string> Messages;
};

enum class TFormat { Text, Binary };

// Returns the saved bytes for LoadDocument or for editing.
inline std::vector<uint8_t> SaveDocument(TEmulatorDocument& document, TFormat format) {
  TMemoryStream stream;
  if (format == TFormat::Text) {
    TQrTextWriter writer(&stream);
    document.SaveTo(writer);
  } else {
    TQrBinaryWriter writer(&stream);
    document.SaveTo(writer);
  }
  return stream.Bytes();
}

inline void LoadDocument(TEmulatorDocument& document, const std::vector<uint8_t>& bytes, TFormat format) {
  TMemoryStream stream(bytes);
  if (format == TFormat::Text) {
    TQrGroupTextReader reader(&stream);
    document.LoadFrom(reader);
  } else {
    TQrGroupBinaryReader reader(&stream);
    document.LoadFrom(reader);
  }
}

class AllMachines : public testing::Test {
 protected:
  // The data root and ROM path are set before the emulator is made.
  void SetUp() override {
    Folders().SetDataRoot(std::string(VARNIX_BUILD_DIR) + "/data");
    Folders().SetRomPath(RomFolder());
    Emulator = std::make_unique<TEmulator>(Host, nullptr);
    Emulator->SuppressMessages = true;
  }
  void TearDown() override {
    // The emulator is destroyed before the folders are cleared, the reverse of SetUp.
    Emulator.reset();
    Folders().SetRomPath("");
    Folders().SetDataRoot("");
  }

  TQuietHost Host;
  std::unique_ptr<TEmulator> Emulator;
};
