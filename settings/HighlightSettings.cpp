#include "settings/HighlightSettings.h"

#include "platform/PlatformError.h"

namespace {

const QString Name = QStringLiteral("MainHighlightRules");
// Stands for a value never written: a saved empty list is no rules at all.
const QString Missing = QStringLiteral("\n");

} // namespace

HighlightRules LoadHighlightRules(const SettingsStore& store) {
    const QString text = store.ReadString(SettingsStore::OVEvents, Name, Missing);
    if (text == Missing)
        return HighlightRules::defaults();
    return HighlightRules::fromStrings(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

void SaveHighlightRules(const HighlightRules& rules, SettingsUi& ui, const SettingsStore& store) {
    try {
        store.WriteString(SettingsStore::OVEvents, Name, rules.toStrings().join(QLatin1Char('\n')));
    } catch (const PlatformError& error) {
        ui.showError(error.text());
    }
}
