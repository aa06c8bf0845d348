#pragma once
// The tool windows' dialogs on the Qt standard dialogs.
#include <QStringList>

#include "host_tools/tool_dialogs.h"

class TQtToolDialogs : public TToolDialogs {
 public:
  std::optional<std::string> OpenFile(QWidget* parent, const std::string& title, const std::string& filter,
                                      int& filter_index) override;
  std::optional<std::string> SaveFile(QWidget* parent, const std::string& title, const std::string& filter,
                                      int& filter_index) override;
  std::optional<std::string> OpenFileIn(QWidget* parent, const std::string& title, const std::string& filter,
                                        int& filter_index, const std::string& folder) override;
  std::optional<std::string> SaveFileIn(QWidget* parent, const std::string& title, const std::string& filter,
                                        int& filter_index, const std::string& folder) override;
  std::optional<std::string> SelectFolder(QWidget* parent, const std::string& title,
                                          const std::string& start) override;
  std::optional<TRgb> ChooseColor(QWidget* parent, TRgb initial) override;

  // "Tape image|*.t3|Sound|*.wav;*.WAV" becomes Qt's "Tape image (*.t3)",
  // "Sound (*.wav *.WAV)"; a parenthesised part of the description is
  // dropped, because Qt would read its patterns instead of the mask's.
  static QStringList QtFilters(const std::string& filter);
};
