/*
 * Builds the main window of an event log viewer and ties its parts together: the event table, the
 * row list, the strip over time, the find bar, the filters, the export and the following of
 * growing logs. Loaded lines enter through showLoadedEvents, go through filterRows while a filter
 * is active, and reach the table in showRows; the table reports back through rowsChanged, which
 * restarts the search and the count over time. Background work gets copies of what it reads and
 * hands its result to a callback that changes the window. Following has a path of its own:
 * startFollowing sets the watch or the poll, lookAgain starts a look, and showFollowed drops its
 * result if the table's version has changed meanwhile. The constructor must make the widgets
 * first, then the connections, and call FormCreate last, because the stored settings are applied
 * to those widgets.
 */
#include "ui/Main.h"

#include "events/EventFilter.h"
#include "platform/Logging.h"
#include "platform/WorkPool.h"
#include "settings/HighlightSettings.h"
#include "sources/LocalEventFiles.h"
#include "ui/EventExporter.h"
#include "ui/FileSelect.h"
#include "ui/Filters.h"
#include "ui/FindBar.h"
#include "ui/FollowWatch.h"
#include "ui/HandlerGuard.h"
#include "ui/HighlightRulesDialog.h"
#include "ui/KeyboardFocus.h"
#include "ui/RowFinder.h"
#include "ui/RuleColours.h"
#include "ui/TimeStrip.h"
#include "ui/TimeStripCounts.h"
#include "ui/WindowFonts.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// Sizes as the form is designed, in pixels at 96 dots per inch; the
// platform scales them on denser screens.
constexpr QSize DesignClientSize(624, 442);
// Larger than DesignClientSize both ways, so the constructor's resize to 624 by 442 ends at 640 by
// 480.
constexpr QSize MinimumSize(640, 480);
constexpr int TopPanelHeight = 41;
// Holds four buttons 120 apart: the first starts at 11 and the last ends at 371 + 106 = 477, which
// leaves 12 of the 489 free. In height, 8 above and 25 for the button leave 8 below.
constexpr QSize ButtonPanelSize(489, 41);
constexpr QSize ButtonSize(106, 25);
// In the order of statusPanels_, which UpdateStatusBar fills by index: files, line, filter state.
constexpr int StatusPanelWidths[] = {75, 175, 75};

// The panel is the button's parent and deletes it. left counts from the panel's edge, so the
// buttons move together when TopPanelResize moves the panel.
QPushButton* addButton(QWidget* panel, const char* name, const QString& caption, int left) {
    auto* button = new QPushButton(caption, panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(QRect(QPoint(left, 8), ButtonSize));
    button->setAutoDefault(false);
    return button;
}

// The intervals offered for asking a server again, in seconds.
constexpr int FollowIntervals[] = {2, 5, 10, 30, 60};

} // namespace

