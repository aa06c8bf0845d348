#pragma once
// Failures carry a message text; a silent abort ends an operation whose
// problem has already been reported (or that the user cancelled).
#include <stdexcept>
#include <string>

class EEmulatorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The stream ended in the middle of a record or a length points past its end.
class EReadError : public EEmulatorError {
 public:
  EReadError() : EEmulatorError("Stream read error") {}
};

// A machine's firmware files are not found; the text names them and where
// to put them. The machine is not built (it would only run black).
class EFirmwareMissing : public EEmulatorError {
 public:
  using EEmulatorError::EEmulatorError;
};

class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};
