#pragma once

#include "events/FilterSettings.h"

#include <QDialog>
#include <array>

class MaskedTimeEdit;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The filter dialog: a time range, the thirteen event-type boxes and the
// include and exclude strings. It holds its copy of the filter settings,
// which the main window takes when it applies them; "Ok" stores the controls
// into it and every show starts from it, so a cancelled change is gone at the
// next show.
class TFilterForm : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Event Filters");

    explicit TFilterForm(QWidget* parent = nullptr);

    const FilterSettings& settings() const { return settings_; }

    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    QGroupBox* EventTimes;
    QLabel* Label2;
    QLabel* Label3;
    MaskedTimeEdit* StartTimeEdit;
    MaskedTimeEdit* EndTimeEdit;
    QGroupBox* EventTypes;
    QCheckBox* AccountCB;
    QCheckBox* APICB;
    QCheckBox* AuditCB;
    QCheckBox* ConnectCB;
    QCheckBox* FileCB;
    QCheckBox* ListingCB;
    QCheckBox* LoginCB;
    QCheckBox* LogoutCB;
    QCheckBox* HouseCB;
    QCheckBox* RemoteCB;
    QCheckBox* ResourceCB;
    QCheckBox* SystemCB;
    QCheckBox* TableCB;
    QPushButton* ToggleBtn;
    QGroupBox* EventDescriptions;
    QLabel* Label1;
    QPlainTextEdit* IncludeStrings;
    QLabel* Label4;
    QPlainTextEdit* ExcludeStrings;

    // The type boxes in the order of FilterSettings::TypeTokens.
    const std::array<QCheckBox*, FilterSettings::TypeCount>& typeBoxes() const {
        return typeBoxes_;
    }

    void StoreSettings();
    void ToggleBtnClick();
    void OkBtnClick();
    // Sets the time range as the user would, in the dialog as the next show
    // opens it, and stores it as "Ok" does; the other settings stay.
    void storeTimeRange(const QString& startTime, const QString& endTime);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();

    std::array<QCheckBox*, FilterSettings::TypeCount> typeBoxes_;
    FilterSettings settings_;
};
