#include "ui/FileSelect.h"

#include "settings/TrustedCertificates.h"
#include "ui/BackgroundLoad.h"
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

template <class Widget>
Widget* place(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption,
                    const QRect& geometry) {
    auto* b = place(new QPushButton(caption, parent), name, geometry);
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

} // namespace

TFileSelectForm::TFileSelectForm(LoadedEvents& loaded, QWidget* parent, HttpOptions httpOptions)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , loaded_(loaded)
    , remote_(*this, loaded_, *this, std::move(httpOptions)) {
    setObjectName(QStringLiteral("FileSelectForm"));
    setWindowTitle(QStringLiteral("Select Event Files To View"));
    setFont(windowFont());
    setMinimumSize(MinimumSize);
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
    SelectFolderBtn = button(Panel2, "SelectFolderBtn", QStringLiteral("Select Folder"),
                             {8, 8, 97, 25});
    FolderPanel = place(new QLabel(Panel2), "FolderPanel", {112, 8, 497, 25});
    FolderPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FolderPanel->setTextFormat(Qt::PlainText);
    LocalFileList = fileList(LocalPage, "LocalFileList");
    localLayout->addWidget(Panel2);
    localLayout->addWidget(LocalFileList);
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
    stars->setParent(this);
    PWEdit->setStyle(stars);
    RemoteGetBtn = button(Panel3, "RemoteGetBtn", QStringLiteral("Get List"), {8, 16, 97, 25});
    RememberPW = place(new QCheckBox(QStringLiteral("Remember API Password"), Panel3), "RememberPW",
                       {460, 6, 141, 17});
    // Room for its caption in whatever font stands in for the designed one.
    RememberPW->resize(std::max(141, RememberPW->sizeHint().width()), 17);
    RemoteFileList = fileList(RemotePage, "RemoteFileList");
    remoteLayout->addWidget(Panel3);
    remoteLayout->addWidget(RemoteFileList);
    PageControl1->addTab(RemotePage, QStringLiteral("Remote Event Files"));
    layout->addWidget(PageControl1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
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

    // The button row first, then the page control and what it holds.
    setTabOrder(AllBtn, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, PageControl1);
    setTabOrder(PageControl1, SelectFolderBtn);
    setTabOrder(SelectFolderBtn, LocalFileList);
    setTabOrder(LocalFileList, IPEdit);
    setTabOrder(IPEdit, PortEdit);
    setTabOrder(PortEdit, APIPath);
    setTabOrder(APIPath, PWEdit);
    setTabOrder(PWEdit, RemoteGetBtn);
    setTabOrder(RemoteGetBtn, RememberPW);
    setTabOrder(RememberPW, RemoteFileList);

    connect(AllBtn, &QPushButton::clicked, this, guarded(this, &TFileSelectForm::AllBtnClick));
    connect(OKBtn, &QPushButton::clicked, this, guarded(this, &TFileSelectForm::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SelectFolderBtn, &QPushButton::clicked, this,
            guarded(this, &TFileSelectForm::SelectFolderBtnClick));
    connect(RemoteGetBtn, &QPushButton::clicked, this,
            guarded(this, &TFileSelectForm::RemoteGetBtnClick));
    connect(PageControl1, &QTabWidget::currentChanged, this,
            guarded(this, &TFileSelectForm::ShowSelectionCount));
    for (QListWidget* list : {LocalFileList, RemoteFileList}) {
        list->installEventFilter(this);
        connect(list, &QListWidget::itemSelectionChanged, this,
                guarded(this, &TFileSelectForm::ShowSelectionCount));
        connect(list, &QListWidget::itemDoubleClicked, OKBtn, &QPushButton::click);
    }

    runGuarded(this, [this] { FormCreate(); });
}

// The controls go after this object, and may signal as they go.
TFileSelectForm::~TFileSelectForm() {
    for (QObject* control : {static_cast<QObject*>(PageControl1), static_cast<QObject*>(LocalFileList),
                             static_cast<QObject*>(RemoteFileList)})
        control->disconnect(this);
}

void TFileSelectForm::FormCreate() {
    loaded_.LoadedLines.clear();
    loaded_.LoadedFileCount = 0;
    ConnectionFields fields{IPEdit->text(), PortEdit->text(), APIPath->text(),
                            RememberPW->isChecked(), PWEdit->text(), local_.LastFolder};
    try {
        settings_.ReadConnectionSettings(fields);
    } catch (...) {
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
    local_.LastFolder = fields.LastFolder;
}

void TFileSelectForm::done(int result) {
    runGuarded(this, [this] { FormCloseQuery(); });
    QDialog::done(result);
}

void TFileSelectForm::FormCloseQuery() {
    settings_.WriteConnectionSettings({IPEdit->text(), PortEdit->text(), APIPath->text(),
                                       RememberPW->isChecked(), PWEdit->text(),
                                       local_.LastFolder});
}

void TFileSelectForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    runGuarded(this, [this] { ShowSelectionCount(); });
}

bool TFileSelectForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == Panel1)
            Panel1Resize();
        else if (watched == Panel2)
            stretchToRight(FolderPanel, DesignPageWidth - 609);
        else if (watched == Panel3)
            stretchToRight(PWEdit, DesignPageWidth - 601);
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->keyCombination() ==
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

void TFileSelectForm::Panel1Resize() {
    const int ok = Panel1->width() / 2 - OKBtn->width() / 2;
    OKBtn->move(ok, OKBtn->y());
    AllBtn->move(ok - 100, AllBtn->y());
    CancelBtn->move(ok + 100, CancelBtn->y());
}

void TFileSelectForm::stretchToRight(QWidget* control, int rightMargin) {
    QWidget* panel = control->parentWidget();
    control->resize(std::max(0, panel->width() - rightMargin - control->x()), control->height());
}

QListWidget* TFileSelectForm::shownList() const {
    return PageControl1->currentWidget() == LocalPage ? LocalFileList : RemoteFileList;
}

QString TFileSelectForm::statusText() const {
    return StatusBar1->currentMessage();
}

template <class F> auto TFileSelectForm::onUi(F f) const -> decltype(f()) {
    auto* self = const_cast<TFileSelectForm*>(this);
    if constexpr (std::is_void_v<decltype(f())>) {
        BackgroundLoad::runOnUiThread(self, f);
    } else {
        decltype(f()) result{};
        BackgroundLoad::runOnUiThread(self, [&] { result = f(); });
        return result;
    }
}

void TFileSelectForm::ShowSelectionCount() {
    onUi([this] {
        const QListWidget* list = shownList();
        if (list->count() == 0)
            StatusBar1->clearMessage();
        else
            StatusBar1->showMessage(QStringLiteral(" Files Selected: %1 of %2")
                                        .arg(selectedCount(list))
                                        .arg(list->count()));
    });
}

void TFileSelectForm::OKBtnClick() {
    const bool localPage = PageControl1->currentWidget() == LocalPage;
    bool loaded = false;
    BackgroundLoad load(this);
    try {
        load.run([&] {
            loaded = localPage ? local_.LoadLocalFiles(load) : remote_.LoadRemoteFiles(load);
        });
    } catch (const LoadCancelled&) {
        return; // like a failed load, without a message
    }
    if (loaded)
        accept();
}

void TFileSelectForm::AllBtnClick() {
    shownList()->selectAll();
    ShowSelectionCount();
}

void TFileSelectForm::SelectFolderBtnClick() {
    QString folder = local_.InitialLogFolder();
    {
        TShBrowse browse;
        browse.setCaption(QStringLiteral("Browse for folder"));
        browse.setUserMessage(QStringLiteral("Select event logs folder"));
        browse.setInitFolder(folder);
        folder = browse.Execute() ? browse.Folder() : QString();
    }
    if (folder.isEmpty())
        return;
    showFolder(folder);
}

void TFileSelectForm::showFolder(const QString& folder) {
    local_.ListLogFolder(folder);
    ShowSelectionCount();
}

void TFileSelectForm::RemoteGetBtnClick() {
    BackgroundLoad load(this);
    try {
        load.run([&] { remote_.RemoteGetBtnClick(load); });
    } catch (const LoadCancelled&) {
    }
}

void TFileSelectForm::clearLocalFiles() {
    onUi([this] { LocalFileList->clear(); });
}

void TFileSelectForm::addLocalFile(const QString& name) {
    onUi([&] { LocalFileList->addItem(new ListEntry(name)); });
}

int TFileSelectForm::localFileCount() const {
    return onUi([this] { return LocalFileList->count(); });
}

QString TFileSelectForm::localFile(int index) const {
    return onUi([&] { return LocalFileList->item(index)->text(); });
}

bool TFileSelectForm::isLocalFileSelected(int index) const {
    return onUi([&] { return LocalFileList->item(index)->isSelected(); });
}

int TFileSelectForm::localSelectedCount() const {
    return onUi([this] { return selectedCount(LocalFileList); });
}

QString TFileSelectForm::folderCaption() const {
    return onUi([this] { return FolderPanel->text(); });
}

void TFileSelectForm::setFolderCaption(const QString& folder) {
    onUi([&] { FolderPanel->setText(folder); });
}

QString TFileSelectForm::ipAddressText() const {
    return onUi([this] { return IPEdit->text(); });
}

QString TFileSelectForm::filePortText() const {
    return onUi([this] { return PortEdit->text(); });
}

QString TFileSelectForm::apiPathText() const {
    return onUi([this] { return APIPath->text(); });
}

QString TFileSelectForm::apiPasswordText() const {
    return onUi([this] { return PWEdit->text(); });
}

void TFileSelectForm::clearRemoteFiles() {
    onUi([this] { RemoteFileList->clear(); });
}

void TFileSelectForm::addRemoteFile(const QString& name) {
    onUi([&] { RemoteFileList->addItem(new ListEntry(name)); });
}

int TFileSelectForm::remoteFileCount() const {
    return onUi([this] { return RemoteFileList->count(); });
}

QString TFileSelectForm::remoteFile(int index) const {
    return onUi([&] { return RemoteFileList->item(index)->text(); });
}

bool TFileSelectForm::isRemoteFileSelected(int index) const {
    return onUi([&] { return RemoteFileList->item(index)->isSelected(); });
}

int TFileSelectForm::remoteSelectedCount() const {
    return onUi([this] { return selectedCount(RemoteFileList); });
}

void TFileSelectForm::setStatusText(const QString& text) {
    onUi([&] {
        if (text.isEmpty())
            StatusBar1->clearMessage();
        else
            StatusBar1->showMessage(text);
    });
}

void TFileSelectForm::showBusyCursor() {
    onUi([this] {
        ++busy_;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    });
}

void TFileSelectForm::showNormalCursor() {
    onUi([this] {
        // The client shows the normal cursor while it asks about a
        // certificate and once more when a request ends.
        if (busy_ > 0) {
            --busy_;
            QApplication::restoreOverrideCursor();
        }
    });
}

bool TFileSelectForm::trustCertificate(const HttpCertificate& certificate, bool changed) {
    return onUi([&] { return askToTrust(this, certificate, changed); });
}

void TFileSelectForm::showError(const QString& message) {
    onUi([&] { showErrorBox(this, message); });
}

QString TFileSelectForm::readTrustedCertificates() {
    return onUi([] { return loadTrustedCertificates(); });
}

void TFileSelectForm::writeTrustedCertificates(const QString& text) {
    onUi([&] { storeTrustedCertificates(text); });
}
