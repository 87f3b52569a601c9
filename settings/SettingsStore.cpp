/*
 * Keeps settings as text values through a QSettings object made anew for each call. The integer
 * and boolean methods are layers over ReadString and WriteString, so a subclass that overrides
 * those two virtual methods redirects the typed ones as well. Failures leave here as
 * PlatformError.
 */
#include "settings/SettingsStore.h"

#include "platform/PlatformError.h"
#include "platform/StrToIntDef.h"

#include <QSettings>
#include <memory>

namespace {

std::unique_ptr<QSettings> openStore() {
#ifdef Q_OS_WIN
    // The organisation-only constructor would use Software\Quillmoor\OrganizationDefaults.
    auto settings = std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\") +
                                                    SettingsStore::Organization,
                                                QSettings::NativeFormat);
#else
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                SettingsStore::Organization, QString());
#endif
    // Only the user's own values count, never a system-wide file or key.
    settings->setFallbacksEnabled(false);
    return settings;
}

// QSettings takes the part before the slash as the group: "OVEvents" and "MainMax" give
// "OVEvents/MainMax".
QString keyOf(const QString& Section, const QString& Name) {
    return Section + u'/' + Name;
}

} // namespace

QString SettingsStore::ReadString(const QString& Section, const QString& Name,
                                  const QString& Default) const {
    const QVariant value = openStore()->value(keyOf(Section, Name));
    // An invalid QVariant means there is no such key; a stored empty text is valid and goes on.
    if (!value.isValid())
        return Default;
    if (value.typeId() != QMetaType::QString)
        throw PlatformError(QStringLiteral("Invalid data type for '%1'").arg(Name));
    QString text = value.toString();
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

int SettingsStore::ReadInteger(const QString& Section, const QString& Name, int Default) const {
    // Default is not given to ReadString, which returns text; a missing value arrives as empty
    // text and Default is applied by StrToIntDef alone.
    return StrToIntDef(ReadString(Section, Name, QString()), Default);
}

bool SettingsStore::ReadBool(const QString& Section, const QString& Name, bool Default) const {
    // Default travels as 1 or 0, so it passes the same test as a stored number.
    return ReadInteger(Section, Name, Default ? 1 : 0) != 0;
}

void SettingsStore::WriteString(const QString& Section, const QString& Name,
                                const QString& Text) const {
    const auto settings = openStore();
    if (!settings->isWritable())
        throw PlatformError(QStringLiteral("Failed to create key %1").arg(Section));
    settings->setValue(keyOf(Section, Name), Text);
    // Saved now, so a failure belongs to this value and the ones after it are not tried.
    settings->sync();
    // setValue reports nothing itself, so the status says whether the value was saved only once
    // sync has run.
    if (settings->status() != QSettings::NoError)
        throw PlatformError(QStringLiteral("Failed to set data for '%1'").arg(Name));
}

void SettingsStore::WriteInteger(const QString& Section, const QString& Name, int Value) const {
    WriteString(Section, Name, QString::number(Value));
}

void SettingsStore::WriteBool(const QString& Section, const QString& Name, bool Value) const {
    WriteString(Section, Name, Value ? QStringLiteral("1") : QStringLiteral("0"));
}
