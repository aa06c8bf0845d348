#pragma once
// The recording output: nothing is played and Submit never blocks, so the
// machine runs as fast as the host allows; while a file is open every
// submitted frame goes into it in the output's format.
#include <cstdint>
#include <memory>
#include <string>

#include "output/emulator_sounder.h"
#include "output/wave_file_writer.h"

class TWaveSounder : public TEmulatorSounder {
 public:
  using TEmulatorSounder::TEmulatorSounder;
  ~TWaveSounder() override;

  static constexpr int32_t MinFrequency = 11025, MaxFrequency = 1000000;

  void Apply() override;
  // Records the mixed frame when a file is open; plays nothing (false).
  bool Submit() override;
  bool IsStereo() const override { return Channels == 2; }
  void Stop() override {}
  std::string GetName() const override { return "Wave Recorder"; }
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;

  int32_t Frequency() const { return Rate; }
  int32_t BitsCount() const { return Bits; }
  int32_t ChannelsCount() const { return Channels; }
  // Clamped like the settings; each re-applies when changed.
  void SetFrequency(int32_t hz);
  void SetBitsCount(int32_t bits);
  void SetChannelsCount(int32_t channels);

  void StartRecording(const std::string& path);
  // Completes the file (it replaces any older file of that name).
  void StopRecording();
  bool Recording() const { return Writer != nullptr; }

 private:
  int32_t Rate = 11025, Bits = 8, Channels = 1;
  std::unique_ptr<TWaveFileWriter> Writer;
};
