#pragma once

#include "events/HighlightRules.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsUi.h"

// The list's highlight rules live in MainHighlightRules, one rule a line.

// The rules stored; the default set while none were ever saved. A value that
// is not text throws PlatformError.
HighlightRules LoadHighlightRules(const SettingsStore& store = SettingsStore());

// A failed write is shown through `ui`; the rules stay in use.
void SaveHighlightRules(const HighlightRules& rules, SettingsUi& ui,
                        const SettingsStore& store = SettingsStore());
