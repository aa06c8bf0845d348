/*
 * Writes and removes the freedesktop.org files for the menu entry, the desktop launcher and the
 * ".vx" MIME package under the XDG data and desktop folders. Each Has/Is query only tests whether
 * its file exists. The menu entry and the launcher share one .desktop text built from the
 * executable path. After MIME changes, update-mime-database and xdg-mime are run when they are
 * installed.
 */
#include "host/desktop_integration.h"

#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "framework/errors.h"
#include "framework/folders.h"
#include "framework/languages.h"

namespace {
std::string DataHome() {
  // An unset or empty XDG_DATA_HOME falls back to $HOME/.local/share/, and without HOME to
  // .local/share/ under the working folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return IncludeTrailingSeparator(xdg);
  const char* home = std::getenv("HOME");
  return IncludeTrailingSeparator(home ? home : ".") + ".local/share/";
}

std::string DesktopFolder() {
  if (const char* xdg = std::getenv("XDG_DESKTOP_DIR"); xdg && *xdg) return IncludeTrailingSeparator(xdg);
  // Without XDG_DESKTOP_DIR, Qt's writable desktop location is used.
  QString location = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  return IncludeTrailingSeparator(location.toStdString());
}

// Throws EEmulatorError naming the file and the reason when it cannot be written.
void WriteText(const std::string& path, const std::string& text) {
  std::error_code error;
  // Creates the parent folders first; if that fails, the write is skipped and the folder error's
  // own reason is reported.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (!error) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    // Closing flushes the stream, so a failed open or flush shows up in fail() and is reported as
    // a generic I/O error.
    if (out.fail()) error = std::make_error_code(std::errc::io_error);
  }
  if (error) throw EEmulatorError(Translate("SDesktopFileNotWritten") + " " + path + ": " + error.message());
}

void Remove(const std::string& path) {
  std::error_code ignored;
  // A failed removal and a file that does not exist are ignored alike.
  std::filesystem::remove(path, ignored);
}

// Runs a desktop tool when it is installed; its absence only loses the cache update.
void RunTool(const QString& program, const QStringList& arguments) {
  if (QStandardPaths::findExecutable(program).isEmpty()) return;
  // Runs the tool synchronously and ignores its exit code.
  QProcess::execute(program, arguments);
}
}  // namespace

TDesktopIntegration::TDesktopIntegration(std::string program) : Program(std::move(program)) {}

std::string TDesktopIntegration::MenuEntryFile() const { return DataHome() + "applications/varnix.desktop"; }
std::string TDesktopIntegration::ShortcutFile() const { return DesktopFolder() + "varnix.desktop"; }
std::string TDesktopIntegration::MimePackageFile() const { return DataHome() + "mime/packages/varnix-vx.xml"; }

std::string TDesktopIntegration::EntryText() const {
  // Quotes the executable path so spaces in it survive; %f lets the desktop pass one file to open.
  return "[Desktop Entry]\nType=Application\nName=Varnix\nComment=Emulator of 1980s home computers\n"
         "Exec=\"" + Program + "\" %f\nIcon=varnix\nTerminal=false\nCategories=Game;Emulator;\nMimeType=" +
         MimeType + ";\n";
}

bool TDesktopIntegration::IsAssociated() const { return FileExists(MimePackageFile()); }

void TDesktopIntegration::SetAssociation(bool on) const {
  if (on) {
    WriteText(MimePackageFile(),
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"") + MimeType + "\">\n"
              "    <comment>Varnix machine state</comment>\n"
              "    <glob pattern=\"*.vx\"/>\n"
              "  </mime-type>\n</mime-info>\n");
    // xdg-mime is pointed at varnix.desktop, so the menu entry is created first when it is
    // missing.
    if (!HasProgramGroup()) WriteText(MenuEntryFile(), EntryText());
    RunTool("update-mime-database", {QString::fromStdString(DataHome() + "mime")});
    RunTool("xdg-mime", {"default", "varnix.desktop", MimeType});
  } else if (IsAssociated()) {
    Remove(MimePackageFile());
    RunTool("update-mime-database", {QString::fromStdString(DataHome() + "mime")});
  }
}

bool TDesktopIntegration::HasDesktopShortcut() const { return FileExists(ShortcutFile()); }

void TDesktopIntegration::SetDesktopShortcut(bool on) const {
  // An existing launcher is left untouched. A new one gets owner execute permission, and failing
  // to set it raises the same error as a failed write.
  if (on && !HasDesktopShortcut()) {
    WriteText(ShortcutFile(), EntryText());
    std::error_code error;
    std::filesystem::permissions(ShortcutFile(), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add, error);
    if (error)
      throw EEmulatorError(Translate("SDesktopFileNotWritten") + " " + ShortcutFile() + ": " + error.message());
  } else if (!on) {
    Remove(ShortcutFile());
  }
}

bool TDesktopIntegration::HasProgramGroup() const { return FileExists(MenuEntryFile()); }

void TDesktopIntegration::SetProgramGroup(bool on) const {
  if (on && !HasProgramGroup())
    WriteText(MenuEntryFile(), EntryText());
  else if (!on)
    Remove(MenuEntryFile());
}
