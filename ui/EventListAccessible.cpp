/*
 * Presents the list to Qt's accessibility layer as a table whose headers and cells are made on
 * demand. Qt gets the table through the installed factory; child, childAt and focusChild turn an
 * index, a screen point or the selection into a call of headerCell or cellAt, which register the
 * child with Qt and keep its id. Children hold only their place and ask the list, through the
 * table, for text, state and position. Table and list point at each other, so whichever is
 * destroyed first clears the other's pointer.
 */
#include "ui/EventListAccessible.h"

#include "ui/EventListView.h"

#include <QHeaderView>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <utility>

namespace {

// The children of the table that stand for one place in it. They have no
// QObject of their own, as Qt's cache keys an object to one interface: the
// list's is the table.
class PlaceAccessible : public QAccessibleInterface {
public:
    PlaceAccessible(const EventListAccessible* table, int column)
        : table_(table)
        , column_(column) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* parent() const override {
        // Qt's signature wants a mutable parent, while the table makes its children in const
        // methods.
        return const_cast<EventListAccessible*>(table_);
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    const EventListAccessible* table() const { return table_; }
    int column() const { return column_; }

protected:
    EventListView* view() const { return table_->view(); }
    // view() is null once the list is gone, and the column may have been removed since this child
    // was made.
    bool columnValid() const { return view() && column_ < view()->columnCount(); }

    // The table outlives its children: it deletes them when they go.
    const EventListAccessible* table_;
    int column_;
};

class HeaderAccessible : public PlaceAccessible {
public:
    using PlaceAccessible::PlaceAccessible;

    bool isValid() const override { return columnValid(); }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? view()->columnCaption(column_) : QString();
    }
    QRect rect() const override {
        if (!isValid() || !view()->header()->isVisible())
            return {};
        const QHeaderView* header = view()->header();
        // sectionViewportPosition already takes off the horizontal scroll, so this is where the
        // section is drawn now.
        const QRect section(header->sectionViewportPosition(column_), 0,
                            header->sectionSize(column_), header->height());
        return QRect(header->mapToGlobal(section.topLeft()), section.size());
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !isValid() || !view()->header()->isVisible();
        return state;
    }
};

class CellAccessible : public PlaceAccessible, public QAccessibleTableCellInterface {
public:
    CellAccessible(const EventListAccessible* table, int row, int column)
        : PlaceAccessible(table, column)
        , row_(row) {}

    // No lower bound is tested, as cellAt makes cells only for a row and a column of at least 0.
    bool isValid() const override { return columnValid() && row_ < view()->rowCount(); }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? view()->cellText(row_, column_) : QString();
    }
    // Where the cell is drawn; nothing for a row out of sight.
    QRect rect() const override {
        if (!isValid())
            return {};
        const EventListView* list = view();
        const int top = list->topRow();
        const int height = list->rowHeight();
        // The row cut off at the bottom counts as in sight: with 20-pixel rows, a 110-pixel
        // viewport and top row 10, rows 10 to 15 pass, as 110 / 20 is 5.
        if (row_ < top || row_ > top + list->viewport()->height() / height)
            return {};
        const QRect cell(list->header()->sectionViewportPosition(column_), (row_ - top) * height,
                         list->header()->sectionSize(column_), height);
        return QRect(list->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        // The row has the focus; its first cell stands for it.
        state.focused = state.selected && column_ == 0 && view()->hasFocus();
        // A row out of sight and a section of zero width both give an empty rectangle.
        state.offscreen = rect().isEmpty();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast must be to the exact interface: with two base classes its address differs from
        // that of this, and a void pointer cannot correct it later.
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return isValid() && view()->selectedRow() == row_; }
    // Goes through the table's own store, so the cells of a column share one header object.
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        if (QAccessibleInterface* header = table_->headerCell(column_))
            return {header};
        return {};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    int row_;
};

// The header row first, then the rows of cells.
int childIndex(qint64 row, int column, int columns) {
    // Worked out in 64 bits, as 10,000,000 rows of 300 columns pass the range of int; such an
    // index becomes -1. With 3 columns, row 0 and column 1 give (0 + 1) * 3 + 1 = 4.
    const qint64 index = (row + 1) * columns + column;
    return index <= INT_MAX ? int(index) : -1;
}

QAccessibleInterface* makeInterface(const QString& key, QObject* object) {
    // Qt asks with a class name, and a null answer lets it try other factories. Qt owns the
    // interface returned here.
    if (key == QLatin1String(EventListView::staticMetaObject.className()))
        if (auto* view = qobject_cast<EventListView*>(object))
            return new EventListAccessible(view);
    return nullptr;
}

} // namespace