// loaded is kept as a reference and read again after each accepted file selection, so it must
// outlive the window. FileSelectForm and FilterForm are still null here and must be set before
// their buttons can be used.
TMainForm::TMainForm(const LoadedEvents& loaded, QWidget* parent)
    : QMainWindow(parent)
    , loaded_(loaded) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(DesignCaption);
    setFont(windowFont());
    setMinimumSize(MinimumSize);
    resize(DesignClientSize);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TopPanel = new QWidget(client);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setFixedHeight(TopPanelHeight);
    // The panel's resize events come through eventFilter, which keeps ButtonPanel centred.
    TopPanel->installEventFilter(this);
    layout->addWidget(TopPanel);

    ButtonPanel = new QWidget(TopPanel);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    // The left edge of 67 is (624 - 489) / 2 rounded down, the centred place at the design width;
    // TopPanelResize works it out anew for other widths.
    ButtonPanel->setGeometry(QRect(QPoint(67, 0), ButtonPanelSize));
    // Created in tab order.
    SelectFilesBtn = addButton(ButtonPanel, "SelectFilesBtn", QStringLiteral("Select Files"), 11);
    SetFiltersBtn = addButton(ButtonPanel, "SetFiltersBtn", QStringLiteral("Set Filters"), 131);
    RemoveFiltersBtn =
        addButton(ButtonPanel, "RemoveFiltersBtn", QStringLiteral("Remove Filters"), 251);
    ExportBtn = addButton(ButtonPanel, "ExportBtn", QStringLiteral("Export"), 371);

    // The strip's row ends in the list's own tools, which stay when the strip is hidden.
    auto* stripRow = new QHBoxLayout;
    stripRow->setContentsMargins(0, 0, 4, 0);
    timeStrip_ = new TimeStrip(client);
    stripRow->addWidget(timeStrip_, 1);
    followAction_ = new QAction(QStringLiteral("Follow"), this);
    followAction_->setCheckable(true);
    followAction_->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    followAction_->setToolTip(
        QStringLiteral("Show lines as they are written to the files or today's day "
                       "(Ctrl+Shift+F); Alt+Down: how often a server is asked"));
    // The window owns the menu, since setMenu does not take it over. The list's context menu shows
    // the same menu through its menuAction.
    auto* intervals = new QMenu(QStringLiteral("Ask the Server Every"), this);
    intervals->setObjectName(QStringLiteral("FollowIntervalMenu"));
    FollowBtn = new QToolButton(client);
    FollowBtn->setObjectName(QStringLiteral("FollowBtn"));
    FollowBtn->setDefaultAction(followAction_);
    FollowBtn->setAccessibleName(QStringLiteral("Follow"));
    FollowBtn->setMenu(intervals);
    // A click on the button toggles following, and only the arrow part opens the intervals.
    FollowBtn->setPopupMode(QToolButton::MenuButtonPopup);
    FollowBtn->installEventFilter(this);
    stripRow->addWidget(FollowBtn, 0, Qt::AlignVCenter);
    HighlightRulesBtn = new QToolButton(client);
    HighlightRulesBtn->setObjectName(QStringLiteral("HighlightRulesBtn"));
    HighlightRulesBtn->setText(QStringLiteral("Highlight Rules..."));
    HighlightRulesBtn->setAccessibleName(QStringLiteral("Highlight Rules..."));
    HighlightRulesBtn->setToolTip(QStringLiteral("The colours of rows that hold a text"));
    stripRow->addWidget(HighlightRulesBtn, 0, Qt::AlignVCenter);
    layout->addLayout(stripRow);

    EView = new EventListView(client);
    EView->setObjectName(QStringLiteral("EView"));
    EView->setFont(listFont());
    EView->setColumns(
        {QStringLiteral("Time"), QStringLiteral("Type"), QStringLiteral("Description")},
        {150, 100});
    // Text, find marks and rule colours are worked out from table_, the find bar and highlight_
    // when the list calls these. A new search text or new rules therefore need no more than a
    // viewport update to show.
    EView->setDataHandler([this](ListItem& item) { EViewData(item); });
    EView->setMarkHandler([this](int row) { return rowMarks(row); });
    EView->setColourHandler([this](int row) { return rowColours(row); });
    layout->addWidget(EView);

    findBar_ = new FindBar(client);
    findBar_->hide();
    layout->addWidget(findBar_);
    // These three keep working on table_ and the widgets passed here, so they are made once those
    // exist. As members declared after table_, they are also destroyed before it.
    finder_ = std::make_unique<RowFinder>(this, table_, findBar_);
    exporter_ = std::make_unique<EventExporter>(this, table_);
    stripCounts_ = std::make_unique<TimeStripCounts>(this, table_, timeStrip_);
    setCentralWidget(client);

    auto* copy = new QAction(QStringLiteral("Copy"), EView);
    copy->setShortcut(QKeySequence::Copy);
    // Limited to the list, so that Ctrl+C in the find bar still copies from its text field.
    copy->setShortcutContext(Qt::WidgetShortcut);
    EView->addAction(copy);
    EView->setContextMenuPolicy(Qt::ActionsContextMenu);

    // Window shortcuts, so they work from the list and from the find bar alike.
    auto* find = new QAction(QStringLiteral("Find\u2026"), this);
    find->setShortcut(QKeySequence::Find);
    auto* findNextAction = new QAction(QStringLiteral("Find Next"), this);
    findNextAction->setShortcut(Qt::Key_F3);
    auto* findPreviousAction = new QAction(QStringLiteral("Find Previous"), this);
    findPreviousAction->setShortcut(Qt::SHIFT | Qt::Key_F3);
    timeStripAction_ = new QAction(QStringLiteral("Events over Time"), this);
    // Checked before toggled is connected further down, so this does not run setTimeStripShown on
    // a half-built window.
    timeStripAction_->setCheckable(true);
    timeStripAction_->setChecked(true);
    // Makes a new action at each call, because a widget holds a given action only once: adding the
    // same one again would move it and not give a second line.
    const auto separator = [this] {
        auto* line = new QAction(this);
        line->setSeparator(true);
        return line;
    };
    // Adding them to the window makes their shortcuts work throughout it; adding them to the list
    // as well fills its context menu. The strip's action has no shortcut and so is not needed
    // here.
    addActions({find, findNextAction, findPreviousAction, followAction_});
    EView->addActions({separator(), find, findNextAction, findPreviousAction, separator(),
                       timeStripAction_, followAction_, intervals->menuAction()});
    // The strip can be hidden from its own menu, and the same action in the list's menu brings it
    // back.
    timeStrip_->addAction(timeStripAction_);
    timeStrip_->setContextMenuPolicy(Qt::ActionsContextMenu);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setTextFormat(Qt::PlainText);
        // At least the designed width, wider when the text needs it.
        panel->setMinimumWidth(StatusPanelWidths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusBar1->addWidget(panel);
        statusPanels_[i] = panel;
    }
    otherTypesNote_ = new QLabel(StatusBar1);
    otherTypesNote_->setObjectName(QStringLiteral("OtherTypesNote"));
    otherTypesNote_->setTextFormat(Qt::PlainText);
    otherTypesNote_->setToolTip(
        QStringLiteral("Lines whose type has no box in the filter dialog are not shown while a "
                       "filter with type boxes is set"));
    StatusBar1->addWidget(otherTypesNote_, 1);
    changedFileNote_ = new QLabel(StatusBar1);
    changedFileNote_->setObjectName(QStringLiteral("ChangedFileNote"));
    changedFileNote_->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(changedFileNote_, 1);
    followNote_ = new QLabel(StatusBar1);
    followNote_->setObjectName(QStringLiteral("FollowNote"));
    followNote_->setTextFormat(Qt::PlainText);
    // A permanent widget sits at the right end and is not covered by temporary messages, unlike
    // those added with addWidget.
    StatusBar1->addPermanentWidget(followNote_);
    setStatusBar(StatusBar1);
    // A pass that could not read a file again has shown why; the status bar
    // keeps saying which file it was.
    for (BackgroundWork* work : {&loadWork_, &filterWork_, &followWork_})
        work->onStopped = [this] { noteChangedFile(); };
    connect(stripCounts_.get(), &TimeStripCounts::stopped, this, [this] { noteChangedFile(); });
    connect(finder_.get(), &RowFinder::stopped, this, [this] { noteChangedFile(); });
    connect(exporter_.get(), &EventExporter::stopped, this, [this] { noteChangedFile(); });
    followWatch_ = new FollowWatch(this);

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    // A name entered without a suffix gets txt.
    SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
    SaveDialog1->setNameFilters(
        {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*.*)")});

    connect(SelectFilesBtn, &QPushButton::clicked, this,
            guarded(this, &TMainForm::SelectFilesBtnClick));
    connect(SetFiltersBtn, &QPushButton::clicked, this,
            guarded(this, &TMainForm::SetFiltersBtnClick));
    connect(RemoveFiltersBtn, &QPushButton::clicked, this,
            guarded(this, &TMainForm::RemoveFiltersBtnClick));
    connect(ExportBtn, &QPushButton::clicked, this, guarded(this, &TMainForm::ExportBtnClick));
    connect(EView, &EventListView::selectionChanged, this,
            guarded(this, &TMainForm::EViewSelectItem));
    connect(copy, &QAction::triggered, this, guarded(this, &TMainForm::copySelectedRow));

    connect(find, &QAction::triggered, this, guarded(this, &TMainForm::openFind));
    // The find bar's signal passes its direction straight in, while F3 and Shift+F3 each fix
    // theirs.
    const auto findTo = [this](bool backwards) { runGuarded(this, [&] { findNext(backwards); }); };
    connect(findNextAction, &QAction::triggered, this, [findTo] { findTo(false); });
    connect(findPreviousAction, &QAction::triggered, this, [findTo] { findTo(true); });
    connect(findBar_, &FindBar::findRequested, this, findTo);
    connect(findBar_, &FindBar::findTextChanged, this, guarded(this, &TMainForm::findTextChanged));
    connect(findBar_, &FindBar::closeRequested, this, guarded(this, &TMainForm::closeFind));
    connect(finder_.get(), &RowFinder::goToRow, this, &TMainForm::goToRow);
    connect(timeStripAction_, &QAction::toggled, this,
            [this](bool shown) { runGuarded(this, [&] { setTimeStripShown(shown); }); });
    connect(stripCounts_.get(), &TimeStripCounts::rowChosen, this, &TMainForm::goToRow);
    connect(stripCounts_.get(), &TimeStripCounts::timeRangeChosen, this,
            [this](const QString& start, const QString& end) {
                runGuarded(this, [&] { offerTimeRange(start, end); });
            });

    connect(HighlightRulesBtn, &QToolButton::clicked, this,
            [this] { runGuarded(this, [this] { editHighlightRules(); }); });
    connect(followAction_, &QAction::toggled, this,
            [this](bool on) { runGuarded(this, [&] { setFollowing(on); }); });
    connect(followWatch_, &FollowWatch::lookDue, this, guarded(this, &TMainForm::lookAgain));
    // The group is exclusive, so choosing one interval unticks the one before.
    auto* everyGroup = new QActionGroup(intervals);
    for (const int seconds : FollowIntervals) {
        QAction* every = intervals->addAction(QStringLiteral("%1 seconds").arg(seconds));
        every->setCheckable(true);
        // The number is kept with the action so that the tick can be set from it when the menu
        // opens.
        every->setData(seconds);
        everyGroup->addAction(every);
        connect(every, &QAction::triggered, this,
                [this, seconds] { runGuarded(this, [&] { setFollowInterval(seconds); }); });
    }
    // Ticks are set at each opening, as the interval can also come from the settings or from a
    // call to setFollowInterval. An interval that is not among those offered leaves them all
    // unticked. setChecked emits toggled and not triggered, so this does not save the interval
    // again.
    connect(intervals, &QMenu::aboutToShow, this, [this, intervals] {
        for (QAction* every : intervals->actions())
            every->setChecked(every->data().toInt() == follow_.intervalSeconds);
    });

    // The order Tab follows, from the command buttons through the list to the find bar;
    // focusNextPrevChild moves along it.
    tabOrder_ = FocusChain({SelectFilesBtn, SetFiltersBtn, RemoveFiltersBtn, ExportBtn, FollowBtn,
                            HighlightRulesBtn, EView, findBar_->FindEdit, findBar_->FindPreviousBtn,
                            findBar_->FindNextBtn, findBar_->MatchCaseCB, findBar_->CloseFindBtn});

    FormCreate();
}

