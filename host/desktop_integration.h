#pragma once
// Desktop integration on Linux, following the freedesktop.org conventions:
// the program's menu entry (the "program group"), a launcher on the desktop,
// and the ".vx" document type opened by the program. Each "on" call creates
// what is missing, each "off" call removes what exists. Folders follow
// $XDG_DATA_HOME and $XDG_DESKTOP_DIR, so tests can redirect them. A file
// that cannot be written raises EEmulatorError naming it and the reason.
#include <string>

class TDesktopIntegration {
 public:
  // program: full path of the executable the entries start.
  explicit TDesktopIntegration(std::string program);

  bool IsAssociated() const;
  void SetAssociation(bool on) const;
  bool HasDesktopShortcut() const;
  void SetDesktopShortcut(bool on) const;
  bool HasProgramGroup() const;
  void SetProgramGroup(bool on) const;

  std::string MenuEntryFile() const;     // applications/varnix.desktop
  std::string ShortcutFile() const;      // <desktop>/varnix.desktop
  std::string MimePackageFile() const;   // mime/packages/varnix-vx.xml
  static constexpr const char* MimeType = "application/x-varnix-document";

 private:
  std::string EntryText() const;
  std::string Program;
};
