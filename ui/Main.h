#pragma once

#include "events/EventTable.h"
#include "settings/SettingsUi.h"
#include "settings/WindowSettings.h"
#include "sources/LoadedEvents.h"
#include "ui/EventListView.h"
#include "ui/LatestWork.h"

#include <QMainWindow>

struct FindHit;
class FindBar;
class QAction;
class QFileDialog;
class QLabel;
class QPushButton;
class QStatusBar;
class TFileSelectForm;
class TFilterForm;
class TimeStrip;

// The main window: the four commands, the list of the rows shown and a
// three-panel status bar. It owns the event table and shows what the file
// selection delivers in `loaded`. Over the list a strip shows the rows over
// time; under it a bar finds rows by a text. Both do their counting and
// searching off the UI thread, and a rebuild cancels what was under way.
class TMainForm : public QMainWindow, public EventTableView, public SettingsUi {
    Q_OBJECT
public:
    static inline const QString DesignCaption = QStringLiteral("Orvane - Event Log Viewer 1.07");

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

    // The file selection dialog, made after this window.
    TFileSelectForm* FileSelectForm = nullptr;
    // The filter dialog, made after this window; it holds the filter settings.
    TFilterForm* FilterForm = nullptr;

    EventTable& table() { return table_; }

    // The event table takes the loaded lines and shows them, through the
    // filters while they are active.
    void showLoadedEvents();

    void SelectFilesBtnClick();
    void SetFiltersBtnClick();
    void RemoveFiltersBtnClick();
    void ExportBtnClick();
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
    // Selects the first row of a bucket of the strip.
    void timeStripClicked(int bucket);
    // Offers the span of buckets first to last as the filter's time range.
    void timeStripDragged(int first, int last);

    // EventTableView
    void setRowCount(int count) override;
    int rowCount() const override;
    void repaint() override;
    void selectRow(int row) override;
    void makeVisible(int row) override;
    void UpdateStatusBar() override;

    // SettingsUi
    void showError(const QString& message) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void LoadWindowSettings();
    void SaveWindowSettings();
    void FormResize();
    void TopPanelResize();
    void applyWindowSettings();
    // What follows every rebuild: the strip and the find count start anew.
    void rowsRebuilt();
    void findTextChanged();
    void countMatches();
    void countRowsByTime();
    void showFound(const FindHit& hit, bool backwards);
    QList<CellMark> rowMarks(int row) const;

    const LoadedEvents& loaded_;
    EventTable table_{*this};
    WindowSettings window_;
    QLabel* statusPanels_[3];
    QString lastExportName_;
    TimeStrip* timeStrip_;
    FindBar* findBar_;
    QAction* timeStripAction_;
    LatestWork findWork_{this};
    LatestWork countWork_{this};
    LatestWork stripWork_{this};
};