// The widgets go after this object, and must not call back.
TMainForm::~TMainForm() {
    // Child widgets are deleted by the base class destructor, when finder_, table_ and the other
    // members are already gone. A signal sent at that point would run a handler on destroyed
    // members.
    EView->disconnect(this);
    findBar_->disconnect(this);
}

// Applies the stored settings to the finished window. Each load runs under a guard of its own, and
// the window settings come first, since they change the size and may hide the strip.
void TMainForm::FormCreate() {
    // The event table was made with the window; its lists start empty.
    runGuarded(this, [this] { LoadWindowSettings(); });
    // The assignment happens only once the load has returned, so a load that throws leaves the
    // default rules in place; the same holds for follow_ below.
    runGuarded(this, [this] { highlight_ = LoadHighlightRules(); });
    runGuarded(this, [this] { follow_ = LoadFollowSettings(); });
    {
        // Without the blocker a stored "on" would emit toggled and run setFollowing, which writes
        // the settings back and starts a look. Nothing is loaded yet; showLoadedEvents starts the
        // following when there is.
        const QSignalBlocker quiet(followAction_);
        followAction_->setChecked(follow_.follow);
    }
    updateFollowNote();
    table_.FilterActive = false;
    if constexpr (sizeof(void*) == 8)
        setWindowTitle(windowTitle() + QStringLiteral(" (64-bit)"));
}

