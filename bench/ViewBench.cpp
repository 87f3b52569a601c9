// Times the main window's list over a month of logs, offscreen: a rebuild
// with its first paint, a jump to the last row, paging and scroll-bar drags,
// and the memory the view adds per row, also once a screen reader's table
// has been asked for cells all over the list. Beside it, the same rows in a
// QTableView over a model that splits lines on demand, as the reference.
// Then a full screen of rows painted with 20 highlight rules, beside the same
// with none. Given a second month, it measures that one after the first,
// alone, and prints each figure of the second beside the first's.
#include "bench/BenchSupport.h"
#include "bench/WindowBench.h"
#include "settings/HighlightSettings.h"
#include "ui/Main.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <random>

namespace {

// The reference: the rows through Qt's own item view.
class EventModel : public QAbstractTableModel {
public:
    explicit EventModel(const EventTable& table)
        : table_(table) {}
    void reset(int rows) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        const EventRow row = table_.row(index.row());
        return index.column() == 0 ? row.Time : index.column() == 1 ? row.Type : row.Description;
    }

private:
    const EventTable& table_;
    int rows_ = 0;
};

void press(QWidget* widget, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
}

QString ms(double seconds) {
    return QString::number(seconds * 1000, 'f', 2) + " ms";
}

QString perRow(double bytes, int rows) {
    return QString::number(bytes / std::max(rows, 1), 'f', 2) + " bytes/row";
}

constexpr int Steps = 200;
constexpr int Walk = 10'000;

// Nineteen rules that no row of a generated month matches, then one that
// many rows do: every row is judged against all twenty.
HighlightRules twentyRules() {
    using F = HighlightRule::Field;
    using P = HighlightRule::Paint;
    QList<HighlightRule> rules;
    const char* const none[] = {"refused",     "corrupt", "panic",     "assert",      "fatal",
                                "segfault",    "quota",   "throttled", "unreachable", "rollback",
                                "stack trace", "kernel",  "crashed",   "watchdog",    "core dump",
                                "invalid",     "denied",  "leak",      "stalled"};
    for (std::size_t i = 0; i < std::size(none); ++i)
        rules.append({QString::fromLatin1(none[i]), i % 3 == 0, i % 2 ? F::Type : F::Line,
                      i % 4 ? P::Background : P::Text, 0xF4A259});
    rules.append({QStringLiteral("Table"), false, F::Type, P::Background, 0x8CB4E0});
    return HighlightRules(rules);
}

// The settings' error box, for the bench's output.
class PrintedErrors : public SettingsUi {
public:
    void showError(const QString& message, const QString& detail) override {
        QTextStream(stderr) << message << " " << detail << "\n";
    }
};

// A full screen of rows, painted again and again at places spread over the
// list: the best of a few rounds, per paint.
struct RulePaint {
    QSize window;
    int rows = 0; // in a screen
    double none = 1e30;
    double twenty = 1e30;
    double judging = 1e30; // the rows of a screen against the twenty rules
    int matched = 0;       // rows of the screens that a rule matches
};

constexpr int RuleRounds = 10;
constexpr int RuleScreens = 20;
// Offscreen, the screen the rule windows fill.
constexpr QSize FullScreen(1920, 1080);

