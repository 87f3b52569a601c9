/*
 * Loads and saves the follow switch and its interval in the OVEvents section. Loading passes the
 * struct's own initial values as the defaults.
 */
#include "settings/FollowSettings.h"

#include "platform/PlatformError.h"

#include <algorithm>

namespace {

const QString FollowName = QStringLiteral("MainFollow");
const QString IntervalName = QStringLiteral("MainFollowInterval");

} // namespace

FollowSettings LoadFollowSettings(const SettingsStore& store) {
    FollowSettings settings;
    settings.follow = store.ReadBool(SettingsStore::OVEvents, FollowName, settings.follow);
    // The minimum is applied on loading only: a stored 0 or -5 becomes 2, while 30 stays 30.
    settings.intervalSeconds = std::max(
        FollowSettings::MinimumIntervalSeconds,
        store.ReadInteger(SettingsStore::OVEvents, IntervalName, settings.intervalSeconds));
    return settings;
}

void SaveFollowSettings(const FollowSettings& settings, SettingsUi& ui,
                        const SettingsStore& store) {
    try {
        store.WriteBool(SettingsStore::OVEvents, FollowName, settings.follow);
        store.WriteInteger(SettingsStore::OVEvents, IntervalName, settings.intervalSeconds);
    } catch (const PlatformError& error) {
        // If the first write throws, the interval is not written either.
        ui.showError(error.text());
    }
}
