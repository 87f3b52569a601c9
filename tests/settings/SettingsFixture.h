#pragma once

#include "settings/SettingsUi.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

// A private configuration folder for the whole test program; it must be set
// before the first settings access, which fixes the folder for the process.
class ConfigFolder {
public:
    ConfigFolder() { qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8()); }

    QString file() const { return QDir(dir_.path()).filePath(QStringLiteral("Quillmoor.conf")); }

    void clear() const {
        QFile::remove(file());
        QDir(file()).removeRecursively();
    }

    // Writes the [OVEvents] section as another program would have left it.
    void write(const QByteArray& lines) const {
        QFile conf(file());
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write("[OVEvents]\n" + lines);
        conf.close();
        // A fresh time stamp each time, so the store never mistakes this file
        // for the one it saw a moment ago.
        static int generation = 0;
        QVERIFY(conf.open(QIODevice::ReadWrite));
        QVERIFY(conf.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(++generation),
                                 QFileDevice::FileModificationTime));
    }

    QByteArray bytes() const {
        QFile conf(file());
        return conf.open(QIODevice::ReadOnly) ? conf.readAll() : QByteArray();
    }

    // Every value of the section as the file holds it.
    QVariantMap values() const {
        QSettings settings(file(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("OVEvents"));
        QVariantMap map;
        for (const QString& key : settings.childKeys())
            map.insert(key, settings.value(key));
        return map;
    }

private:
    QTemporaryDir dir_;
};

// The window's error box.
class FakeSettingsUi : public SettingsUi {
public:
    QStringList errors;
    QStringList details;
    void showError(const QString& message, const QString& detail = {}) override {
        errors << message;
        details << detail;
    }
};
