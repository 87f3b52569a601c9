/*
 * Draws a scrolling list of rows whose text it does not hold: paintEvent and cellText ask data_
 * for one row at a time, while marks_ and colours_ add boxes and colours. The vertical scroll bar
 * counts rows, the horizontal one pixels, which header_ follows. Keys and mouse go through moveTo
 * to selectRow, which stores the selection, tells screen readers and emits selectionChanged, and
 * then to makeVisible. New rows or columns end in cellsChanged, which drops the accessible cells
 * made for the old ones.
 */
#include "ui/EventListView.h"

#include "ui/EventListAccessible.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace {

// Room before a cell's text and after it.
constexpr int LeadingSpace = 6;
constexpr int TrailingSpace = 2;

// The table a screen reader sees of view, made if need be.
QAccessibleTableInterface* accessibleTable(EventListView* view) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    return list ? list->tableInterface() : nullptr;
}

} // namespace

EventListView::EventListView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , header_(new QHeaderView(Qt::Horizontal, this)) {
    // Before anything asks for this list's interface, or Qt keeps a plain one.
    EventListAccessible::installFactory();
    // The header only needs captions; it never sees a row.
    header_->setModel(new QStandardItemModel(0, 0, header_));
    header_->setSectionsClickable(false);
    header_->setSectionsMovable(false);
    header_->setHighlightSections(false);
    header_->setStretchLastSection(true);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A resized section changes the header's length, from which the horizontal range is made, and
    // moves the columns to its right.
    connect(header_, &QHeaderView::sectionResized, this, [this] {
        updateScrollBars();
        viewport()->update();
    });
    connect(header_, &QHeaderView::geometriesChanged, this, &EventListView::updateGeometries);

    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    // The two bars count in different units: one step is one row here and 20 pixels across.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);
    setAccessibleName(QStringLiteral("Events"));
    updateGeometries();
}

// The header goes with the widgets after this object; it must not call back,
// nor may the screen reader's table, which Qt deletes later.
EventListView::~EventListView() {
    header_->disconnect(this);
    // Set by the table when it is made, and cleared by it if it goes first.
    if (accessible_)
        accessible_->detach();
}

void EventListView::setColumns(const QStringList& captions, const QList<int>& widths) {
    auto* model = static_cast<QStandardItemModel*>(header_->model());
    // The count is set first so that fewer captions than before also remove columns; setting the
    // labels alone can only add them.
    model->setColumnCount(int(captions.size()));
    model->setHorizontalHeaderLabels(captions);
    // Columns past the end of widths keep the size they have.
    for (int i = 0; i < widths.size(); ++i)
        header_->resizeSection(i, widths[i]);
    updateGeometries();
    cellsChanged();
}

int EventListView::columnCount() const {
    return header_->count();
}

QString EventListView::columnCaption(int column) const {
    return header_->model()->headerData(column, Qt::Horizontal).toString();
}

void EventListView::setDataHandler(DataHandler handler) {
    // Only stored here; setRowCount is what asks for the repaint.
    data_ = std::move(handler);
}

void EventListView::setMarkHandler(MarkHandler handler) {
    marks_ = std::move(handler);
    viewport()->update();
}

void EventListView::setColourHandler(ColourHandler handler) {
    colours_ = std::move(handler);
    viewport()->update();
}

void EventListView::setRowCount(int count) {
    // A negative count is taken as 0, so the code below can rely on rowCount_ being at least 0.
    rowCount_ = std::max(0, count);
    // A selection past the new end is dropped: with row 7 selected, a count of 5 leaves -1. This
    // path emits no selectionChanged. A row still in range stays selected by its number, whatever
    // it now shows.
    if (selected_ >= rowCount_)
        selected_ = -1;
    updateScrollBars();
    viewport()->update();
    showEmptyText();
    // Comes last, so that a screen reader asking again in answer to the reset finds the new count
    // and selection.
    cellsChanged();
}

QString EventListView::cellText(int row, int column) const {
    // An accessible cell may ask at any time, so a missing handler or a place out of range gives
    // an empty text.
    if (!data_ || row < 0 || row >= rowCount_ || column < 0 || column >= columnCount())
        return {};
    ListItem item;
    item.Index = row;
    data_(item);
    // Column 0 is the caption and column 2, say, is SubItems[1]; value() gives an empty string
    // where the handler filled in fewer.
    return column == 0 ? item.Caption : item.SubItems.value(column - 1);
}