RulePaint measureRules(const LoadedEvents& loaded) {
    // A window reads its rules from the settings as it is made.
    PrintedErrors errors;
    const HighlightRules before = LoadHighlightRules();
    const auto windowWith = [&](const HighlightRules& rules) {
        SaveHighlightRules(rules, errors);
        auto form = std::make_unique<TMainForm>(loaded);
        form->showMaximized();
        form->showLoadedEvents(loaded);
        while (form->isWorking())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
        return form;
    };
    const std::unique_ptr<TMainForm> plain = windowWith(HighlightRules());
    const std::unique_ptr<TMainForm> ruled = windowWith(twentyRules());

    RulePaint f;
    f.window = plain->size();
    f.rows = plain->EView->pageRowCount();
    const auto paint = [](TMainForm& form) {
        EventListView* view = form.EView;
        const int last = view->verticalScrollBar()->maximum();
        return bench::secondsOf([&] {
                   for (int i = 0; i < RuleScreens; ++i) {
                       view->verticalScrollBar()->setValue(int(qint64(last) * i / RuleScreens));
                       view->viewport()->repaint();
                   }
               }) /
               RuleScreens;
    };
    // The two take turns, so that a busy moment of the machine costs both.
    for (int round = 0; round < RuleRounds; ++round) {
        f.none = std::min(f.none, paint(*plain));
        f.twenty = std::min(f.twenty, paint(*ruled));
    }
    // The rules' own share, without the noise of painting: the same screens'
    // rows judged as the list asks for their colours.
    const HighlightRules rules = twentyRules();
    const EventTable& table = ruled->table();
    const int last = ruled->EView->verticalScrollBar()->maximum();
    int matched = 0;
    for (int round = 0; round < RuleRounds; ++round)
        f.judging = std::min(f.judging, bench::secondsOf([&] {
                                            for (int i = 0; i < RuleScreens; ++i) {
                                                const int top = int(qint64(last) * i / RuleScreens);
                                                for (int row = top; row < top + f.rows; ++row)
                                                    matched +=
                                                        rules.firstMatch(table.rowLine(row)) >= 0;
                                            }
                                        }) / RuleScreens);
    f.matched = matched / RuleRounds;
    // As they were, for the next month's window.
    SaveHighlightRules(before, errors);
    return f;
}

struct ViewFigures {
    QString folder;
    int files = 0;
    double fileBytes = 0;
    int rows = 0;
    double load = 0;
    // The window's list.
    double rebuild = 0, pending = 0, added = 0;
    double last = 0;
    bool lastWhole = false;
    double paging = 0, dragging = 0;
    double accessibleAdded = 0, walking = 0;
    qint64 cellsRead = 0;
    int tableRows = 0;
    double emptyPeak = 0, emptyAnonPeak = 0; // the window with nothing loaded
    double peak = 0, anonPeak = 0;
    // The reference.
    double referenceReset = 0, referenceAdded = 0, referenceLast = 0;
    RulePaint rules;
};

ViewFigures measureMonth(const QString& folder) {
    ViewFigures f;
    f.folder = folder;
    const QStringList names = bench::eventLogFiles(folder);
    f.files = int(names.size());
    f.fileBytes = double(bench::totalBytes(folder, names));

    {
        // What the window costs with nothing loaded, for the month's own share.
        LoadedEvents none;
        TMainForm empty(none);
        empty.show();
        QCoreApplication::processEvents();
        f.emptyPeak = double(bench::peakRssBytes());
        f.emptyAnonPeak = double(bench::peakAnonBytes());
    }
    LoadedEvents loaded;
    f.load = bench::secondsOf([&] { bench::loadFiles(folder, names, loaded); });
    const int rows = f.rows = loaded.LoadedLines.count();

    TMainForm form(loaded);
    form.show();
    QCoreApplication::processEvents();
    EventListView* view = form.EView;

    const double before = double(bench::currentRssBytes());
    f.rebuild = bench::secondsOf([&] {
        form.showLoadedEvents(loaded);
        form.QWidget::repaint();
    });
    f.pending = bench::secondsOf([] { QCoreApplication::processEvents(); });
    f.added = double(bench::currentRssBytes()) - before;

    f.last = bench::secondsOf([&] {
        press(view, Qt::Key_End);
        view->viewport()->repaint();
    });
    f.lastWhole =
        view->selectedRow() == rows - 1 && view->topRow() + view->pageRowCount() - 1 == rows - 1;
    press(view, Qt::Key_Home);

    f.paging = bench::secondsOf([&] {
        for (int i = 0; i < Steps; ++i) {
            press(view, Qt::Key_PageDown);
            view->viewport()->repaint();
        }
    });
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anywhere(0, view->verticalScrollBar()->maximum());
    f.dragging = bench::secondsOf([&] {
        for (int i = 0; i < Steps; ++i) {
            view->verticalScrollBar()->setValue(anywhere(random));
            view->viewport()->repaint();
        }
    });

    // A screen reader reviewing the whole table: the counts, then every
    // column of rows spread evenly from the first to the last.
    const double accessibleBefore = double(bench::currentRssBytes());
    f.walking = bench::secondsOf([&] {
        QAccessibleTableInterface* table =
            QAccessible::queryAccessibleInterface(view)->tableInterface();
        f.tableRows = table->rowCount();
        for (int i = 0; i < Walk && f.tableRows > 0; ++i) {
            const int row = int(qint64(i) * (f.tableRows - 1) / (Walk - 1));
            for (int column = 0; column < table->columnCount(); ++column)
                f.cellsRead += !table->cellAt(row, column)->text(QAccessible::Name).isNull();
        }
    });
    f.accessibleAdded = double(bench::currentRssBytes()) - accessibleBefore;
    f.peak = double(bench::peakRssBytes());
    f.anonPeak = double(bench::peakAnonBytes());

    // The reference, over the same table.
    QTableView reference;
    reference.resize(form.EView->size());
    reference.setFont(form.EView->font());
    reference.verticalHeader()->hide();
    reference.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    reference.verticalHeader()->setDefaultSectionSize(view->rowHeight());
    reference.setSelectionBehavior(QAbstractItemView::SelectRows);
    reference.setSelectionMode(QAbstractItemView::SingleSelection);
    EventModel model(form.table());
    reference.setModel(&model);
    reference.show();
    QCoreApplication::processEvents();
    const double referenceBefore = double(bench::currentRssBytes());
    f.referenceReset = bench::secondsOf([&] {
        model.reset(rows);
        reference.selectRow(0);
        reference.repaint();
    });
    f.referenceAdded = double(bench::currentRssBytes()) - referenceBefore;
    f.referenceLast = bench::secondsOf([&] {
        reference.scrollToBottom();
        reference.selectRow(rows - 1);
        reference.viewport()->repaint();
    });
    f.rules = measureRules(loaded);
    return f;
}

