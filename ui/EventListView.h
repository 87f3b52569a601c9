#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QStringList>
#include <functional>

class EventListAccessible;
class QHeaderView;
class QPainter;

// One row as the list asks its owner for it: the first column's text as the
// caption, the others as sub-items.
struct ListItem {
    int Index = 0;
    QString Caption;
    QStringList SubItems;
};

// A run of a cell's text to mark, in code units of the text the list was
// given for the cell.
struct CellMark {
    int column = 0;
    qsizetype start = 0;
    qsizetype length = 0;
};

// A row's own colours, asked for as the row is drawn; a colour not valid
// leaves the palette's.
struct RowColours {
    QColor background;
    QColor text;
};

// A list in report style that holds nothing per row: it draws the rows in
// sight and asks for their text as it draws them, so ten million rows cost
// what ten do. It scrolls by whole rows, which lets any row count fit its
// scroll bar. At most one row is selected, and the selection stays
// highlighted while the list has no focus. A screen reader sees it as a
// table (EventListAccessible), whose cells are read the same way.
class EventListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    using DataHandler = std::function<void(ListItem&)>;
    // The runs to mark in a row's cells, asked for as the row is drawn.
    using MarkHandler = std::function<QList<CellMark>(int row)>;
    using ColourHandler = std::function<RowColours(int row)>;

    explicit EventListView(QWidget* parent = nullptr);
    ~EventListView() override;

    // Column captions and widths; the last column takes the remaining width.
    void setColumns(const QStringList& captions, const QList<int>& widths);
    int columnCount() const;
    QString columnCaption(int column) const;
    void setDataHandler(DataHandler handler);
    void setMarkHandler(MarkHandler handler);
    void setColourHandler(ColourHandler handler);

    // Tells the list its rows were rebuilt; also clears a selection beyond
    // the new count.
    void setRowCount(int count);
    int rowCount() const { return rowCount_; }
    // A cell's text as the data handler gives it now; empty outside the
    // rows and columns.
    QString cellText(int row, int column) const;

    // Shown in the middle of the list while it has no rows, and then its
    // accessible description; an empty text shows nothing.
    void setEmptyText(const QString& text);
    const QString& emptyText() const { return emptyText_; }

    // -1 when no row is selected.
    int selectedRow() const { return selected_; }
    void selectRow(int row);
    // Scrolls so that row is shown whole.
    void makeVisible(int row);

    int topRow() const;
    // Rows shown whole in the viewport; at least one.
    int pageRowCount() const;
    int rowHeight() const;
    // -1 below the last row.
    int rowAt(int y) const;

    QHeaderView* header() const { return header_; }

signals:
    // The selected row changed, by the user or by selectRow.
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class EventListAccessible;

    // Selects row, scrolls to it and tells.
    void moveTo(int row);
    // What a screen reader must hear of a change, when one listens.
    void cellsChanged();
    void announceSelection(int previous);
    void announceFocus();
    void showEmptyText();
    void updateGeometries();
    void updateScrollBars();
    QString fitted(const QString& text, int width) const;
    void drawMarks(QPainter& painter, const QList<CellMark>& marks, int column, const QRect& cell,
                   const QString& text, const QString& shown, bool selected) const;

    QHeaderView* header_;
    DataHandler data_;
    MarkHandler marks_;
    ColourHandler colours_;
    int rowCount_ = 0;
    int selected_ = -1;
    QString emptyText_;
    // Set while a screen reader's table stands for this list.
    EventListAccessible* accessible_ = nullptr;
};