void EventListView::setEmptyText(const QString& text) {
    emptyText_ = text;
    showEmptyText();
}

void EventListView::showEmptyText() {
    // The description gives a screen reader the text that paintEvent shows in an empty list, and
    // is cleared once there are rows.
    setAccessibleDescription(rowCount_ == 0 ? emptyText_ : QString());
    if (rowCount_ == 0)
        viewport()->update();
}

void EventListView::selectRow(int row) {
    // -1 stands for no selection. In an empty list both bounds are -1, so every row comes out as
    // -1.
    row = std::clamp(row, -1, rowCount_ - 1);
    if (row == selected_)
        return;
    const int previous = selected_;
    selected_ = row;
    viewport()->update();
    // selected_ must already hold the new row, as the cells read their state from it. The signal
    // follows the announcement, since its handlers may select another row in turn.
    announceSelection(previous);
    emit selectionChanged();
}

// The rows or the columns changed: every cell a screen reader was given now
// stands for other text.
void EventListView::cellsChanged() {
    // Done even when no screen reader is active, as cells made earlier would otherwise be kept.
    if (accessible_)
        accessible_->dropCells();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    }
}

// The selected row's first cell stands for the row, as in Qt's own views.
void EventListView::announceSelection(int previous) {
    if (!QAccessible::isActive())
        return;
    QAccessibleTableInterface* table = accessibleTable(this);
    if (!table)
        return;
    if (selected_ < 0) {
        // A cleared selection is told on the cell that lost it. selectRow announces only a change,
        // so previous is a real row here.
        if (QAccessibleInterface* cell = table->cellAt(previous, 0)) {
            QAccessibleEvent removed(cell, QAccessible::SelectionRemove);
            QAccessible::updateAccessibility(&removed);
        }
        return;
    }
    QAccessibleInterface* cell = table->cellAt(selected_, 0);
    if (!cell)
        return;
    QAccessibleEvent selection(cell, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
    // Without the keyboard focus the list must not claim it for the row; announceFocus does so
    // when the focus arrives.
    if (hasFocus()) {
        QAccessibleEvent focus(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void EventListView::announceFocus() {
    // Runs queued from focusInEvent, by which time the focus or the selection may be gone, so both
    // are tested again.
    if (!QAccessible::isActive() || !hasFocus() || selected_ < 0)
        return;
    QAccessibleTableInterface* table = accessibleTable(this);
    QAccessibleInterface* cell = table ? table->cellAt(selected_, 0) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent focus(cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void EventListView::makeVisible(int row) {
    // Scrolls no further than needed: with top row 10 and a page of 5, row 14 moves nothing, row
    // 15 sets the top to 15 - 5 + 1 = 11, and row 8 sets it to 8. A row cut off at the bottom is
    // outside the page and so is scrolled in.
    const int top = topRow();
    const int page = pageRowCount();
    if (row < top)
        verticalScrollBar()->setValue(row);
    else if (row >= top + page)
        verticalScrollBar()->setValue(row - page + 1);
}

int EventListView::topRow() const {
    return verticalScrollBar()->value();
}

int EventListView::rowHeight() const {
    return fontMetrics().lineSpacing() + 3;
}

int EventListView::pageRowCount() const {
    // Counts whole rows only: 110 pixels of 20-pixel rows give 5. The least is 1, so a viewport
    // lower than one row still has a page to scroll by.
    return std::max(1, viewport()->height() / rowHeight());
}

int EventListView::rowAt(int y) const {
    // Division rounds towards 0, so without this test -5 / 20 would be 0 and give the top row.
    if (y < 0)
        return -1;
    // Added in 64 bits, as a large y near the end of a very long list could pass the range of int.
    const qint64 row = qint64(topRow()) + y / rowHeight();
    return row < rowCount_ ? int(row) : -1;
}

void EventListView::moveTo(int row) {
    if (rowCount_ == 0)
        return;
    // Callers pass rows beyond either end, such as selected_ + 1 on the last row, and rely on this
    // to stop there.
    row = std::clamp(row, 0, rowCount_ - 1);
    selectRow(row);
    makeVisible(row);
}

void EventListView::updateGeometries() {
    // isHidden() tells of a header hidden on purpose; isVisible() would also be false while the
    // window is not yet shown.
    const int height = header_->isHidden() ? 0 : header_->sizeHint().height();
    setViewportMargins(0, height, 0, 0);
    // Read after the margins are set, as they move the viewport. The header then fills the strip
    // left free above it.
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.left(), area.top() - height, area.width(), height);
    updateScrollBars();
}

void EventListView::updateScrollBars() {
    const int page = pageRowCount();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setPageStep(page);
    // The largest value puts the last row at the foot of the page: 100 rows and a page of 20 give
    // 0 to 80. When rows go, the smaller range also pulls the top row back.
    vertical->setRange(0, std::max(0, rowCount_ - page));

    const int width = viewport()->width();
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setPageStep(width);
    horizontal->setRange(0, std::max(0, header_->length() - width));
}

// Cuts what can never show before the costly elision: a cell holds at most
// width / (narrowest advance) characters.
QString EventListView::fitted(const QString& text, int width) const {
    const QFontMetrics metrics = fontMetrics();
    int narrowest = metrics.horizontalAdvance(QLatin1Char(' '));
    for (QLatin1Char c : {QLatin1Char('i'), QLatin1Char('.'), QLatin1Char('|'), QLatin1Char('l')})
        narrowest = std::min(narrowest, metrics.horizontalAdvance(c));
    // With 100 pixels and a narrowest advance of 3 this is 33 + 2 = 35 characters. The extra two
    // keep a cut text wider than the cell, 35 * 3 = 105, so that elidedText still adds the
    // ellipsis.
    const qsizetype most = width / std::max(1, narrowest) + 2;
    return metrics.elidedText(text.size() > most ? text.left(most) : text, Qt::ElideRight, width);
}

void EventListView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (rowCount_ == 0 && !emptyText_.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect().adjusted(LeadingSpace, 0, -LeadingSpace, 0),
                         Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
        return;
    }
    if (!data_ || rowCount_ == 0)
        return;
    const int height = rowHeight();
    const int first = topRow();
    // Takes in the row cut off at the bottom: with top row 10, 20-pixel rows and 110 pixels of
    // height, row 10 + 5 = 15 is the last, unless the list ends sooner.
    const int last = std::min(rowCount_ - 1, first + viewport()->height() / height);
    const int columns = header_->count();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    // Reaches the end of the viewport or of the columns, whichever is further: 900 pixels of
    // columns scrolled by 100 in a viewport of 600 give 800.
    const int width = std::max(viewport()->width(), header_->length() - header_->offset());

    for (int row = first; row <= last; ++row) {
        const QRect rowRect(0, (row - first) * height, width, height);
        const bool selected = row == selected_;
        const RowColours colours = colours_ ? colours_(row) : RowColours();
        if (selected) {
            painter.fillRect(rowRect, palette().brush(group, QPalette::Highlight));
            // The selection covers the row's colour; a stripe at its start keeps it in sight.
            if (colours.background.isValid())
                painter.fillRect(QRect(rowRect.topLeft(), QSize(3, height)), colours.background);
        } else if (colours.background.isValid()) {
            painter.fillRect(rowRect, colours.background);
        }
        // On a selected row the palette's colour wins over the handler's, which may not be
        // readable on the highlight.
        painter.setPen(selected                 ? palette().color(group, QPalette::HighlightedText)
                       : colours.text.isValid() ? colours.text
                                                : palette().color(group, QPalette::Text));

        // One call of data_ fills the whole row, and a fresh item keeps the texts of one row out
        // of the next.
        ListItem item;
        item.Index = row;
        data_(item);
        const QList<CellMark> marks = marks_ ? marks_(row) : QList<CellMark>();
        for (int column = 0; column < columns; ++column) {
            const QString& text = column == 0 ? item.Caption : item.SubItems.value(column - 1);
            if (text.isEmpty())
                continue;
            const int x = header_->sectionViewportPosition(column);
            const int cellWidth = header_->sectionSize(column) - LeadingSpace - TrailingSpace;
            // A section of 8 pixels less the spaces of 6 and 2 leaves 0, so it has no room for
            // text.
            if (cellWidth <= 0 || x > viewport()->width())
                continue;
            const QRect cell(x + LeadingSpace, rowRect.top(), cellWidth, height);
            const QString shown = fitted(text, cellWidth);
            // Drawn first so that the text lies on top. Marks count characters of the full text,
            // so both the full and the shown text are passed.
            if (!marks.isEmpty())
                drawMarks(painter, marks, column, cell, text, shown, selected);
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        }
        if (selected && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rowRect.adjusted(0, 0, -1, -1);
            focus.backgroundColor = palette().color(group, QPalette::Highlight);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
}

// A box behind each marked run, as far as the cell shows it: a tint of the
// selection's colour, which stays readable under the row's own text.
void EventListView::drawMarks(QPainter& painter, const QList<CellMark>& marks, int column,
                              const QRect& cell, const QString& text, const QString& shown,
                              bool selected) const {
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QColor tint =
        palette().color(group, selected ? QPalette::HighlightedText : QPalette::Highlight);
    tint.setAlpha(selected ? 80 : 96);
    // An elided cell shows a prefix of its text and then the ellipsis.
    const qsizetype visible = shown == text ? text.size() : shown.size() - 1;
    const QFontMetrics metrics = fontMetrics();
    for (const CellMark& mark : marks) {
        if (mark.column != column || mark.start >= visible)
            continue;
        // If six characters and the ellipsis are shown, visible is 7 - 1 = 6: a mark at 4 of
        // length 5 is cut to 2 characters, and one starting at 6 was skipped above.
        const qsizetype length = std::min(mark.length, visible - mark.start);
        // Characters differ in width, so the box starts after the measured width of the text
        // before the run.
        const int left = cell.left() + metrics.horizontalAdvance(shown.left(mark.start));
        const int width = metrics.horizontalAdvance(shown.mid(mark.start, length));
        painter.fillRect(QRect(left, cell.top() + 1, width, cell.height() - 2), tint);
    }
}

void EventListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The page, the header's width and both scroll ranges depend on the viewport's size.
    updateGeometries();
}

void EventListView::keyPressEvent(QKeyEvent* event) {
    const int page = pageRowCount();
    const int top = topRow();
    const int bottom = top + page - 1;
    switch (event->key()) {
    case Qt::Key_Up:
        // With nothing selected, Up picks the first row; Down does the same through -1 + 1.
        moveTo(selected_ < 0 ? 0 : selected_ - 1);
        break;
    case Qt::Key_Down:
        moveTo(selected_ + 1);
        break;
    // As in the system's lists: to the edge of the page first, then a page on.
    case Qt::Key_PageUp:
        // With top row 10 and a page of 5, row 12 goes to 10. From 10 it goes to 6, which becomes
        // the top, so the old top row ends the new page.
        moveTo(selected_ > top ? top : selected_ - (page - 1));
        break;
    case Qt::Key_PageDown:
        // With the same page, row 12 goes to 14, and from there to 18, which scrolls the top to
        // 14. A selection out of sight moves by 4 rows from where it is.
        moveTo(selected_ >= top && selected_ < bottom ? bottom : selected_ + (page - 1));
        break;
    case Qt::Key_Home:
        moveTo(0);
        break;
    case Qt::Key_End:
        moveTo(rowCount_ - 1);
        break;
    case Qt::Key_Left:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_Right:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    default:
        // The base class decides whether to accept other keys, hence the return before accept().
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void EventListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        // A press below the last row gives -1 and leaves the selection alone. The right button
        // selects just as the left one does.
        const int row = rowAt(event->position().toPoint().y());
        if (row >= 0)
            moveTo(row);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void EventListView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        // Keeps a drag within the whole rows of the page: with 5 rows of 20 pixels, y stays
        // between 0 and 99. Dragging past an edge thus selects the row at that edge and does not
        // scroll.
        const int y = std::clamp(event->position().toPoint().y(), 0,
                                 std::max(0, pageRowCount() * rowHeight() - 1));
        const int row = rowAt(y);
        if (row >= 0)
            moveTo(row);
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void EventListView::scrollContentsBy(int, int) {
    // The header's offset also places the cells, through sectionViewportPosition. The vertical
    // value counts rows, not pixels, so the viewport is repainted rather than shifted.
    header_->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

void EventListView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The focus decides between the active and inactive colours and whether the focus frame is
    // drawn.
    viewport()->update();
    // Qt tells of the list's own focus after this event; the row comes next.
    if (QAccessible::isActive())
        QMetaObject::invokeMethod(this, &EventListView::announceFocus, Qt::QueuedConnection);
}

void EventListView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void EventListView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // The row height follows the font and the header's height its size hint, so the margins and
    // the page must be worked out again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometries();
}