void printMonth(QTextStream& out, const ViewFigures& f) {
    out << "files              " << f.files << ", " << bench::megabytes(f.fileBytes) << ", "
        << f.rows << " lines, loaded in " << ms(f.load) << "\n\n";
    out << "EventListView (the window's list)\n";
    out << "rebuild + first paint  " << ms(f.rebuild) << " (+ " << ms(f.pending)
        << " of pending events; goal 50 ms, limit 300 ms)\n";
    out << "memory added           " << perRow(f.added, f.rows) << " (goal 0, limit 16)\n";
    out << "jump to the last row   " << ms(f.last)
        << (f.lastWhole ? ", shown whole" : ", NOT whole") << "\n";
    out << "page down + paint      " << ms(f.paging / Steps) << " each\n";
    out << "scroll-bar drag + paint " << ms(f.dragging / Steps) << " each\n";
    out << "accessible table       " << perRow(f.accessibleAdded, f.rows) << " after reading "
        << f.cellsRead << " cells of its " << f.tableRows << " rows in " << ms(f.walking)
        << " (goal 0)\n\n";
    out << "peak RSS with the window " << bench::megabytes(f.peak) << " = "
        << QString::number(f.peak / f.fileBytes, 'f', 3) << "x file bytes (VmHWM), "
        << QString::number((f.peak - f.emptyPeak) / f.fileBytes, 'f', 3)
        << "x above the window with nothing loaded (" << bench::megabytes(f.emptyPeak) << ")\n";
    out << "peak anonymous           " << bench::megabytes(f.anonPeak) << " = "
        << QString::number(f.anonPeak / f.fileBytes, 'f', 3) << "x file bytes (RssAnon), "
        << QString::number((f.anonPeak - f.emptyAnonPeak) / f.fileBytes, 'f', 3)
        << "x above the empty window's (" << bench::megabytes(f.emptyAnonPeak) << ")\n\n";
    out << "QTableView over a model (reference)\n";
    out << "reset + first paint    " << ms(f.referenceReset) << "\n";
    out << "memory added           " << perRow(f.referenceAdded, f.rows) << "\n";
    out << "jump to the last row   " << ms(f.referenceLast) << "\n\n";
    const double more = f.rules.twenty - f.rules.none;
    out << "A screen of " << f.rules.rows << " rows (a window of " << f.rules.window.width() << "x"
        << f.rules.window.height() << "), scrolled and painted, best of " << RuleRounds
        << " rounds, each\n";
    out << "with no highlight rules " << ms(f.rules.none) << " (reference)\n";
    out << "with 20 rules           " << ms(f.rules.twenty) << ", " << (more >= 0 ? "+" : "")
        << ms(more) << " (goal: under 2 ms more)\n";
    out << "  judging its rows      " << ms(f.rules.judging) << " (" << f.rules.matched << " of "
        << f.rules.rows * RuleScreens << " rows matched)\n";
}

double perRowFigure(double bytes, int rows) {
    return bytes / std::max(rows, 1);
}

