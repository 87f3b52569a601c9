/*
 * Runs a dialog that picks event log files from a local folder or from a server and loads the
 * selected ones into the caller's LoadedEvents. Click handlers read the widgets on the UI thread,
 * copy what a job needs into a lambda and start it on work_; a second lambda takes the result and
 * fills a list or closes the dialog. work_.onStopped is set ahead of every start, so that the
 * status line left by a stopped job suits that job. The connection fields come from settings_ at
 * the end of construction and go back to it in done().
 */
#include "ui/FileSelect.h"

#include "settings/TrustedCertificates.h"
#include "sources/LocalEventFiles.h"
#include "ui/CertificateQuestion.h"
#include "ui/HandlerGuard.h"
#include "ui/ShBrowseU.h"
#include "ui/WindowFonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr QSize DesignClientSize(624, 442);
constexpr QSize MinimumSize(640, 480);
// The width of a page's client area at the design size; controls that
// stretch keep their distance to its right edge.
constexpr int DesignPageWidth = 616;
constexpr int TabWidth = 175;

// Entries in ascending text order, letter case ignored.
class ListEntry : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override {
        return LocalEventFiles::listsBefore(text(), other.text());
    }
};

class FixedWidthTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override {
        return {TabWidth, QTabBar::tabSizeHint(index).height()};
    }
};

class PageControl : public QTabWidget {
public:
    // setTabBar is protected in QTabWidget, hence this subclass, and the bar must be in place
    // before the first tab is added.
    explicit PageControl(QWidget* parent)
        : QTabWidget(parent) {
        setTabBar(new FixedWidthTabBar(this));
    }
};

// Every character of a password shown as "*".
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

template <class Widget> Widget* place(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption,
                    const QRect& geometry) {
    auto* b = place(new QPushButton(caption, parent), name, geometry);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit would
    // then click one; here keyPressEvent deals with Enter.
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, QPoint at) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->adjustSize();
    l->move(at);
    return l;
}

QListWidget* fileList(QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSortingEnabled(true);
    list->setUniformItemSizes(true);
    return list;
}

int selectedCount(const QListWidget* list) {
    return int(list->selectedItems().size());
}

// The texts of the selected entries, in list order.
QStringList selectedEntries(const QListWidget* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            entries.append(list->item(i)->text());
    return entries;
}

// Refills a list with names already in its order, all at once: adding them
// one by one to a sorted list takes time that grows with the square of their
// number.
void fillList(QListWidget* list, const QStringList& names) {
    // With sorting on, addItem would search for each entry's place; with it off, entries are
    // appended as they come, so names must already follow ListEntry's order.
    list->setSortingEnabled(false);
    list->clear();
    for (const QString& name : names)
        list->addItem(new ListEntry(name));
    list->setSortingEnabled(true);
}

// The certificates the user trusted, in the settings store; read and
// written from the thread of the request that needs them.
class StoredCertificateTrust : public CertificateTrust {
public:
    QString readTrustedCertificates() override { return loadTrustedCertificates(); }
    void writeTrustedCertificates(const QString& text) override { storeTrustedCertificates(text); }
};

} // namespace

struct TFileSelectForm::RemoteClient {
    explicit RemoteClient(HttpOptions options)
        : files(trust, std::move(options)) {}
    // Stands before files because files is built from it: members are constructed in the order
    // they are declared and destroyed in reverse, so trust is there for the whole life of files.
    StoredCertificateTrust trust;
    RemoteEventFiles files;
};

