/*
 * Maps command identifiers to freedesktop icon names and looks them up in the current icon theme.
 * The application icon falls back to pictures built into the resources. The first CommandIcon call
 * may switch the theme to Adwaita when no real theme is set. ApplicationIcon does not make that
 * check.
 */
#include "host/icons.h"

#include <QFile>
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

// Without a desktop session Qt knows no theme but the nearly empty
// "hicolor"; the commands then take their pictures from Adwaita where it is
// installed (Debian's adwaita-icon-theme).
void ChooseTheme() {
  // The check runs once per process, so a theme set later is never overridden here.
  static bool done = false;
  if (done) return;
  done = true;
  // Any theme other than hicolor is taken as the desktop's and is left alone.
  if (!QIcon::themeName().isEmpty() && QIcon::themeName() != "hicolor") return;
  for (const QString& folder : QIcon::themeSearchPaths())
    if (QFile::exists(folder + "/Adwaita/index.theme")) {
      QIcon::setThemeName("Adwaita");
      return;
    }
}
}  // namespace

QIcon ApplicationIcon() {
  QIcon built_in;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    built_in.addFile(QString(":/icons/hicolor/%1x%1/apps/varnix.png").arg(size), QSize(size, size));
  return QIcon::fromTheme("varnix", built_in);
}

QIcon CommandIcon(const std::string& command) {
  ChooseTheme();
  auto found = CommandIcons.find(command);
  // Unknown identifiers give a null icon without any theme lookup.
  return found == CommandIcons.end() ? QIcon() : QIcon::fromTheme(found->second);
}
