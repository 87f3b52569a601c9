/*
 * Lets the user edit the event filter: a time range, thirteen event type boxes and two lists of
 * strings to include or exclude. settings_ holds the accepted state, while the controls are a
 * working copy of it. FormShow fills the controls from settings_ when the program shows the
 * dialog, and StoreSettings writes them back when Ok is clicked or storeTimeRange is called.
 * Cancel writes nothing, so whatever was edited before it is replaced at the next show.
 */
#include "ui/Filters.h"

#include "events/TextOperations.h"
#include "ui/HandlerGuard.h"
#include "ui/MaskedTimeEdit.h"
#include "ui/WindowFonts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>

namespace {

// Sizes as the form is designed, in pixels at 96 dots per inch.
constexpr QSize DesignClientSize(577, 374);
constexpr int CheckBoxHeight = 17;

// The type boxes in table order, which is also the order of their tokens.
// A box is restored by looking for its test string in TypeList.
struct TypeBox {
    QCheckBox* TFilterForm::*field;
    const char* name;
    QPoint place;
    int width;
    QStringView caption;
    QStringView test;
};

// Caption and test text differ where the label is not the stored token: "Rake / House" is looked
// up as House and "Admin/Remote" as AdminRemote.
const TypeBox TypeBoxes[] = {
    {&TFilterForm::AccountCB, "AccountCB", {24, 24}, 81, u"Account", u"Account"},
    {&TFilterForm::APICB, "APICB", {24, 46}, 81, u"API", u"API"},
    {&TFilterForm::AuditCB, "AuditCB", {24, 69}, 81, u"Audit", u"Audit"},
    {&TFilterForm::ConnectCB, "ConnectCB", {24, 91}, 81, u"Connect", u"Connect"},
    {&TFilterForm::FileCB, "FileCB", {24, 114}, 81, u"File", u"File"},
    {&TFilterForm::ListingCB, "ListingCB", {24, 136}, 81, u"Listing", u"Listing"},
    {&TFilterForm::LoginCB, "LoginCB", {24, 159}, 81, u"Login", u"Login"},
    {&TFilterForm::LogoutCB, "LogoutCB", {152, 24}, 81, u"Logout", u"Logout"},
    {&TFilterForm::HouseCB, "HouseCB", {152, 46}, 81, u"Rake / House", u"House"},
    {&TFilterForm::RemoteCB, "RemoteCB", {152, 68}, 97, u"Admin/Remote", u"AdminRemote"},
    {&TFilterForm::ResourceCB, "ResourceCB", {152, 91}, 81, u"Resource", u"Resource"},
    {&TFilterForm::SystemCB, "SystemCB", {152, 113}, 81, u"System", u"System"},
    {&TFilterForm::TableCB, "TableCB", {152, 136}, 81, u"Table", u"Table"},
};
// StoreSettings passes the ticks as an array of TypeCount flags matched by position. This catches
// a row added or left out, but not two rows swapped, which would store one type's tick under
// another.
static_assert(std::size(TypeBoxes) == FilterSettings::TypeCount);

template <class Control> Control* named(Control* control, const char* name, const QRect& geometry) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

QPushButton* addButton(QWidget* parent, const char* name, const QString& caption,
                       const QRect& geometry) {
    return named(new QPushButton(caption, parent), name, geometry);
}

QGroupBox* addGroup(QWidget* parent, const char* name, const QString& caption,
                    const QRect& geometry) {
    return named(new QGroupBox(caption, parent), name, geometry);
}

// Labels size themselves to their caption, as they do at design time.
QLabel* addLabel(QWidget* parent, const char* name, const QString& caption, QPoint place) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(place);
    label->adjustSize();
    return label;
}

MaskedTimeEdit* addTimeEdit(QWidget* parent, const char* name, const QRect& geometry,
                            const QString& text) {
    auto* edit = named(new MaskedTimeEdit(parent), name, geometry);
    edit->fitFontToWidth();
    edit->setTimeText(text);
    return edit;
}

