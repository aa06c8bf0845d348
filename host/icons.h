#pragma once
// Pictures of the program: its own application icon (host/icons, built into
// the program and installed under share/icons/hicolor) and the commands'
// icons from the desktop's icon theme, by their freedesktop.org names.
#include <QIcon>
#include <string>

// The application icon: the installed theme's "varnix", else the built-in pictures.
QIcon ApplicationIcon();
// The theme's icon of a command (a language identifier such as "SLoadStateItem");
// a null icon when the command has none or the theme lacks it (the text shows instead).
QIcon CommandIcon(const std::string& command);
