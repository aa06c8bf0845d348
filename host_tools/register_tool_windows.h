#pragma once
// Adds the tool windows' classes to the tool-window registry, in menu order.
// The main program calls it once at start, and points ToolHost() at its
// frame driver and settings.
void RegisterToolWindows();
