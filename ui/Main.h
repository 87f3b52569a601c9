#pragma once

#include "events/EventTable.h"
#include "events/FilterSettings.h"
#include "events/HighlightRules.h"
#include "settings/FollowSettings.h"
#include "settings/SettingsUi.h"
#include "settings/WindowSettings.h"
#include "sources/Following.h"
#include "sources/LoadedEvents.h"
#include "ui/BackgroundWork.h"
#include "ui/EventListView.h"
#include "ui/KeyboardFocus.h"

#include <memory>

#include <QTime>

#include <QMainWindow>

class FindBar;
class QAction;
class QFileDialog;
class QLabel;
class QPushButton;
class QToolButton;
class RowFinder;
class EventExporter;
class TimeStripCounts;
class QStatusBar;
class TFileSelectForm;
class TFilterForm;
class TimeStrip;
class FollowWatch;

// The main window: the four commands, the list of the rows shown and a
// three-panel status bar. It owns the event table and shows what the file
// selection delivers in `loaded`. Over the list a strip shows the rows over
// time; under it a bar finds rows by a text. Both do their counting and
// searching off the UI thread, and a rebuild cancels what was under way.
// Loads, filters and exports run off the UI thread too, with progress and
// Cancel; a rebuild either takes effect whole or leaves everything as it was.
class TMainForm : public QMainWindow, public EventTableView, public SettingsUi {
    Q_OBJECT
public:
    static inline const QString DesignCaption =
        QStringLiteral("Orvane - Event Log Viewer " TALLYGLASS_VERSION);
    static inline const QString NoRowsMatchText = QStringLiteral("No rows match the filters");

    explicit TMainForm(const LoadedEvents& loaded, QWidget* parent = nullptr);
    ~TMainForm() override;

    QWidget* TopPanel;
    QStatusBar* StatusBar1;
    EventListView* EView;
    QFileDialog* SaveDialog1;
    QWidget* ButtonPanel;
    QPushButton* SelectFilesBtn;
    QPushButton* SetFiltersBtn;
    QPushButton* RemoveFiltersBtn;
    QPushButton* ExportBtn;
    // Not among the four buttons: at the end of the strip's row.
    QToolButton* FollowBtn;
    QToolButton* HighlightRulesBtn;

    // The file selection dialog, made after this window.
    TFileSelectForm* FileSelectForm = nullptr;
    // The filter dialog, made after this window; it edits a copy of the
    // filter settings, which this window takes when the user applies it.
    TFilterForm* FilterForm = nullptr;

    EventTable& table() { return table_; }

    // The event table takes the loaded lines and shows them, through the
    // filters while they are active.
    void showLoadedEvents(const LoadedEvents& events);
    // Loads the event log files that paths stand for (files, or folders of
    // them) as the local page of the file selection would, and shows them.
    void openPaths(const QStringList& paths);
    // A load, a filter or an export is under way.
    bool isWorking() const;
    // How many files or days the lines shown came from.
    int shownFileCount() const { return shownFiles_; }

    void SelectFilesBtnClick();
    void SetFiltersBtnClick();
    // Makes settings the filter and filters the lines shown by it, as "Ok" in
    // the filter dialog does.
    void applyFilter(const FilterSettings& settings);
    void RemoveFiltersBtnClick();
    void ExportBtnClick();
    // Writes the rows shown to fileName off the UI thread, with progress and
    // Cancel; a cancelled or failed export leaves an old file as it was.
    void exportTo(const QString& fileName);
    // Cancels what the progress window would cancel.
    void cancelWork();
    void EViewData(ListItem& Item) const;
    void EViewSelectItem();
    // Copies the selected row as an event line.
    void copySelectedRow();

    // Shows the find bar with the focus in its text.
    void openFind();
    // Selects the next (or previous) row that holds the bar's text.
    void findNext(bool backwards);
    void closeFind();
    void setTimeStripShown(bool shown);

    // Follows the loaded files, or today's day of a server, as they grow.
    void setFollowing(bool on);
    bool isFollowing() const { return follow_.follow; }
    // How often a server's day is asked for again.
    void setFollowInterval(int seconds);
    // Looks at the followed logs now, unless a look or other work is under way.
    void lookAgain();
    bool isLooking() const { return followWork_.isBusy(); }
    // The strip's bars or marks are being counted.
    bool isCountingRows() const;
    // The status bar's note on following.
    QString followNote() const;

    // EventTableView
    void rowsChanged(int count, RowsChange change) override;
    int rowCount() const override;
    void repaintRows() override;
    void selectRow(int row) override;
    void makeVisible(int row) override;
    void UpdateStatusBar() override;

    // SettingsUi
    void showError(const QString& message, const QString& detail = {}) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void FormCreate();
    void LoadWindowSettings();
    void SaveWindowSettings();
    void FormResize();
    void TopPanelResize();
    void applyWindowSettings();
    void fitToScreen();
    // Shows rows of lines: the one way the table changes. What can fail
    // (running out of memory) comes first, so a failure changes nothing.
    void showRows(const LineList& lines, RowMap rows, bool filterActive, int files,
                  qsizetype otherTypesHidden = 0);
    // Filters lines off the UI thread, then shows what passed.
    void filterRows(const LineList& lines, int files);
    // Selects row and scrolls to it.
    void goToRow(int row);
    void findTextChanged();
    // Rows that only grew are counted on from the bars shown.
    void countRowsByTime(RowsChange change);
    // Offers the span dragged over on the strip as the filter's time range.
    void offerTimeRange(const QString& start, const QString& end);
    QList<CellMark> rowMarks(int row) const;
    RowColours rowColours(int row) const;
    void editHighlightRules();
    void showOtherTypesHidden(qsizetype count);
    // Starts watching what the lines shown came from, when following.
    void startFollowing();
    void watchFollowedFiles();
    void showFollowed(FollowUpdate update, int version);
    void updateFollowNote();
    // Says in the status bar which file changed since it was loaded, once a
    // pass or the list could not read it again.
    void noteChangedFile() const;

    const LoadedEvents& loaded_;
    EventTable table_{*this};
    HighlightRules highlight_ = HighlightRules::defaults();
    // What the rows pass while a filter is active.
    FilterSettings filter_;
    int shownFiles_ = 0;
    qsizetype otherTypesHidden_ = 0;
    FollowSettings follow_;
    FollowedLogs followed_;
    FollowWatch* followWatch_;
    QAction* followAction_;
    QLabel* followNote_;
    QLabel* changedFileNote_;
    QString followState_; // what a look found, for the note
    bool followStateIsError_ = false;
    QTime lastGrew_;
    WindowSettings window_;
    QLabel* statusPanels_[3];
    QLabel* otherTypesNote_;
    QString lastExportName_;
    TimeStrip* timeStrip_;
    FindBar* findBar_;
    // Goes before the table it reads.
    std::unique_ptr<RowFinder> finder_;
    std::unique_ptr<EventExporter> exporter_;
    std::unique_ptr<TimeStripCounts> stripCounts_;
    QAction* timeStripAction_;
    FocusChain tabOrder_;
    BackgroundWork loadWork_{this, BackgroundWork::Shows::Progress};
    BackgroundWork filterWork_{this, BackgroundWork::Shows::Progress, QStringLiteral("Filtering")};
    BackgroundWork followWork_{this, BackgroundWork::Shows::Nothing};
};
