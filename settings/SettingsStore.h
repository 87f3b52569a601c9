#pragma once

#include <QString>

// The per-user settings: the registry key HKEY_CURRENT_USER\Software\Quillmoor
// on Windows, Quillmoor.conf in the user's configuration folder elsewhere,
// one section per caller. Every value is text. Each call opens the store,
// reads or writes one value and closes it again, so nothing is cached.
class SettingsStore {
public:
    static inline const QString Organization = QStringLiteral("Quillmoor");
    // The one section this program keeps its values in.
    static inline const QString OVEvents = QStringLiteral("OVEvents");

    virtual ~SettingsStore() = default;

    // The stored text, cut at its first NUL; Default only when the value is
    // missing, an empty text reads as empty. A value that is not text throws
    // PlatformError "Invalid data type for '<Name>'".
    virtual QString ReadString(const QString& Section, const QString& Name,
                               const QString& Default) const;
    // ReadString converted by StrToIntDef.
    int ReadInteger(const QString& Section, const QString& Name, int Default) const;
    // ReadInteger not 0: "2" and "-1" are true, "true" gives Default.
    bool ReadBool(const QString& Section, const QString& Name, bool Default) const;

    // Throws PlatformError "Failed to create key <Section>" when the store
    // cannot be changed, "Failed to set data for '<Name>'" when the value
    // cannot be saved.
    virtual void WriteString(const QString& Section, const QString& Name,
                             const QString& Text) const;
    void WriteInteger(const QString& Section, const QString& Name, int Value) const;
    void WriteBool(const QString& Section, const QString& Name, bool Value) const;
};
