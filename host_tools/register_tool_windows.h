#pragma once
// Adds the tool windows' classes to the tool-window registry, in menu order:
// the windows every machine may have first, then each machine family's own.
// The main program calls it once at start, and points ToolHost() at its
// frame driver and settings.
void RegisterToolWindows();

// A machine family's windows, added from a static object in the family's
// folder of host_tools; families follow one another by rank.
//   static TFamilyToolWindows SpectrumWindows(100, [] { RegisterToolWindowClass(...); });
class TFamilyToolWindows {
 public:
  TFamilyToolWindows(int rank, void (*registration)());
};
