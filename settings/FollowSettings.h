#pragma once

#include "settings/SettingsStore.h"
#include "settings/SettingsUi.h"

// Whether the main window follows the loaded logs as they grow (MainFollow),
// and how often it asks a server for today's day again (MainFollowInterval).
struct FollowSettings {
    // A server is never asked more often than this.
    static constexpr int MinimumIntervalSeconds = 2;

    bool follow = false;
    int intervalSeconds = 10;
};

// A stored interval below the minimum is raised to it. A value that is not
// text throws PlatformError.
FollowSettings LoadFollowSettings(const SettingsStore& store = SettingsStore());

// A failed write is shown through `ui`; the settings stay in use.
void SaveFollowSettings(const FollowSettings& settings, SettingsUi& ui,
                        const SettingsStore& store = SettingsStore());
