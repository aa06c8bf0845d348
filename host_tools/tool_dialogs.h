#pragma once
// The questions a tool window asks the user through the host's standard
// dialogs. Windows ask through this interface so tests can answer for the user.
#include <optional>
#include <string>

#include "output/em_color.h"

class QWidget;

class TToolDialogs {
 public:
  virtual ~TToolDialogs() = default;
  // filter: "description|mask|description|mask…" as in the language files;
  // filter_index is 1-based, the user's choice comes back in it.
  virtual std::optional<std::string> OpenFile(QWidget* parent, const std::string& title, const std::string& filter,
                                              int& filter_index) = 0;
  virtual std::optional<std::string> SaveFile(QWidget* parent, const std::string& title, const std::string& filter,
                                              int& filter_index) = 0;
  // As OpenFile and SaveFile, starting in a folder (empty: where the dialog
  // likes); dialogs that cannot choose their folder ignore it.
  virtual std::optional<std::string> OpenFileIn(QWidget* parent, const std::string& title, const std::string& filter,
                                                int& filter_index, const std::string& folder) {
    return OpenFile(parent, title, filter, filter_index);
  }
  virtual std::optional<std::string> SaveFileIn(QWidget* parent, const std::string& title, const std::string& filter,
                                                int& filter_index, const std::string& folder) {
    return SaveFile(parent, title, filter, filter_index);
  }
  virtual std::optional<std::string> SelectFolder(QWidget* parent, const std::string& title,
                                                  const std::string& start) = 0;
  virtual std::optional<TRgb> ChooseColor(QWidget* parent, TRgb initial) = 0;
};
