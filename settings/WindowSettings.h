#pragma once

#include "settings/SettingsStore.h"
#include "settings/SettingsUi.h"

// The main window's remembered geometry: its last outer size while not
// maximised, and whether it was maximised; and whether it shows the strip
// of events over time.
struct WindowSettings {
    int SavedWidth = 0;
    int SavedHeight = 0;
    bool Maximized = false;
    bool TimeStrip = true;
};

// Reads MainWidth, MainHeight, MainMax and MainTimeStrip, in this order, into
// `window`, which comes with the window's current outer size, not maximised
// and with the strip. A stored size of 0 or less keeps the current one. A
// value that is not text throws PlatformError; the fields read before it are
// set, the rest keep what they had.
void LoadWindowSettings(WindowSettings& window, const SettingsStore& store = SettingsStore());

// Writes MainWidth, MainHeight, MainMax and MainTimeStrip, in this order. A
// failed write is shown through `ui` and ends the writing; it never stops the
// window closing.
void SaveWindowSettings(const WindowSettings& window, SettingsUi& ui,
                        const SettingsStore& store = SettingsStore());