// window_ is first filled with the present size and "not maximised", which stay in force for
// whatever the load does not set. The :: on the call is needed, because the plain name would find
// this method again.
void TMainForm::LoadWindowSettings() {
    window_ = {width(), height(), false};
    try {
        ::LoadWindowSettings(window_);
    } catch (...) {
        applyWindowSettings(); // what was read before the bad value
        // Passed on so that the guard in FormCreate still gets the failure, after the values read
        // so far have been put to use.
        throw;
    }
    applyWindowSettings();
}

// The window opens centred at its normal size, then maximised if it was. A
// stored size larger than the screen's work area is cut to it, so the window
// can always be seen, moved and closed, and the next close stores a size
// that fits.
void TMainForm::applyWindowSettings() {
    // The order matters: the size is cut and centred while the window is in its normal state,
    // FormResize records that size, and only then is the window maximised. Restoring it later
    // gives the normal size back.
    resize(window_.SavedWidth, window_.SavedHeight);
    fitToScreen();
    // A hidden window hears of its size only when shown; the size kept is
    // the one the minimum allowed.
    FormResize();
    if (window_.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    // toggled is connected by now and the action starts checked. A stored "hidden" therefore runs
    // setTimeStripShown(false), while a stored "shown" changes nothing and emits nothing.
    timeStripAction_->setChecked(window_.TimeStrip);
}

// Cuts the normal size to the work area, the frame included as far as the
// window system has told it, and centres the window there.
void TMainForm::fitToScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    // Before the first show this is 0 by 0, which is why showEvent checks again. With a work area
    // of 1366 by 728 and a frame of 16 by 39, the inside is cut to at most 1350 by 689; resize
    // still keeps to the minimum size.
    const QSize frame = frameGeometry().size() - size();
    resize(size().boundedTo(work.size() - frame));
    QRect outer = frameGeometry();
    // Centres the outer rectangle and not the inside, because move places the window by its frame.
    outer.moveCenter(work.center());
    move(outer.topLeft());
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The frame is known now; a window it pushes past the work area is fitted again.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A maximised window is left alone: its size is set by the screen, and fitting it would
    // disturb that.
    if (!isMaximized() && screen && !screen->availableGeometry().contains(frameGeometry()))
        fitToScreen();
}

