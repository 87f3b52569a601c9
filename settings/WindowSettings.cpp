/*
 * Moves the main window's geometry between the WindowSettings fields and four values of the
 * OVEvents section. Loading lets errors through to the caller, while saving catches PlatformError
 * and shows it.
 */
#include "settings/WindowSettings.h"

#include "platform/PlatformError.h"

void LoadWindowSettings(WindowSettings& window, const SettingsStore& store) {
    const QString& section = SettingsStore::OVEvents;
    // The default of 0 sends a missing width the same way as a stored 0 or -5: the field stays
    // untouched.
    if (const int width = store.ReadInteger(section, QStringLiteral("MainWidth"), 0); width > 0)
        window.SavedWidth = width;
    if (const int height = store.ReadInteger(section, QStringLiteral("MainHeight"), 0); height > 0)
        window.SavedHeight = height;
    // A stored "0" does not clear the field; it can only be turned on here.
    if (store.ReadBool(section, QStringLiteral("MainMax"), false))
        window.Maximized = true;
    window.TimeStrip = store.ReadBool(section, QStringLiteral("MainTimeStrip"), true);
}

void SaveWindowSettings(const WindowSettings& window, SettingsUi& ui, const SettingsStore& store) {
    const QString& section = SettingsStore::OVEvents;
    // One try surrounds all four writes, so values saved before a failure stay saved.
    try {
        store.WriteInteger(section, QStringLiteral("MainWidth"), window.SavedWidth);
        store.WriteInteger(section, QStringLiteral("MainHeight"), window.SavedHeight);
        store.WriteBool(section, QStringLiteral("MainMax"), window.Maximized);
        store.WriteBool(section, QStringLiteral("MainTimeStrip"), window.TimeStrip);
    } catch (const PlatformError& error) {
        // Settings that cannot be saved must not keep the user from closing.
        ui.showError(error.text());
    }
}