QPlainTextEdit* addMemo(QWidget* parent, const char* name, const QRect& geometry) {
    auto* memo = named(new QPlainTextEdit(parent), name, geometry);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab would otherwise be typed into the memo, and the keyboard could not leave it that way.
    memo->setTabChangesFocus(true);
    return memo;
}

// The lines the user typed, joined by LF; the lines a memo wraps on screen
// stay whole. Read block by block, because toPlainText() would turn a
// no-break space into a plain one.
QString memoText(const QPlainTextEdit* memo) {
    QString text;
    // The line break goes before each block but the first, so blocks abc and def give abc, LF, def
    // with nothing after them. An empty memo still has one block and gives an empty text.
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        if (block != memo->document()->begin())
            text += u'\n';
        text += block.text();
    }
    return text;
}

QString memoText(const QStringList& entries) {
    // Each entry is ended, not separated, by a line break. Entries a and b therefore fill the memo
    // with three blocks, the last one empty, and the other memoText reads them back as a, LF, b,
    // LF: the stored text may end in a line break the user did not type.
    QString text;
    for (const QString& entry : entries)
        text += entry + QStringLiteral("\r\n");
    return text;
}

} // namespace

TFilterForm::TFilterForm(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FilterForm"));
    setWindowTitle(Caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(windowFont());
    setFixedSize(DesignClientSize);

    // Created in tab order.
    OkBtn = addButton(this, "OkBtn", QStringLiteral("Ok"), {192, 328, 89, 33});
    OkBtn->setDefault(true);
    CancelBtn = addButton(this, "CancelBtn", QStringLiteral("Cancel"), {312, 328, 89, 33});

    EventTimes = addGroup(this, "EventTimes", QStringLiteral("Event times"), {16, 8, 265, 73});
    Label2 = addLabel(EventTimes, "Label2", QStringLiteral("Start"), {16, 24});
    Label3 = addLabel(EventTimes, "Label3", QStringLiteral("End"), {136, 24});
    StartTimeEdit = addTimeEdit(EventTimes, "StartTimeEdit", {16, 40, 110, 21},
                                QStringLiteral("0000-00-00 00:00:00"));
    EndTimeEdit = addTimeEdit(EventTimes, "EndTimeEdit", {136, 40, 116, 21},
                              QStringLiteral("9999-99-99 99:99:99"));

    EventTypes = addGroup(this, "EventTypes", QStringLiteral("Event types"), {16, 87, 265, 226});
    for (std::size_t i = 0; i < std::size(TypeBoxes); ++i) {
        const TypeBox& type = TypeBoxes[i];
        auto* box = new QCheckBox(type.caption.toString(), EventTypes);
        box->setObjectName(QString::fromLatin1(type.name));
        box->setChecked(true);
        // Never narrower than its caption, where the font is wider than the
        // design's.
        box->setGeometry(QRect(
            type.place, QSize(std::max(type.width, box->sizeHint().width()), CheckBoxHeight)));
        // The same box is reached by its named field and by its index in typeBoxes_; FormShow and
        // StoreSettings go by the index, which must match the table row.
        this->*type.field = box;
        typeBoxes_[i] = box;
    }
    ToggleBtn = addButton(EventTypes, "ToggleBtn", QStringLiteral("Toggle all"), {92, 191, 81, 20});

    EventDescriptions = addGroup(this, "EventDescriptions", QStringLiteral("Event descriptions"),
                                 {296, 8, 265, 305});
    Label1 = addLabel(EventDescriptions, "Label1", QStringLiteral("Include strings (one per line)"),
                      {16, 32});
    IncludeStrings = addMemo(EventDescriptions, "IncludeStrings", {16, 48, 233, 105});
    Label4 = addLabel(EventDescriptions, "Label4", QStringLiteral("Exclude strings (one per line)"),
                      {16, 169});
    ExcludeStrings = addMemo(EventDescriptions, "ExcludeStrings", {16, 185, 233, 105});
    // Each edit is named by its own label, not by the group around it.
    Label2->setBuddy(StartTimeEdit);
    Label3->setBuddy(EndTimeEdit);
    Label1->setBuddy(IncludeStrings);
    Label4->setBuddy(ExcludeStrings);

    QWidget* tabOrder[] = {OkBtn, CancelBtn, StartTimeEdit, EndTimeEdit};
    QWidget* previous = nullptr;
    for (QWidget* control : tabOrder) {
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }
    // previous is still EndTimeEdit here, so the chain runs on from the time edits into the boxes,
    // in table order.
    for (QCheckBox* box : typeBoxes_) {
        setTabOrder(previous, box);
        previous = box;
    }
    setTabOrder(previous, ToggleBtn);
    setTabOrder(ToggleBtn, IncludeStrings);
    setTabOrder(IncludeStrings, ExcludeStrings);

    // Escape in a memo is the memo's key: it must not cancel the dialog.
    IncludeStrings->installEventFilter(this);
    ExcludeStrings->installEventFilter(this);

    // Qt runs the slots of a signal in the order they were connected, so the settings are stored
    // before accept closes the dialog.
    connect(OkBtn, &QPushButton::clicked, this, guarded(this, &TFilterForm::OkBtnClick));
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ToggleBtn, &QPushButton::clicked, this, guarded(this, &TFilterForm::ToggleBtnClick));

    FormCreate();
}