void printMonths(QTextStream& out, const ViewFigures& a, const ViewFigures& b) {
    bench::SideBySide side(out, {a.folder, b.folder});
    side.figure("files", a.files, b.files, 0, {});
    side.figure("MB", a.fileBytes / 1e6, b.fileBytes / 1e6, 1, {});
    side.figure("lines", a.rows, b.rows, 0, {});
    side.milliseconds("loaded in", a.load, b.load, 2);
    side.heading("EventListView (the window's list)");
    side.milliseconds("rebuild + first paint", a.rebuild, b.rebuild, 2, "goal 50 ms, limit 300 ms");
    side.milliseconds("  pending events after it", a.pending, b.pending, 2);
    side.figure("memory added, bytes/row", perRowFigure(a.added, a.rows),
                perRowFigure(b.added, b.rows), 2, {}, "goal 0, limit 16");
    side.milliseconds("jump to the last row", a.last, b.last, 2);
    side.text("  last row shown whole", a.lastWhole ? "yes" : "NO", b.lastWhole ? "yes" : "NO");
    side.milliseconds("page down + paint, each", a.paging / Steps, b.paging / Steps, 2);
    side.milliseconds("scroll-bar drag + paint, each", a.dragging / Steps, b.dragging / Steps, 2);
    side.figure("accessible table, bytes/row", perRowFigure(a.accessibleAdded, a.rows),
                perRowFigure(b.accessibleAdded, b.rows), 2, {}, "goal 0");
    side.figure("  cells read", double(a.cellsRead), double(b.cellsRead), 0, {});
    side.figure("  of its rows", a.tableRows, b.tableRows, 0, {});
    side.milliseconds("  in", a.walking, b.walking, 2);
    side.figure("peak RSS with the window", a.peak / 1e6, b.peak / 1e6, 1, "MB",
                bench::both(a.peak / a.fileBytes, b.peak / b.fileBytes, 2) + "x file bytes");
    side.heading("QTableView over a model (reference)");
    side.milliseconds("reset + first paint", a.referenceReset, b.referenceReset, 2);
    side.figure("memory added, bytes/row", perRowFigure(a.referenceAdded, a.rows),
                perRowFigure(b.referenceAdded, b.rows), 2, {});
    side.milliseconds("jump to the last row", a.referenceLast, b.referenceLast, 2);
    side.heading("A screen of rows, scrolled and painted, each");
    side.figure("  rows", a.rules.rows, b.rules.rows, 0, {},
                QStringLiteral("a window of %1x%2")
                    .arg(a.rules.window.width())
                    .arg(a.rules.window.height()));
    side.milliseconds("  with no highlight rules", a.rules.none, b.rules.none, 2, "(reference)");
    side.milliseconds("  with 20 rules", a.rules.twenty, b.rules.twenty, 2);
    side.milliseconds("  more with 20 rules", a.rules.twenty - a.rules.none,
                      b.rules.twenty - b.rules.none, 2, "goal: under 2 ms");
    side.milliseconds("    judging the rows", a.rules.judging, b.rules.judging, 2);
    side.figure("    rows matched", a.rules.matched, b.rules.matched, 0, {},
                QStringLiteral("of %1 / %2")
                    .arg(a.rules.rows * RuleScreens)
                    .arg(b.rules.rows * RuleScreens));
}

int measureMonths(QTextStream& out, const QStringList& folders) {
    // Each month alone: the first's window and lines are gone before the
    // second loads, and the peak is the second's own.
    QList<ViewFigures> months;
    for (const QString& folder : folders) {
        if (!months.isEmpty())
            bench::resetPeakRss();
        months << measureMonth(folder);
    }
    if (months.size() == 1)
        printMonth(out, months[0]);
    else
        printMonths(out, months[0], months[1]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // A screen of a known size, unless a platform is set.
    const QTemporaryDir config;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        QFile screens(QDir(config.path()).filePath("screens.json"));
        if (screens.open(QIODevice::WriteOnly))
            screens.write(QStringLiteral("{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, "
                                         "\"width\": %1, \"height\": %2, \"logicalDpi\": 96}]}")
                              .arg(FullScreen.width())
                              .arg(FullScreen.height())
                              .toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toUtf8());
    }
    return bench::runWindowBench(argc, argv, "tallyglass-bench-view", measureMonths);
}
