#pragma once
// The host's Caps Lock state: 1 on, 0 off, -1 when the platform cannot tell
// (the caller then follows the Caps Lock key presses it has seen).
int HostCapsLockState();