// Gives settings_ its first values: the times put in by the constructor, every type ticked and
// both string lists empty. FormShow reads settings_, so this has to come before the first show.
void TFilterForm::FormCreate() {
    // The lists start empty; the settings take the controls as designed.
    StoreSettings();
}

void TFilterForm::showEvent(QShowEvent* event) {
    // A spontaneous show event comes from the window system, for instance when a minimized window
    // is restored. Reloading then would throw away edits not yet accepted.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFilterForm::FormShow() {
    StartTimeEdit->setTimeText(settings_.StartTime);
    EndTimeEdit->setTimeText(settings_.EndTime);
    // A box is ticked when TypeList contains its test text, so a list holding only House ticks the
    // box captioned Rake / House and clears the other twelve.
    for (std::size_t i = 0; i < std::size(TypeBoxes); ++i)
        typeBoxes_[i]->setChecked(containsText(settings_.TypeList, TypeBoxes[i].test));
    IncludeStrings->setPlainText(memoText(settings_.IncludeList));
    ExcludeStrings->setPlainText(memoText(settings_.ExcludeList));
}

void TFilterForm::StoreSettings() {
    std::array<bool, FilterSettings::TypeCount> checked{};
    for (std::size_t i = 0; i < checked.size(); ++i)
        checked[i] = typeBoxes_[i]->isChecked();
    settings_.StoreSettings(StartTimeEdit->timeText(), EndTimeEdit->timeText(), checked,
                            memoText(IncludeStrings), memoText(ExcludeStrings));
}

void TFilterForm::ToggleBtnClick() {
    // Each box is flipped on its own, so three ticked boxes become ten ticked ones, not all or
    // none.
    for (QCheckBox* box : typeBoxes_)
        box->setChecked(!box->isChecked());
}

void TFilterForm::OkBtnClick() {
    StoreSettings();
}

void TFilterForm::storeTimeRange(const QString& startTime, const QString& endTime) {
    // The controls may still hold edits given up with Cancel. Reloading them from settings_ first
    // means that only the time range changes when OkBtnClick stores everything; the dialog is
    // neither shown nor accepted.
    FormShow();
    StartTimeEdit->setTimeText(startTime);
    EndTimeEdit->setTimeText(endTime);
    OkBtnClick();
}

bool TFilterForm::eventFilter(QObject* watched, QEvent* event) {
    // A key press the memo leaves alone travels up to QDialog, which rejects on Escape; returning
    // true ends it here. The type is tested before the cast to QKeyEvent.
    if ((watched == IncludeStrings || watched == ExcludeStrings) &&
        event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
        return true;
    return QDialog::eventFilter(watched, event);
}
