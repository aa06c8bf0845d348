#pragma once
// A small machine owning the storage devices, for the floppy and tape tests.
#include <filesystem>
#include <string>

#include "chips/floppy/floppy_drive.h"
#include "chips/floppy/kr1818vg93.h"
#include "chips/tape/tape.h"
#include "framework/machine.h"

class TStorageTestMachine : public TMachine {
 public:
  TStorageTestMachine() {
    SetFrequency(3494400);
    Fdc = CreateDevice<TKR1818VG93>("FDC");
    Drive = CreateDevice<TFloppyDrive>("FloppyDrive");
    Tape = CreateDevice<TTape>("Tape");
    Tape->SampleRate = 44100;
  }
  const char* ClassName() const override { return "TStorageTestMachine"; }
  TKR1818VG93* Fdc;
  TFloppyDrive* Drive;
  TTape* Tape;
};

// A fresh folder under the system's temporary folder, removed with its files.
class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnix-storage-XXXXXX").string();
    Path = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TTempFolder() {
    std::error_code error;
    std::filesystem::remove_all(Path, error);
  }
  std::string File(const std::string& name) const { return Path + "/" + name; }
  std::string Path;
};
