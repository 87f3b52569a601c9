#pragma once

#include <QAccessibleWidget>
#include <vector>

class EventListView;

// What a screen reader sees of the event list: a table whose children are
// the column headers and then the cells, row by row. A cell is made when it
// is asked for and reads its text through the list's data handler at that
// moment. Only the cells asked for last are kept, so a walk over ten million
// rows holds no more than a glance at one.
class EventListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // The cells kept at most: a tall window's rows in sight, and then some.
    static constexpr std::size_t KeptCells = 512;

    // Lets QAccessible::queryAccessibleInterface make this for every list.
    static void installFactory();

    explicit EventListAccessible(EventListView* view);
    ~EventListAccessible() override;

    // The rows or the columns changed: every cell and header made so far
    // goes, as their places now mean other text.
    void dropCells();
    // The list is being destroyed: nothing may reach it any more.
    void detach();

    EventListView* view() const { return view_; }
    QAccessibleInterface* headerCell(int column) const;

    // QAccessibleInterface
    bool isValid() const override;
    QAccessible::Role role() const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    struct KeptCell {
        int row;
        int column;
        QAccessible::Id id;
    };

    EventListView* view_;
    // Oldest first; a cell asked for again moves to the back.
    mutable std::vector<KeptCell> cells_;
    // One per column, 0 until asked for.
    mutable std::vector<QAccessible::Id> headers_;
};