TFileSelectForm::TFileSelectForm(LoadedEvents& loaded, QWidget* parent, HttpOptions httpOptions)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , loaded_(loaded)
    , remote_(std::make_shared<RemoteClient>(std::move(httpOptions)))
    , listFolder_(LocalEventFiles::ListLogFolder) {
    setObjectName(QStringLiteral("FileSelectForm"));
    setWindowTitle(QStringLiteral("Select Event Files To View"));
    setFont(windowFont());
    setMinimumSize(MinimumSize);
    // Qt raises a size below the minimum set just before, so 624 by 442 becomes at least 640 by
    // 480.
    resize(DesignClientSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageControl1 = new PageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // The local page.
    LocalPage = new QWidget;
    LocalPage->setObjectName(QStringLiteral("LocalPage"));
    auto* localLayout = new QVBoxLayout(LocalPage);
    localLayout->setContentsMargins(0, 0, 0, 0);
    localLayout->setSpacing(0);
    Panel2 = new QWidget(LocalPage);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(41);
    Panel2->installEventFilter(this);
    SelectFolderBtn =
        button(Panel2, "SelectFolderBtn", QStringLiteral("Select Folder"), {8, 8, 97, 25});
    FolderPanel = place(new QLabel(Panel2), "FolderPanel", {112, 8, 497, 25});
    FolderPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Keeps a folder name that looks like HTML from being rendered as rich text. OKBtnClick reads
    // the folder back from this label, so it must hold the bare path.
    FolderPanel->setTextFormat(Qt::PlainText);
    LocalFileList = fileList(LocalPage, "LocalFileList");
    localLayout->addWidget(Panel2);
    localLayout->addWidget(LocalFileList);
    PageControl1->tabBar()->setObjectName(QStringLiteral("PageTabs"));
    PageControl1->addTab(LocalPage, QStringLiteral("Local Event Files"));

    // The remote page, its controls created in tab order.
    RemotePage = new QWidget;
    RemotePage->setObjectName(QStringLiteral("RemotePage"));
    auto* remoteLayout = new QVBoxLayout(RemotePage);
    remoteLayout->setContentsMargins(0, 0, 0, 0);
    remoteLayout->setSpacing(0);
    Panel3 = new QWidget(RemotePage);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(57);
    Panel3->installEventFilter(this);
    Label1 = label(Panel3, "Label1", QStringLiteral("IP Address"), {124, 8});
    Label2 = label(Panel3, "Label2", QStringLiteral("File Port"), {287, 8});
    Label3 = label(Panel3, "Label3", QStringLiteral("API Path"), {346, 8});
    IPEdit = place(new QLineEdit(Panel3), "IPEdit", {124, 24, 157, 21});
    PortEdit = place(new QLineEdit(Panel3), "PortEdit", {287, 24, 53, 21});
    APIPath = place(new QLineEdit(Panel3), "APIPath", {344, 24, 110, 21});
    PWEdit = place(new QLineEdit(Panel3), "PWEdit", {460, 24, 141, 21});
    PWEdit->setEchoMode(QLineEdit::Password);
    auto* stars = new StarPasswordStyle;
    // setStyle takes no ownership, so the dialog is made the style's parent and deletes it.
    stars->setParent(this);
    PWEdit->setStyle(stars);
    RemoteGetBtn = button(Panel3, "RemoteGetBtn", QStringLiteral("Get List"), {8, 16, 97, 25});
    RememberPW = place(new QCheckBox(QStringLiteral("Remember API Password"), Panel3), "RememberPW",
                       {460, 6, 141, 17});
    // Room for its caption in whatever font stands in for the designed one.
    RememberPW->resize(std::max(141, RememberPW->sizeHint().width()), 17);
    RemoteFileList = fileList(RemotePage, "RemoteFileList");
    // Each edit is named by its label; the password's stands in the check
    // box's caption above it.
    Label1->setBuddy(IPEdit);
    Label2->setBuddy(PortEdit);
    Label3->setBuddy(APIPath);
    PWEdit->setAccessibleName(QStringLiteral("API Password"));
    LocalFileList->setAccessibleName(QStringLiteral("Local event files"));
    RemoteFileList->setAccessibleName(QStringLiteral("Remote event files"));
    remoteLayout->addWidget(Panel3);
    remoteLayout->addWidget(RemoteFileList);
    PageControl1->addTab(RemotePage, QStringLiteral("Remote Event Files"));
    layout->addWidget(PageControl1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // A label rather than the bar's painted message, so a screen reader
    // reads it and hears it change.
    statusLine_ = new QLabel(StatusBar1);
    statusLine_->setObjectName(QStringLiteral("StatusLine"));
    statusLine_->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(statusLine_, 1);
    layout->addWidget(StatusBar1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setFixedHeight(41);
    Panel1->installEventFilter(this);
    AllBtn = button(Panel1, "AllBtn", QStringLiteral("Select All"), {175, 8, 75, 25});
    OKBtn = button(Panel1, "OKBtn", QStringLiteral("OK"), {275, 8, 75, 25});
    CancelBtn = button(Panel1, "CancelBtn", QStringLiteral("Cancel"), {375, 8, 75, 25});
    layout->addWidget(Panel1);

    // Top to bottom: the tabs, the page shown, then the button row.
    tabOrder_ = FocusChain({PageControl1->tabBar(), SelectFolderBtn, LocalFileList, IPEdit,
                            PortEdit, APIPath, PWEdit, RemoteGetBtn, RememberPW, RemoteFileList,
                            AllBtn, OKBtn, CancelBtn});
    PageControl1->tabBar()->setFocus();

    connect(AllBtn, &QPushButton::clicked, this, guarded(this, &TFileSelectForm::AllBtnClick));
    connect(OKBtn, &QPushButton::clicked, this, guarded(this, &TFileSelectForm::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SelectFolderBtn, &QPushButton::clicked, this,
            guarded(this, &TFileSelectForm::SelectFolderBtnClick));
    connect(RemoteGetBtn, &QPushButton::clicked, this,
            guarded(this, &TFileSelectForm::RemoteGetBtnClick));
    // Connected only after both pages were added: the first addTab changes the current index, and
    // at that moment statusLine_ had not been created.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            guarded(this, &TFileSelectForm::ShowSelectionCount));
    for (QListWidget* list : {LocalFileList, RemoteFileList}) {
        list->installEventFilter(this);
        connect(list, &QListWidget::itemSelectionChanged, this,
                guarded(this, &TFileSelectForm::ShowSelectionCount));
        connect(list, &QListWidget::itemDoubleClicked, OKBtn, &QPushButton::click);
    }

    work_.onStatus = [this](const QString& text) { setStatusText(text); };
    work_.onTrust = [this](const HttpCertificate& certificate, bool changed) {
        return askToTrust(this, certificate, changed);
    };

    runGuarded(this, [this] { FormCreate(); });
}

// The controls go after this object, and may signal as they go.
TFileSelectForm::~TFileSelectForm() {
    // The child widgets are deleted by the base class, after this class's own members are gone. A
    // page change or selection change sent that late would run ShowSelectionCount on a form
    // already half destroyed, so these three are cut off first.
    for (QObject* control :
         {static_cast<QObject*>(PageControl1), static_cast<QObject*>(LocalFileList),
          static_cast<QObject*>(RemoteFileList)})
        control->disconnect(this);
}

void TFileSelectForm::FormCreate() {
    // Emptied as soon as the dialog is built, so a caller whose user cancels is left with no
    // earlier events.
    loaded_.LoadedLines.clear();
    loaded_.LoadedFileCount = 0;
    ConnectionFields fields{IPEdit->text(),          PortEdit->text(), APIPath->text(),
                            RememberPW->isChecked(), PWEdit->text(),   LastFolder_};
    try {
        settings_.ReadConnectionSettings(fields);
    } catch (...) {
        // done() writes back whatever the edits hold, so leaving out the values already read could
        // overwrite them in the store with blanks.
        showFields(fields); // what was read before the bad value
        throw;
    }
    showFields(fields);
}

void TFileSelectForm::showFields(const ConnectionFields& fields) {
    IPEdit->setText(fields.ServerIP);
    PortEdit->setText(fields.FilePort);
    APIPath->setText(fields.APIPath);
    RememberPW->setChecked(fields.RememberPW);
    PWEdit->setText(fields.Password);
    // Only remembered as the starting point for the picker; FolderPanel and the local list stay
    // empty until showFolder runs.
    LastFolder_ = fields.LastFolder;
}

void TFileSelectForm::done(int result) {
    // accept(), reject() and closing the window all end in done(), so the fields are saved on
    // Cancel as well as on OK. Work is cancelled first, while the dialog and its widgets still
    // stand.
    work_.cancel();
    runGuarded(this, [this] { FormCloseQuery(); });
    QDialog::done(result);
}

void TFileSelectForm::FormCloseQuery() {
    // The values are matched to ConnectionFields by position, and five of the six are strings, so
    // two in the wrong order would still compile.
    settings_.WriteConnectionSettings({IPEdit->text(), PortEdit->text(), APIPath->text(),
                                       RememberPW->isChecked(), PWEdit->text(), LastFolder_});
}

void TFileSelectForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    runGuarded(this, [this] { ShowSelectionCount(); });
}

bool TFileSelectForm::eventFilter(QObject* watched, QEvent* event) {
    // The panels have no layout, so their controls are adjusted here. At the design width of 616,
    // FolderPanel ends at 112 + 497 = 609 and PWEdit at 460 + 141 = 601, which gives right margins
    // of 7 and 15. On a panel 800 wide, FolderPanel becomes 800 - 7 - 112 = 681 wide.
    if (event->type() == QEvent::Resize) {
        if (watched == Panel1)
            Panel1Resize();
        else if (watched == Panel2)
            stretchToRight(FolderPanel, DesignPageWidth - 609);
        else if (watched == Panel3)
            stretchToRight(PWEdit, DesignPageWidth - 601);
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->keyCombination() ==
                                                 QKeyCombination(Qt::ControlModifier, Qt::Key_A)) {
        if (auto* list = qobject_cast<QListWidget*>(watched)) {
            // Handled here and nowhere else.
            list->selectAll();
            runGuarded(this, [this] { ShowSelectionCount(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFileSelectForm::focusNextPrevChild(bool next) {
    return tabOrder_.move(next) || QDialog::focusNextPrevChild(next);
}

// Enter presses the focused button; Ctrl+Tab turns the pages from anywhere
// in the dialog, not only from inside the page control.
void TFileSelectForm::keyPressEvent(QKeyEvent* event) {
    if (pressFocusedButton(*event))
        return;
    // Shift+Tab arrives as Key_Backtab with the Shift modifier still set, so the way back needs a
    // key code of its own.
    const bool back = event->keyCombination() ==
                      QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab);
    if (back || event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Tab)) {
        const int pages = PageControl1->count();
        // Adding pages keeps the left side of the remainder from going negative: with two pages,
        // going back from page 0 gives (0 - 1 + 2) % 2 = 1, and going forward from page 1 gives (1
        // + 1 + 2) % 2 = 0.
        PageControl1->setCurrentIndex((PageControl1->currentIndex() + (back ? -1 : 1) + pages) %
                                      pages);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFileSelectForm::Panel1Resize() {
    // Centres OK and sets the other two 100 pixels to either side, which leaves 25 between buttons
    // 75 wide. On a panel 624 wide this gives 312 - 37 = 275 for OK, 175 for Select All and 375
    // for Cancel, the positions used in the constructor.
    const int ok = Panel1->width() / 2 - OKBtn->width() / 2;
    OKBtn->move(ok, OKBtn->y());
    AllBtn->move(ok - 100, AllBtn->y());
    CancelBtn->move(ok + 100, CancelBtn->y());
}

void TFileSelectForm::stretchToRight(QWidget* control, int rightMargin) {
    QWidget* panel = control->parentWidget();
    // x() is relative to the panel, so control must be its direct child. The left edge stays put,
    // and a panel too narrow for the margin gives width 0 instead of a negative one.
    control->resize(std::max(0, panel->width() - rightMargin - control->x()), control->height());
}

QListWidget* TFileSelectForm::shownList() const {
    return PageControl1->currentWidget() == LocalPage ? LocalFileList : RemoteFileList;
}

QString TFileSelectForm::statusText() const {
    return statusLine_->text();
}

RemoteConnection TFileSelectForm::connection() const {
    return {IPEdit->text(), PortEdit->text(), APIPath->text(), PWEdit->text()};
}

void TFileSelectForm::setStatusText(const QString& text) {
    statusLine_->setText(text);
}

void TFileSelectForm::ShowSelectionCount() {
    const QListWidget* list = shownList();
    // An empty list gives an empty status; with three of twelve entries selected it reads " Files
    // Selected: 3 of 12".
    setStatusText(list->count() == 0 ? QString()
                                     : QStringLiteral(" Files Selected: %1 of %2")
                                           .arg(selectedCount(list))
                                           .arg(list->count()));
}

void TFileSelectForm::OKBtnClick() {
    // A second click or a double-click during a job does nothing, so loaded_ is not cleared under
    // a running load.
    if (work_.isBusy())
        return;
    // Every attempt empties the loaded lines first; the count starts anew
    // only once the first checks pass.
    loaded_.LoadedLines.clear();
    work_.onStopped = [this] { ShowSelectionCount(); };
    if (PageControl1->currentWidget() == LocalPage) {
        const QStringList names = selectedEntries(LocalFileList);
        if (names.isEmpty()) {
            showError(QStringLiteral("No files selected"));
            return;
        }
        loaded_.LoadedFileCount = 0;
        // The folder and the names are copied into the job, since it runs off the UI thread while
        // the widgets may change. The false passed to loadEnded makes a failed local load leave
        // the status line alone.
        work_.start<LoadResult>(
            [folder = FolderPanel->text(), names](LoadReport& report) {
                return LocalEventFiles::LoadLocalFiles(folder, names, report);
            },
            [this](const LoadResult& result) { loadEnded(result, false); });
        return;
    }
    const QStringList entries = selectedEntries(RemoteFileList);
    if (entries.isEmpty()) {
        showError(QStringLiteral("No files selected"));
        return;
    }
    const RemoteConnection fields = connection();
    if (const QString blank = CheckRemoteFields(fields); !blank.isEmpty()) {
        showError(blank);
        return;
    }
    loaded_.LoadedFileCount = 0;
    // The lines keep the client, which may outlive the dialog, and the fields.
    const auto source = std::make_shared<const RemoteSource>(
        RemoteSource{std::shared_ptr<RemoteEventFiles>(remote_, &remote_->files), fields});
    // source points at files but shares ownership of the whole RemoteClient, so the trust object
    // that files was built with also lives as long as any holder of source.
    work_.start<LoadResult>(
        [source, entries](LoadReport& report) { return fetchDays(source, entries, report); },
        [this](const LoadResult& result) { loadEnded(result, true); });
}

void TFileSelectForm::loadEnded(const LoadResult& result, bool remote) {
    // Taken over on failure too, so the caller sees what the result carries, not the lines and
    // count from before.
    loaded_ = result.events;
    if (!result.failed()) {
        accept(); // the status keeps the last day's text
        return;
    }
    if (remote)
        ShowSelectionCount();
    showErrorBox(this, result.error, result.detail);
}

void TFileSelectForm::AllBtnClick() {
    shownList()->selectAll();
    // Shown outright, because a list that is already wholly selected sends no selection signal,
    // while the status line may still hold other text, such as that of an earlier job.
    ShowSelectionCount();
}

void TFileSelectForm::SelectFolderBtnClick() {
    QString folder = LocalEventFiles::InitialLogFolder(LastFolder_);
    {
        TShBrowse browse;
        browse.setCaption(QStringLiteral("Browse for folder"));
        browse.setUserMessage(QStringLiteral("Select event logs folder"));
        browse.setInitFolder(folder);
        // A cancelled picker gives an empty folder, and the return below then keeps the present
        // folder and list.
        folder = browse.Execute() ? browse.Folder() : QString();
    }
    if (folder.isEmpty())
        return;
    showFolder(folder);
}

void TFileSelectForm::showFolder(const QString& folder) {
    LastFolder_ = folder;
    FolderPanel->setText(folder);
    // The old names go at once, because OKBtnClick pairs the selected names with the folder now in
    // FolderPanel.
    LocalFileList->clear();
    work_.onStopped = [this] { ShowSelectionCount(); };
    // The job holds its own copies of listFolder_ and folder, so it needs no access to the dialog
    // while it runs.
    work_.start<QStringList>([list = listFolder_, folder](LoadReport&) { return list(folder); },
                             [this](const QStringList& names) {
                                 fillList(LocalFileList, names);
                                 ShowSelectionCount();
                             });
}

void TFileSelectForm::RemoteGetBtnClick() {
    if (work_.isBusy())
        return;
    // Cleared before the fields are checked, so days from an earlier server do not stay beside
    // changed fields.
    RemoteFileList->clear();
    setStatusText(QString());
    const RemoteConnection fields = connection();
    if (const QString blank = CheckRemoteFields(fields); !blank.isEmpty()) {
        showError(blank);
        return;
    }
    work_.onStopped = [this] { setStatusText(QString()); };
    // The job holds remote_ itself, which keeps the client alive if the dialog goes first.
    work_.start<DayList>([remote = remote_, fields](
                             LoadReport& report) { return remote->files.listDays(fields, report); },
                         [this](const DayList& list) { daysListed(list); });
}

void TFileSelectForm::daysListed(const DayList& list) {
    if (!list.error.isEmpty()) {
        setStatusText(QString());
        showErrorBox(this, list.error, list.detail);
        return;
    }
    fillList(RemoteFileList, list.entries);
    ShowSelectionCount();
}

// settings_ was given this object as its SettingsUi, so its messages also reach the user here,
// besides those of the click handlers.
void TFileSelectForm::showError(const QString& message, const QString& detail) {
    showErrorBox(this, message, detail);
}
