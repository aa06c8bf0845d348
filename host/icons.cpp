#include "host/icons.h"

#include <map>

namespace {
// Freedesktop.org icon names of the main window's commands.
const std::map<std::string, const char*> CommandIcons = {
    {"SProgramBrowserItem", "folder-open"},
    {"SLoadStateItem", "document-open"},
    {"SSaveStateItem", "document-save"},
    {"SSaveAsItem", "document-save-as"},
    {"SMachinesItem", "computer"},
    {"SSettingsItem", "preferences-system"},
    {"SExitItem", "application-exit"},
    {"SStartItem", "media-playback-start"},
    {"SStartButton", "media-playback-start"},
    {"SPauseButton", "media-playback-pause"},
    {"SRestartItem", "view-refresh"},
    {"SResetButton", "view-refresh"},
    {"SAccelerationMachine", "media-seek-forward"},
    {"SFullScreenItem", "view-fullscreen"},
    {"SFullscreenButton", "view-fullscreen"},
    {"SControlPanelItem", "input-keyboard"},
    {"SHotKeysItem", "input-keyboard"},
    {"SInformationItem", "dialog-information"},
    {"STipsItem", "help-hint"},
    {"SItemWebSite", "internet-web-browser"},
    {"SItemSendMail", "mail-send"},
    {"SAboutItem", "help-about"},
};

// Without a desktop session Qt knows no theme; the freedesktop.org default
// theme's icons are then taken from Adwaita where it is installed.
void ChooseFallbackTheme() {
  static bool done = false;
  if (done) return;
  done = true;
  if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == "hicolor")
    QIcon::setFallbackThemeName("Adwaita");
}
}  // namespace

QIcon ApplicationIcon() {
  QIcon built_in;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    built_in.addFile(QString(":/icons/hicolor/%1x%1/apps/varnix.png").arg(size), QSize(size, size));
  return QIcon::fromTheme("varnix", built_in);
}

QIcon CommandIcon(const std::string& command) {
  ChooseFallbackTheme();
  auto found = CommandIcons.find(command);
  return found == CommandIcons.end() ? QIcon() : QIcon::fromTheme(found->second);
}