// Only the maximised state is read here; the size in window_ is the last normal one that
// FormResize kept. The window passes itself as SettingsUi, so an error reported through showError
// appears in a box over it.
void TMainForm::SaveWindowSettings() {
    window_.Maximized = isMaximized();
    ::SaveWindowSettings(window_, *this);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

// Keeps the size only while the window is not maximised. A window of 900 by 600 that is then
// maximised is still stored as 900 by 600.
void TMainForm::FormResize() {
    if (isMaximized())
        return;
    window_.SavedWidth = width();
    window_.SavedHeight = height();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The window always closes, and the program ends with it: whatever runs
    // is abandoned.
    for (BackgroundWork* work : {&loadWork_, &filterWork_, &followWork_})
        work->cancel();
    stripCounts_->cancel();
    finder_->stop();
    exporter_->cancel();
    // The one place that stores the window settings. Showing or hiding the strip merely changes
    // window_.TimeStrip until then.
    runGuarded(this, [this] { SaveWindowSettings(); });
    event->accept();
}

// The focused button gets the key first; what pressFocusedButton does not take goes the usual way.
void TMainForm::keyPressEvent(QKeyEvent* event) {
    if (!pressFocusedButton(*event))
        QMainWindow::keyPressEvent(event);
}

// Qt's own order is used when the chain reports that it did not move the focus.
bool TMainForm::focusNextPrevChild(bool next) {
    return tabOrder_.move(next) || QMainWindow::focusNextPrevChild(next);
}

// The resize is only observed and goes on to the base class, while Alt+Down is consumed, so the
// button does not see that key press.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TopPanel && event->type() == QEvent::Resize)
        TopPanelResize();
    // Alt+Down opens the intervals, as it opens a drop-down list.
    if (watched == FollowBtn && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Alt must be the only modifier: Ctrl+Alt+Down passes on to the button.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
            FollowBtn->showMenu();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// At the minimum width of 640 the panel starts at (640 - 489) / 2 = 75. The window cannot get
// narrower, so the result does not go below that.
void TMainForm::TopPanelResize() {
    ButtonPanel->move((TopPanel->width() - ButtonPanel->width()) / 2, 0);
}

// Following is switched to the new logs before their rows are shown. If a filter pass is needed,
// the old rows stay in the list until it ends, and isWorking() keeps lookAgain from pairing the
// new logs with them meanwhile.
void TMainForm::showLoadedEvents(const LoadedEvents& events) {
    // What is followed from now on is what was loaded.
    followWork_.cancel();
    followed_ = FollowedLogs(events, QDate::currentDate());
    followState_.clear();
    followStateIsError_ = false;
    // An invalid time, which makes followNote leave out when the logs last grew.
    lastGrew_ = QTime();
    startFollowing();
    // Where a user goes next: the rows, from the first one.
    EView->setFocus(Qt::OtherFocusReason);
    if (table_.FilterActive)
        filterRows(events.LoadedLines, events.LoadedFileCount);
    else
        showRows(events.LoadedLines, RowMap::allLines(events.LoadedLines.count()), false,
                 events.LoadedFileCount);
}

void TMainForm::openPaths(const QStringList& paths) {
    // The first function runs off the UI thread and has only its own copy of the paths; the second
    // gets the result and may touch the window. A failed load shows its error and returns before
    // anything is replaced.
    loadWork_.start<LoadResult>(
        [paths](LoadReport& report) { return LocalEventFiles::loadPaths(paths, report); },
        [this](const LoadResult& result) {
            if (result.failed()) {
                showErrorBox(this, result.error, result.detail);
                return;
            }
            showLoadedEvents(result.events);
        });
}

// followWork_ is left out on purpose: a look shows no progress and does not hold the window.
// lookAgain tests it separately.
bool TMainForm::isWorking() const {
    return loadWork_.isBusy() || filterWork_.isBusy() || exporter_->isBusy();
}

void TMainForm::cancelWork() {
    for (BackgroundWork* work : {&loadWork_, &filterWork_})
        work->cancelByUser();
    exporter_->cancelByUser();
}

// lines may be the table's own EventLines, as when the filters are removed or applied again. The
// copy is therefore also what keeps the lines available while the table takes over new ones.
void TMainForm::showRows(const LineList& lines, RowMap rows, bool filterActive, int files,
                         qsizetype otherTypesHidden) {
    // The copy shares the text, and making it is all that may fail.
    LineList held = lines;
    // Nothing below fails.
    shownFiles_ = files;
    // The lines go in before the rows, because the row map refers to lines by their number in this
    // list.
    table_.HandOver(std::move(held));
    table_.rebuild(std::move(rows), filterActive);
    // An empty list says why when the filter emptied it.
    EView->setEmptyText(filterActive && EView->rowCount() == 0 ? NoRowsMatchText : QString());
    showOtherTypesHidden(otherTypesHidden);
}

// The type test drops lines whose type has no box at all; say so, as no box
// tells it.
void TMainForm::showOtherTypesHidden(qsizetype count) {
    // A count of 0 empties the note, 1 has its own wording, and larger numbers are grouped by the
    // locale, so that 1234 reads "1,234 lines" in English.
    otherTypesHidden_ = count;
    otherTypesNote_->setText(
        count == 1 ? QStringLiteral("1 line of another type hidden")
        : count > 1
            ? QStringLiteral("%1 lines of other types hidden").arg(QLocale().toString(count))
            : QString());
}

// Both functions hold copies of the lines, and the pass has its own copy of filter_. Later changes
// in the window cannot reach a running pass, and the rows it finds are shown with exactly the
// lines they were taken from.
void TMainForm::filterRows(const LineList& lines, int files) {
    filterWork_.start<FilterResult>(
        [lines, settings = filter_](LoadReport& report) {
            QElapsedTimer clock;
            clock.start();
            report.reading(QStringLiteral("the events"), 0, 1);
            FilterResult result = filterLines(lines, settings, {}, report);
            qCInfo(lcFilter) << "filtered" << lines.count() << "lines to" << result.passed.size()
                             << "in" << clock.elapsed() << "ms;" << result.otherTypesHidden
                             << "of types in no box";
            return result;
        },
        [this, lines, files](FilterResult result) {
            showRows(lines, RowMap::ofLines(std::move(result.passed)), true, files,
                     result.otherTypesHidden);
        });
}

// The dialog delivers its choice in the object loaded_ refers to, so nothing is passed back here.
// Closing it without accepting leaves the list as it is.
void TMainForm::SelectFilesBtnClick() {
    if (FileSelectForm->exec() == QDialog::Accepted)
        showLoadedEvents(loaded_);
}

void TMainForm::SetFiltersBtnClick() {
    if (FilterForm->exec() == QDialog::Accepted)
        applyFilter(FilterForm->settings());
}

// Filters all lines held and not just the rows shown, so a wider filter brings back rows that a
// narrower one had dropped.
void TMainForm::applyFilter(const FilterSettings& settings) {
    filter_ = settings;
    filterRows(table_.EventLines, shownFiles_);
}

// Needs no pass, as every line becomes a row. filter_ keeps its values but is out of use while the
// table is unfiltered, and the default count of 0 clears the note on other types.
void TMainForm::RemoveFiltersBtnClick() {
    showRows(table_.EventLines, RowMap::allLines(table_.EventLines.count()), false, shownFiles_);
}

void TMainForm::ExportBtnClick() {
    if (!lastExportName_.isEmpty())
        SaveDialog1->selectFile(lastExportName_);
    if (SaveDialog1->exec() != QDialog::Accepted)
        return;
    // The name is remembered before the export starts, so it is offered again even if that export
    // fails or is cancelled. value(0) gives an empty name, not a failed access, if the list is
    // empty.
    lastExportName_ = SaveDialog1->selectedFiles().value(0);
    exportTo(lastExportName_);
}

void TMainForm::exportTo(const QString& fileName) {
    exporter_->exportTo(fileName);
}

// Fills one row of the list from the table. The note on an unreadable line is put off with a zero
// timer until control is back in the event loop, so that no label changes while the list is still
// asking for its text.
void TMainForm::EViewData(ListItem& Item) const {
    const EventRow row = table_.row(Item.Index);
    Item.Caption = row.Time;
    Item.SubItems = {row.Type, row.Description};
    // A line that could not be read again comes back empty.
    if (row.Time.isEmpty() && row.Type.isEmpty() && row.Description.isEmpty())
        QTimer::singleShot(0, this, [this] { noteChangedFile(); });
}

// An empty failure text clears both the note and its tip, so this can be called at any time to
// bring them up to date.
void TMainForm::noteChangedFile() const {
    const QString failure = table_.EventLines.readFailure();
    changedFileNote_->setText(failure);
    // The bar cuts a long path; the tip shows it whole.
    changedFileNote_->setToolTip(failure);
}

void TMainForm::EViewSelectItem() {
    UpdateStatusBar();
}

void TMainForm::copySelectedRow() {
    const int row = EView->selectedRow();
    if (row < 0)
        return;
    const EventRow event = table_.row(row);
    // A row with time T, type Error and description Disk full is copied as T|Error|Disk full.
    QGuiApplication::clipboard()->setText(event.Time + u'|' + event.Type + u'|' +
                                          event.Description);
}

// The table calls this after its rows have changed. The count goes to the list first, so the
// search and the strip, restarted next, find it up to date.
void TMainForm::rowsChanged(int count, RowsChange change) {
    EView->setRowCount(count);
    // The rows are shown whatever becomes of the count and the strip.
    runGuarded(this, [this, change] {
        finder_->restart();
        countRowsByTime(change);
    });
}

int TMainForm::rowCount() const {
    return EView->rowCount();
}

void TMainForm::repaintRows() {
    EView->viewport()->update();
}

void TMainForm::selectRow(int row) {
    EView->selectRow(row);
}

void TMainForm::makeVisible(int row) {
    EView->makeVisible(row);
}

void TMainForm::goToRow(int row) {
    // As a rebuild shows its first row.
    selectRow(row);
    makeVisible(row);
}

void TMainForm::UpdateStatusBar() {
    statusPanels_[0]->setText(QStringLiteral("Files:  %1").arg(shownFiles_));
    // Rows count from 0 and the text from 1: row 0 of 250 reads "1 of 250", and a selectedRow() of
    // -1 reads "0 of 250".
    statusPanels_[1]->setText(
        QStringLiteral("Line:  %1 of %2").arg(EView->selectedRow() + 1).arg(EView->rowCount()));
    statusPanels_[2]->setText(table_.FilterActive ? QStringLiteral("Filtered")
                                                  : QStringLiteral("Unfiltered"));
    noteChangedFile();
}

void TMainForm::showError(const QString& message, const QString& detail) {
    showErrorBox(this, message, detail);
}

// Only the first rule is marked on the strip; without rules marking stays empty and the bars are
// counted alone.
void TMainForm::countRowsByTime(RowsChange change) {
    std::optional<HighlightRule> marking;
    if (!highlight_.isEmpty())
        marking = highlight_.rules().first();
    stripCounts_->count(change, marking);
}

bool TMainForm::isCountingRows() const {
    return stripCounts_->isBusy();
}

// The choice is kept in window_ for the next close. The count is asked for after setVisible, when
// the strip already has its new state.
void TMainForm::setTimeStripShown(bool shown) {
    window_.TimeStrip = shown;
    timeStrip_->setVisible(shown);
    countRowsByTime(RowsChange::Replaced);
}

void TMainForm::offerTimeRange(const QString& start, const QString& end) {
    QMenu offer(this);
    offer.setObjectName(QStringLiteral("TimeRangeOffer"));
    const QAction* setRange = offer.addAction(
        QStringLiteral("Set the filter's time range to %1 \u2013 %2").arg(start, end));
    // exec returns null when the menu is dismissed, which differs from setRange as well, so the
    // filter stays as it was.
    if (offer.exec(QCursor::pos()) != setRange)
        return;
    // As "Ok" in the filter dialog, then "Set Filters"' rebuild.
    FilterForm->storeTimeRange(start, end);
    // Takes the dialog's settings as a whole, so its other stored conditions apply together with
    // the new time range.
    applyFilter(FilterForm->settings());
}

void TMainForm::openFind() {
    // Read before show(), which would make it false. A bar that was hidden may still hold a text,
    // and its marks and search have to be started again; a bar already open has them.
    const bool wasHidden = findBar_->isHidden();
    findBar_->show();
    findBar_->FindEdit->setFocus(Qt::ShortcutFocusReason);
    findBar_->FindEdit->selectAll();
    if (wasHidden)
        findTextChanged();
}

void TMainForm::closeFind() {
    // Hidden before the repaint, because rowMarks gives no marks for a hidden bar and the old ones
    // vanish that way.
    findBar_->hide();
    finder_->stop();
    EView->viewport()->update();
    EView->setFocus(Qt::OtherFocusReason);
}

void TMainForm::findTextChanged() {
    EView->viewport()->update();
    finder_->restart();
}

// F3 works with the bar closed too: it is opened first, which also restarts the search for the
// text left in it. The step then starts from the selected row.
void TMainForm::findNext(bool backwards) {
    if (findBar_->isHidden())
        openFind();
    finder_->findNext(EView->selectedRow(), backwards);
}

void TMainForm::editHighlightRules() {
    HighlightRulesDialog dialog(highlight_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The old rules are kept to compare the first ones. mid(0, 1) gives an empty list when there
    // are no rules, so adding the first rule or removing the last counts as a change without
    // reading past the end.
    const HighlightRules before = std::exchange(highlight_, dialog.rules());
    EView->viewport()->update();
    // The strip marks the rows of the first rule alone.
    if (highlight_.rules().mid(0, 1) != before.rules().mid(0, 1))
        countRowsByTime(RowsChange::Replaced);
    SaveHighlightRules(highlight_, *this);
}

// A negative index from firstMatch means that no rule applies, and the row gets the default
// RowColours.
RowColours TMainForm::rowColours(int row) const {
    const int rule = highlight_.firstMatch(table_.rowLine(row));
    return rule < 0 ? RowColours() : rowColoursOf(highlight_.rules()[rule], EView->palette());
}

// An open bar with an empty text gives no marks either; otherwise each run found in the row's
// fields becomes one mark.
QList<CellMark> TMainForm::rowMarks(int row) const {
    const FindText what = findBar_->findText();
    if (findBar_->isHidden() || what.text.isEmpty())
        return {};
    QList<CellMark> marks;
    for (const FieldRun& run : findInFields(table_.rowLine(row), what))
        marks.append({int(run.field), run.start, run.length});
    return marks;
}

void TMainForm::setFollowing(bool on) {
    follow_.follow = on;
    // Keeps the action in step when the call did not come from it. setChecked then emits toggled,
    // which enters this method again; that inner call finds the action already set and goes no
    // deeper.
    if (followAction_->isChecked() != on)
        followAction_->setChecked(on);
    followState_.clear();
    followStateIsError_ = false;
    startFollowing();
    SaveFollowSettings(follow_, *this);
    // What was written while nobody looked shows at once.
    if (on)
        lookAgain();
}

void TMainForm::setFollowInterval(int seconds) {
    // A value under the minimum is raised to it. startFollowing then stops the old poll and begins
    // one with the new interval.
    follow_.intervalSeconds = std::max(FollowSettings::MinimumIntervalSeconds, seconds);
    startFollowing();
    SaveFollowSettings(follow_, *this);
}

// Stops the old watch first, so a file watch and a poll do not run side by side. Switched off, it
// also abandons a running look; a server is polled, with 5 seconds passed as 5000 milliseconds,
// and local files are watched. A server whose day is not loaded gets no poll.
void TMainForm::startFollowing() {
    followWatch_->stop();
    if (!follow_.follow) {
        followWork_.cancel();
    } else if (followed_.isRemote()) {
        if (!followed_.isEmpty())
            followWatch_->pollEvery(follow_.intervalSeconds * 1000);
    } else {
        watchFollowedFiles();
    }
    updateFollowNote();
}

void TMainForm::watchFollowedFiles() {
    QStringList paths;
    for (const FollowedFile& file : followed_.files().files())
        paths.append(file.path);
    if (!paths.isEmpty())
        followWatch_->watchFiles(paths);
}

void TMainForm::lookAgain() {
    // Nothing changes under a dialog or under work that holds the window.
    if (!follow_.follow || followWork_.isBusy() || isWorking() || QApplication::activeModalWidget())
        return;
    if (followed_.isEmpty())
        return;
    // The look works on this copy of the lines, rows and hidden count. The filter stays empty
    // while the table is unfiltered, even though filter_ may still hold values.
    ShownRows shown{table_.EventLines, table_.rows(), otherTypesHidden_, std::nullopt};
    if (table_.FilterActive)
        shown.filter = filter_;
    // followed_ is copied in, and the look returns a new state instead of changing the window's.
    // The table's version is noted now, so that showFollowed can tell whether the lines are still
    // those the look began with.
    followWork_.start<FollowUpdate>(
        [followed = followed_, shown = std::move(shown)](LoadReport& report) {
            return followed.lookAgain(shown, report);
        },
        [this, version = table_.version()](FollowUpdate update) {
            showFollowed(std::move(update), version);
        });
}

// A result that comes too late is dropped whole, its new state of followed_ included. Taking that
// state without the lines would make the next look skip them.
void TMainForm::showFollowed(FollowUpdate update, int version) {
    // The lines changed since the look began: the next look reads it again.
    if (version != table_.version() || !follow_.follow)
        return;
    const FollowStep& step = update.step;
    if (update.followed)
        followed_ = std::move(*update.followed);
    // A failure shows until a look succeeds, a file read again until the next growth.
    const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    if (!step.error.isEmpty())
        followState_ = QStringLiteral("%1 (%2)").arg(step.error, now);
    else if (!step.reread.isEmpty())
        followState_ = QStringLiteral("%1 changed and was read again (%2)")
                           .arg(step.reread.join(QStringLiteral(", ")), now);
    else if (step.changed || followStateIsError_)
        followState_.clear();
    // Set after the branches above, which need the flag of the look before: a look that succeeds
    // without growth clears an old error but leaves the note on a file read again.
    followStateIsError_ = !step.error.isEmpty();
    shownFiles_ += int(step.added.size());
    if (step.changed) {
        // Must be read before grow changes the count. With 100 rows and row 99 selected, 5 new
        // rows move the selection to row 104; with any earlier row selected it is left alone.
        const int lastRow = EView->rowCount() - 1;
        const bool followEnd = EView->selectedRow() == lastRow;
        table_.grow(step.lines, update.rows.rows, step.keptLines);
        showOtherTypesHidden(update.rows.otherTypesHidden);
        // The count is tested again because the filter may have dropped every line that was added,
        // leaving the list empty.
        if (followEnd && EView->rowCount() > 0)
            goToRow(EView->rowCount() - 1);
        lastGrew_ = QTime::currentTime();
    }
    // A new day's file, or a file made again under its name, is watched too.
    if (!followed_.isRemote())
        watchFollowedFiles();
    UpdateStatusBar();
    updateFollowNote();
}

// Builds the note from the following state, and gives an empty text when following is off. With
// growth and a file read again it reads like "Following, last grew at 10:15:00; app.log changed
// and was read again (10:15:00)".
QString TMainForm::followNote() const {
    if (!follow_.follow)
        return {};
    if (followed_.isEmpty())
        return followed_.isRemote() ? QStringLiteral("Following: today's day is not loaded")
                                    : QStringLiteral("Following: no files loaded");
    QString note = QStringLiteral("Following");
    if (lastGrew_.isValid())
        note += QStringLiteral(", last grew at ") + lastGrew_.toString(QStringLiteral("HH:mm:ss"));
    if (!followState_.isEmpty())
        note += QStringLiteral("; ") + followState_;
    return note;
}

// The label does not follow the state by itself: a method that changes follow_, followed_,
// followState_ or lastGrew_ has to call this afterwards.
void TMainForm::updateFollowNote() {
    followNote_->setText(followNote());
}
