// Times the main window's list over a month of logs, offscreen: a rebuild
// with its first paint, a jump to the last row, paging and scroll-bar drags,
// and the memory the view adds per row, also once a screen reader's table
// has been asked for cells all over the list. Beside it, the same rows in a
// QTableView over a model that splits lines on demand, as the reference.
#include "bench/BenchSupport.h"
#include "ui/Main.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc != 2) {
        out << "usage: tallyglass-bench-view FOLDER\n"
               "  FOLDER holds EventLog*.txt files, e.g. from\n"
               "  tallyglass-gen --out FOLDER --days 30 --bytes 1G\n";
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QStringList names = bench::eventLogFiles(folder);
    const double fileBytes = double(bench::totalBytes(folder, names));

    LoadedEvents loaded;
    const double load = bench::secondsOf([&] { bench::loadFiles(folder, names, loaded); });
    const int rows = loaded.LoadedLines.count();
    out << "files              " << names.size() << ", " << bench::megabytes(fileBytes) << ", "
        << rows << " lines, loaded in " << ms(load) << "\n\n";

    TMainForm form(loaded);
    form.show();
    QCoreApplication::processEvents();
    EventListView* view = form.EView;

    const double before = double(bench::currentRssBytes());
    const double rebuild = bench::secondsOf([&] {
        form.showLoadedEvents(loaded);
        form.QWidget::repaint();
    });
    const double pending = bench::secondsOf([] { QCoreApplication::processEvents(); });
    const double added = double(bench::currentRssBytes()) - before;

    const double last = bench::secondsOf([&] {
        press(view, Qt::Key_End);
        view->viewport()->repaint();
    });
    const bool lastWhole =
        view->selectedRow() == rows - 1 && view->topRow() + view->pageRowCount() - 1 == rows - 1;
    press(view, Qt::Key_Home);

    constexpr int Steps = 200;
    const double paging = bench::secondsOf([&] {
        for (int i = 0; i < Steps; ++i) {
            press(view, Qt::Key_PageDown);
            view->viewport()->repaint();
        }
    });
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anywhere(0, view->verticalScrollBar()->maximum());
    const double dragging = bench::secondsOf([&] {
        for (int i = 0; i < Steps; ++i) {
            view->verticalScrollBar()->setValue(anywhere(random));
            view->viewport()->repaint();
        }
    });

    // A screen reader reviewing the whole table: the counts, then every
    // column of rows spread evenly from the first to the last.
    constexpr int Walk = 10'000;
    const double accessibleBefore = double(bench::currentRssBytes());
    int tableRows = 0;
    qint64 cellsRead = 0;
    const double walking = bench::secondsOf([&] {
        QAccessibleTableInterface* table =
            QAccessible::queryAccessibleInterface(view)->tableInterface();
        tableRows = table->rowCount();
        for (int i = 0; i < Walk && tableRows > 0; ++i) {
            const int row = int(qint64(i) * (tableRows - 1) / (Walk - 1));
            for (int column = 0; column < table->columnCount(); ++column)
                cellsRead += !table->cellAt(row, column)->text(QAccessible::Name).isNull();
        }
    });
    const double accessibleAdded = double(bench::currentRssBytes()) - accessibleBefore;

    out << "EventListView (the window's list)\n";
    out << "rebuild + first paint  " << ms(rebuild) << " (+ " << ms(pending)
        << " of pending events; goal 50 ms, limit 300 ms)\n";
    out << "memory added           " << perRow(added, rows) << " (goal 0, limit 16)\n";
    out << "jump to the last row   " << ms(last) << (lastWhole ? ", shown whole" : ", NOT whole")
        << "\n";
    out << "page down + paint      " << ms(paging / Steps) << " each\n";
    out << "scroll-bar drag + paint " << ms(dragging / Steps) << " each\n";
    out << "accessible table       " << perRow(accessibleAdded, rows) << " after reading "
        << cellsRead << " cells of its " << tableRows << " rows in " << ms(walking)
        << " (goal 0)\n\n";

    const double peak = double(bench::peakRssBytes());
    out << "peak RSS with the window " << bench::megabytes(peak) << " = "
        << QString::number(peak / fileBytes, 'f', 2) << "x file bytes\n\n";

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
    const double referenceReset = bench::secondsOf([&] {
        model.reset(rows);
        reference.selectRow(0);
        reference.repaint();
    });
    const double referenceAdded = double(bench::currentRssBytes()) - referenceBefore;
    const double referenceLast = bench::secondsOf([&] {
        reference.scrollToBottom();
        reference.selectRow(rows - 1);
        reference.viewport()->repaint();
    });
    out << "QTableView over a model (reference)\n";
    out << "reset + first paint    " << ms(referenceReset) << "\n";
    out << "memory added           " << perRow(referenceAdded, rows) << "\n";
    out << "jump to the last row   " << ms(referenceLast) << "\n";
    return 0;
}