void EventListAccessible::installFactory() {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(makeInterface);
}

EventListAccessible::EventListAccessible(EventListView* view)
    : QAccessibleWidget(view, QAccessible::Table)
    , view_(view) {
    // Through this pointer the list calls dropCells when its rows or columns change, and detach
    // when it is destroyed.
    view_->accessible_ = this;
}

EventListAccessible::~EventListAccessible() {
    // The children point to this table, so they must go before it does.
    dropCells();
    // Null after detach, when the list was destroyed first.
    if (view_)
        view_->accessible_ = nullptr;
}

void EventListAccessible::dropCells() {
    // Cleared first: deleting a cell must find nothing of ours to change.
    const std::vector<KeptCell> cells = std::exchange(cells_, {});
    const std::vector<QAccessible::Id> headers = std::exchange(headers_, {});
    for (const KeptCell& cell : cells)
        QAccessible::deleteAccessibleInterface(cell.id);
    for (QAccessible::Id id : headers)
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
}

void EventListAccessible::detach() {
    // The children go while the list still stands. From then on isValid() is false and both counts
    // are 0, which keeps the other methods from using view_.
    dropCells();
    view_ = nullptr;
}

bool EventListAccessible::isValid() const {
    return view_ && QAccessibleWidget::isValid();
}

QAccessible::Role EventListAccessible::role() const {
    return QAccessible::Table;
}

QAccessibleInterface* EventListAccessible::focusChild() const {
    if (!isValid() || !view_->hasFocus())
        return nullptr;
    // With nothing selected the row is -1, which cellAt answers with null.
    return cellAt(view_->selectedRow(), 0);
}

QAccessibleInterface* EventListAccessible::childAt(int x, int y) const {
    if (!isValid())
        return nullptr;
    // A point past the last section or the last row gives an index of -1, which headerCell and
    // cellAt turn into null.
    const QHeaderView* header = view_->header();
    const QPoint inHeader = header->mapFromGlobal(QPoint(x, y));
    if (header->isVisible() && header->rect().contains(inHeader))
        return headerCell(header->logicalIndexAt(inHeader.x()));
    const QPoint inRows = view_->viewport()->mapFromGlobal(QPoint(x, y));
    if (!view_->viewport()->rect().contains(inRows))
        return nullptr;
    // The header scrolls with the rows, so its sections line up with them.
    return cellAt(view_->rowAt(inRows.y()), header->logicalIndexAt(inRows.x()));
}

QAccessibleInterface* EventListAccessible::child(int index) const {
    const int columns = columnCount();
    if (index < 0 || columns == 0)
        return nullptr;
    if (index < columns)
        return headerCell(index);
    // Undoes childIndex: with 3 columns, index 4 gives row 4 / 3 - 1 = 0 and column 4 % 3 = 1.
    return cellAt(index / columns - 1, index % columns);
}

int EventListAccessible::childCount() const {
    const int columns = columnCount();
    if (columns == 0)
        return 0;
    // The index just past the last cell is the count: 10 rows of 3 columns give (10 + 1) * 3 = 33,
    // headers included. A count too large for int is reported as INT_MAX.
    const int last = childIndex(rowCount(), 0, columns);
    return last < 0 ? INT_MAX : last;
}

int EventListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // The child may be of another kind or belong to another table; only a place made by this table
    // and still within its bounds has an index. A header's index is simply its column.
    const auto* place = dynamic_cast<const PlaceAccessible*>(child);
    if (!place || place->table() != this || !place->isValid())
        return -1;
    if (const auto* cell = dynamic_cast<const CellAccessible*>(place))
        return childIndex(cell->rowIndex(), cell->column(), columnCount());
    return place->column();
}

void* EventListAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* EventListAccessible::headerCell(int column) const {
    if (column < 0 || column >= columnCount())
        return nullptr;
    // After dropCells this makes one 0 for each column again; ids already there stay as they are.
    headers_.resize(std::size_t(columnCount()));
    QAccessible::Id& id = headers_[std::size_t(column)];
    if (id == 0)
        id = QAccessible::registerAccessibleInterface(new HeaderAccessible(this, column));
    // Qt owns the registered interface; only its id is kept here, and dropCells has Qt delete it.
    return QAccessible::accessibleInterface(id);
}

QAccessibleInterface* EventListAccessible::cellAt(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    const auto kept = std::find_if(cells_.begin(), cells_.end(), [&](const KeptCell& cell) {
        return cell.row == row && cell.column == column;
    });
    if (kept != cells_.end()) {
        // Moves the cell found to the back and leaves the others in order, so the front stays the
        // one unasked for longest.
        std::rotate(kept, kept + 1, cells_.end());
        return QAccessible::accessibleInterface(cells_.back().id);
    }
    if (cells_.size() == KeptCells) {
        // Taken out of cells_ before Qt deletes it, so the store never holds a dead id. A pointer
        // returned by an earlier call may die here, so callers must not hold one across many
        // calls.
        const QAccessible::Id oldest = cells_.front().id;
        cells_.erase(cells_.begin());
        QAccessible::deleteAccessibleInterface(oldest);
    }
    const QAccessible::Id id =
        QAccessible::registerAccessibleInterface(new CellAccessible(this, row, column));
    cells_.push_back({row, column, id});
    return QAccessible::accessibleInterface(id);
}

int EventListAccessible::selectedCellCount() const {
    // At most one row is selected, so this is either 0 or the number of columns.
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface*> EventListAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    if (selectedRowCount() == 0)
        return cells;
    for (int column = 0; column < columnCount(); ++column)
        cells << cellAt(view_->selectedRow(), column);
    return cells;
}

QString EventListAccessible::columnDescription(int column) const {
    return isValid() ? view_->columnCaption(column) : QString();
}

int EventListAccessible::selectedRowCount() const {
    return isValid() && view_->selectedRow() >= 0 ? 1 : 0;
}

int EventListAccessible::columnCount() const {
    return isValid() ? view_->columnCount() : 0;
}

int EventListAccessible::rowCount() const {
    return isValid() ? view_->rowCount() : 0;
}

QList<int> EventListAccessible::selectedRows() const {
    if (selectedRowCount() == 0)
        return {};
    return {view_->selectedRow()};
}

bool EventListAccessible::isRowSelected(int row) const {
    // Without the test of row >= 0, a row of -1 would match the list's own -1 for no selection.
    return isValid() && row >= 0 && view_->selectedRow() == row;
}

bool EventListAccessible::selectRow(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    // This call stores the selection and announces it but does not scroll; makeVisible does that.
    view_->selectRow(row);
    view_->makeVisible(row);
    return true;
}

// One row at most is selected, so unselecting it leaves none.
bool EventListAccessible::unselectRow(int row) {
    if (!isRowSelected(row))
        return false;
    view_->selectRow(-1);
    return true;
}

void EventListAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
    // Cells read their text at each call, so changed data leaves them right, while other changes
    // may put other rows or columns in their places. The reset sent by the list's cellsChanged
    // arrives here as well, after the list has already dropped the cells.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        dropCells();
}
