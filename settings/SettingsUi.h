#pragma once

#include <QString>

// What the settings need of the window that reads or writes them.
class SettingsUi {
public:
    virtual ~SettingsUi() = default;

    // A modal error box with one OK button; detail, the cause behind the
    // message, goes in the box's details.
    virtual void showError(const QString& message, const QString& detail = {}) = 0;
};
