#pragma once

#include "events/RowFind.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The bar under the list that finds rows by a text: the text, "Match case",
// next, previous and close, with how many rows match and what the last find
// met. Enter finds the next row, Shift+Enter the previous one, Escape
// closes the bar. It only asks; the window finds.
class FindBar : public QWidget {
    Q_OBJECT
public:
    static inline const QString Wrapped = QStringLiteral("Passed the end, continued from the top");
    static inline const QString WrappedBack =
        QStringLiteral("Passed the start, continued from the bottom");
    static inline const QString NotFound = QStringLiteral("Not found");
    static inline const QString Searching = QStringLiteral("Searching\u2026");
    static inline const QString Counting = QStringLiteral("Counting\u2026");

    explicit FindBar(QWidget* parent = nullptr);

    QLineEdit* FindEdit;
    QCheckBox* MatchCaseCB;
    QToolButton* FindNextBtn;
    QToolButton* FindPreviousBtn;
    QToolButton* CloseFindBtn;
    QLabel* CountLabel;
    QLabel* NoticeLabel;

    FindText findText() const;
    // Nothing while the rows are being counted.
    void showCount(std::optional<int> rows);
    void clearCount();
    void showNotice(const QString& notice);

signals:
    void findRequested(bool backwards);
    // The text or "Match case" changed.
    void findTextChanged();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
