#pragma once

#include <QString>

// What the settings need of the window that reads or writes them.
class SettingsUi {
public:
    virtual ~SettingsUi() = default;

    // A modal error box with one OK button.
    virtual void showError(const QString& message) = 0;
};
