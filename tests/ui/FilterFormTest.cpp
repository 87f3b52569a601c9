// The filter dialog: what a show presents, what "Ok" stores, "Toggle all",
// the masked time edits and their leaving check, the keyboard, and "Set
// Filters" in the main window.
#include "app/Startup.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TextLines.h"
#include "tests/support/WaitForWork.h"
#include "ui/Filters.h"
#include "ui/Main.h"
#include "ui/MaskedTimeEdit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

namespace {

const QString Invalid = QStringLiteral("tallyglass: Invalid input value.  Use escape key to "
                                       "abandon changes");

// Answers every message box shown while it lives and keeps what each said.
class MessageBoxes {
public:
    MessageBoxes() {
        timer_.callOnTimeout([this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->windowTitle() + ": " + box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer_.start(10);
    }
    QStringList shown;

private:
    QTimer timer_;
};

// A memo's text as typed; toPlainText() would show a no-break space as a
// plain one.
QString memoText(const QPlainTextEdit* memo) {
    QStringList lines;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines.join(u'\n');
}

struct Dialog {
    TFilterForm form;

    void showActive() {
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    void showAgain() {
        form.hide();
        showActive();
    }
    // One character per type box, in table order: "1" checked.
    QString boxes() const {
        QString states;
        for (const QCheckBox* box : form.typeBoxes())
            states += box->isChecked() ? u'1' : u'0';
        return states;
    }
    void setBoxes(const QString& states) {
        for (std::size_t i = 0; i < form.typeBoxes().size(); ++i)
            form.typeBoxes()[i]->setChecked(states[qsizetype(i)] == u'1');
    }
    QStringList controls() const {
        return {form.StartTimeEdit->text(), form.EndTimeEdit->text(), boxes(),
                memoText(form.IncludeStrings), memoText(form.ExcludeStrings)};
    }
};

// Keys as typed into a time edit; \x01 is Ctrl+A and \x16 Ctrl+V.
void typeKeys(QWidget* edit, const QString& keys) {
    for (QChar c : keys) {
        if (c == u'\x01')
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        else if (c == u'\x16')
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        else if (c == u'\b')
            QTest::keyClick(edit, Qt::Key_Backspace);
        else if (c == u'\x7f')
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClick(edit, char(c.unicode()));
    }
}

// The main window with the filter dialog, as start-up makes them.
struct Program {
    LoadedEvents loaded;
    TMainForm main{loaded};
    TFilterForm filters{&main};

    Program() { main.FilterForm = &filters; }

    void load(const QString& text) {
        loaded.LoadedLines = linesOf(text);
        loaded.LoadedFileCount = 1;
        main.showLoadedEvents(loaded);
        waitForWork(main);
    }
    // "Set Filters", the dialog answered by answer.
    void setFilters(const std::function<void(TFilterForm*)>& answer) {
        whenModal<TFilterForm>(answer);
        main.SetFiltersBtn->click();
        waitForWork(main);
    }
    // The Type of every row shown, then the filter panel of the status bar.
    QStringList shown() {
        QStringList texts;
        for (int row = 0; row < main.EView->rowCount(); ++row)
            texts << main.table().row(row).Type;
        texts << main.StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel2"))->text();
        return texts;
    }
    // What the status bar says of lines whose type has no box.
    QString otherTypesNote() {
        return main.StatusBar1->findChild<QLabel*>(QStringLiteral("OtherTypesNote"))->text();
    }
};

} // namespace

class FilterFormTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initializeApplication(); }
    void init() { config.clear(); }

    void cancelLeavesTheStoredSettingsForTheNextShow();
    void toggleAllFlipsEachBox_data();
    void toggleAllFlipsEachBox();
    void boxesComeBackAsStored_data();
    void boxesComeBackAsStored();
    void memoLinesBecomeEntries_data();
    void memoLinesBecomeEntries();
    void typingIntoATimeEdit_data();
    void typingIntoATimeEdit();
    void leavingAChangedTimeEdit_data();
    void leavingAChangedTimeEdit();
    void enterStoresAnIncompleteTime();
    void keyboard_data();
    void keyboard();
    void tabFollowsTheTableOrder();
    void setFiltersInTheMainWindow();

private:
    ConfigFolder config;
};

void FilterFormTest::cancelLeavesTheStoredSettingsForTheNextShow() {
    Dialog d;
    d.showActive();
    const QStringList asCreated = d.controls();
    QCOMPARE(asCreated,
             QStringList({"0000-00-00 00:00:00", "9999-99-99 99:99:99", "1111111111111", "", ""}));

    d.form.StartTimeEdit->setFocus();
    d.form.StartTimeEdit->setCursorPosition(0);
    typeKeys(d.form.StartTimeEdit, "2026");
    d.form.EndTimeEdit->setFocus();
    d.form.EndTimeEdit->setCursorPosition(0);
    typeKeys(d.form.EndTimeEdit, "2027");
    d.form.HouseCB->click();
    d.form.ToggleBtn->click();
    d.form.IncludeStrings->setPlainText("logged");
    d.form.ExcludeStrings->setPlainText("Ann");
    QVERIFY(d.controls() != asCreated);

    d.form.CancelBtn->click();
    QCOMPARE(d.form.result(), int(QDialog::Rejected));
    QVERIFY(!d.form.isVisible());
    d.showActive();
    QCOMPARE(d.controls(), asCreated);
    QCOMPARE(d.form.settings().TypeList, FilterSettings::allTypes());
}

void FilterFormTest::toggleAllFlipsEachBox_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("as created: all off") << "1111111111111"
                                         << "0000000000000";
    QTest::newRow("none: all on") << "0000000000000"
                                  << "1111111111111";
    QTest::newRow("mixed: each flipped") << "1100101000011"
                                         << "0011010111100";
}

void FilterFormTest::toggleAllFlipsEachBox() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    Dialog d;
    d.showActive();
    d.setBoxes(before);
    d.form.ToggleBtn->click();
    QCOMPARE(d.boxes(), after);
    // Nothing is stored until "Ok".
    QCOMPARE(d.form.settings().TypeList, FilterSettings::allTypes());
}

void FilterFormTest::boxesComeBackAsStored_data() {
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("typeList");
    QTest::newRow("all off: no type test") << "0000000000000"
                                           << "";
    QTest::newRow("only Rake / House") << "0000000010000"
                                       << "RakeHouse";
    QTest::newRow("only Admin/Remote") << "0000000001000"
                                       << "AdminRemote";
    QTest::newRow("Login without Logout") << "0000001000000"
                                          << "Login";
    QTest::newRow("Logout without Login") << "0000000100000"
                                          << "Logout";
    QTest::newRow("neighbours run together") << "1100000000000"
                                             << "AccountAPI";
    QTest::newRow("all on") << "1111111111111" << FilterSettings::allTypes();
}

void FilterFormTest::boxesComeBackAsStored() {
    QFETCH(QString, checked);
    QFETCH(QString, typeList);
    Dialog d;
    d.showActive();
    d.setBoxes(checked);
    d.form.OkBtn->click();
    QCOMPARE(d.form.result(), int(QDialog::Accepted));
    QCOMPARE(d.form.settings().TypeList, typeList);

    d.setBoxes(checked == "1111111111111" ? "0000000000000" : "1111111111111");
    d.showAgain();
    QCOMPARE(d.boxes(), checked);
}

void FilterFormTest::memoLinesBecomeEntries_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("shown"); // the memo at the next show
    QTest::addColumn<bool>("wraps");

    QTest::newRow("blank lines and lines of spaces dropped")
        << "  \n\nlogged in\n \t \nTable  7\n\n"
        << QStringList{"logged in", "Table  7"} << "logged in\nTable  7\n"
        << false;
    QTest::newRow("kept as typed: spaces, case, duplicates")
        << " Ann \nANN\n Ann " << QStringList{" Ann ", "ANN", " Ann "} << " Ann \nANN\n Ann \n"
        << false;
    QTest::newRow("no-break space kept") << "a\u00a0b" << QStringList{"a\u00a0b"} << "a\u00a0b\n"
                                         << false;
    QTest::newRow("empty memo") << "" << QStringList{} << "" << false;
    const QString longLine = QString("player joined table ").repeated(12).trimmed();
    QTest::newRow("a line wrapped on screen stays one entry")
        << longLine + "\nnext" << QStringList{longLine, "next"} << longLine + "\nnext\n"
        << true;
}

void FilterFormTest::memoLinesBecomeEntries() {
    QFETCH(QString, typed);
    QFETCH(QStringList, entries);
    QFETCH(QString, shown);
    QFETCH(bool, wraps);
    Dialog d;
    d.showActive();
    for (QPlainTextEdit* memo : {d.form.IncludeStrings, d.form.ExcludeStrings})
        memo->setPlainText(typed);
    if (wraps) {
        const QTextBlock first = d.form.IncludeStrings->document()->begin();
        QVERIFY(first.layout()->lineCount() > 1);
    }
    d.form.OkBtn->click();
    QCOMPARE(d.form.settings().IncludeList, entries);
    QCOMPARE(d.form.settings().ExcludeList, entries);

    d.showAgain();
    QCOMPARE(memoText(d.form.IncludeStrings), shown);
    QCOMPARE(memoText(d.form.ExcludeStrings), shown);
    // Stored again unchanged, the entries stay the same.
    d.form.OkBtn->click();
    QCOMPARE(d.form.settings().IncludeList, entries);
}

void FilterFormTest::typingIntoATimeEdit_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("changed");

    const QString time = "2026-11-03 14:22:07";
    QTest::newRow("digits fill, fixed characters stepped over") << "" << 0 << "20261103142207"
                                                                << "" << time << true;
    QTest::newRow("a time typed with its separators") << "" << 0 << time << "" << time << true;
    QTest::newRow("the next fixed character jumps past it") << "" << 0 << "20-7"
                                                            << ""
                                                            << "20  -7 -     :  :  " << true;
    QTest::newRow("a fixed character that is not next refused") << "" << 0 << "2:"
                                                                << ""
                                                                << "2   -  -     :  :  " << true;
    QTest::newRow("letters refused") << time << 0 << "x"
                                     << "" << time << false;
    QTest::newRow("month and hour of 99 accepted") << time << 5 << "99-01 99"
                                                   << ""
                                                   << "2026-99-01 99:22:07" << true;
    QTest::newRow("nothing typed past the last position") << time << 19 << "1"
                                                          << "" << time << false;
    QTest::newRow("same digit over itself is no change") << time << 0 << "2"
                                                         << "" << time << false;
    QTest::newRow("backspace blanks the digit before the fixed character")
        << time << 5 << "\b"
        << ""
        << "202 -11-03 14:22:07" << true;
    QTest::newRow("delete blanks the next digit") << time << 4 << "\x7f"
                                                  << ""
                                                  << "2026- 1-03 14:22:07" << true;
    QTest::newRow("typing over a selection blanks it first") << time << 0
                                                             << "\x01"
                                                                "1"
                                                             << ""
                                                             << "1   -  -     :  :  " << true;
    QTest::newRow("paste checked like typing") << "" << 0 << "\x16"
                                               << " " + time + "\n"
                                               << time << true;
    QTest::newRow("paste with a refused character changes nothing")
        << "" << 0 << "\x16"
        << "2026/11/03"
        << "    -  -     :  :  " << false;
}

void FilterFormTest::typingIntoATimeEdit() {
    QFETCH(QString, start);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, clipboard);
    QFETCH(QString, text);
    QFETCH(bool, changed);
    QGuiApplication::clipboard()->setText(clipboard);
    MaskedTimeEdit edit;
    edit.setTimeText(start);
    edit.setCursorPosition(caret);
    typeKeys(&edit, keys);
    QCOMPARE(edit.timeText(), text);
    QCOMPARE(edit.changedByUser(), changed);
}

void FilterFormTest::leavingAChangedTimeEdit_data() {
    QTest::addColumn<QString>("leaveBy"); // a key, or the control clicked
    QTest::newRow("Tab") << "Tab";
    QTest::newRow("Shift+Tab") << "Backtab";
    QTest::newRow("click on the other time edit") << "EndTimeEdit";
    QTest::newRow("click on a check box") << "AccountCB";
    QTest::newRow("click on a memo") << "IncludeStrings";
    QTest::newRow("click on Ok") << "OkBtn";
    QTest::newRow("click on Cancel") << "CancelBtn";
}

void FilterFormTest::leavingAChangedTimeEdit() {
    QFETCH(QString, leaveBy);
    const auto leave = [&](Dialog& d) {
        if (leaveBy == "Tab")
            QTest::keyClick(d.form.StartTimeEdit, Qt::Key_Tab);
        else if (leaveBy == "Backtab")
            QTest::keyClick(d.form.StartTimeEdit, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::mouseClick(d.form.findChild<QWidget*>(leaveBy), Qt::LeftButton);
    };
    {
        // A complete change leaves freely.
        Dialog d;
        d.showActive();
        d.form.StartTimeEdit->setFocus();
        d.form.StartTimeEdit->setCursorPosition(0);
        typeKeys(d.form.StartTimeEdit, "2026");
        MessageBoxes boxes;
        leave(d);
        QTest::qWait(50);
        QCOMPARE(boxes.shown, QStringList());
        QVERIFY(!d.form.StartTimeEdit->hasFocus());
    }

    // An incomplete one is refused, and the dialog stays as it was.
    Dialog d;
    d.showActive();
    MaskedTimeEdit* edit = d.form.StartTimeEdit;
    edit->setFocus();
    edit->setCursorPosition(19);
    typeKeys(edit, "\b\b\b");
    const QStringList before = d.controls();
    QCOMPARE(before[0], "0000-00-00 00:0_:__");
    {
        MessageBoxes boxes;
        leave(d);
        QTRY_COMPARE(boxes.shown, QStringList{Invalid});
    }
    QVERIFY(d.form.isVisible());
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->cursorPosition(), 15);
    QCOMPARE(edit->timeText(), "0000-00-00 00:0 :  ");
    QCOMPARE(d.controls(), before); // the click pressed nothing
    QCOMPARE(d.form.settings().StartTime, "0000-00-00 00:00:00");

    // Escape restores the edit, a second one cancels.
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(d.form.isVisible());
    QCOMPARE(edit->text(), "0000-00-00 00:00:00");
    QVERIFY(!edit->changedByUser());
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!d.form.isVisible());
    QCOMPARE(d.form.result(), int(QDialog::Rejected));
}

void FilterFormTest::enterStoresAnIncompleteTime() {
    Dialog d;
    d.showActive();
    MaskedTimeEdit* edit = d.form.StartTimeEdit;
    edit->setFocus();
    edit->setCursorPosition(5);
    typeKeys(edit, "\x7f\x7f\x7f\x7f");
    {
        MessageBoxes boxes;
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(boxes.shown, QStringList());
    }
    QVERIFY(!d.form.isVisible());
    QCOMPARE(d.form.result(), int(QDialog::Accepted));
    QCOMPARE(d.form.settings().StartTime, "0000-  -   00:00:00");

    d.showActive();
    QCOMPARE(edit->text(), "0000-__-__ 00:00:00");
    QVERIFY(!edit->changedByUser());
    QTest::mouseClick(edit, Qt::LeftButton);
    {
        MessageBoxes boxes;
        QTest::keyClick(edit, Qt::Key_Tab);
        QTest::qWait(50);
        QCOMPARE(boxes.shown, QStringList());
    }
    QVERIFY(d.form.EndTimeEdit->hasFocus());
}

void FilterFormTest::keyboard_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result"); // -1: the dialog stays open
    QTest::addColumn<QString>("boxes");

    const int open = -1;
    const QString all = "1111111111111";
    QTest::newRow("Enter on a time edit presses Ok")
        << "StartTimeEdit" << int(Qt::Key_Return) << int(QDialog::Accepted) << all;
    QTest::newRow("Enter on a check box presses Ok")
        << "TableCB" << int(Qt::Key_Enter) << int(QDialog::Accepted) << all;
    QTest::newRow("Enter on Toggle all presses it")
        << "ToggleBtn" << int(Qt::Key_Return) << open << "0000000000000";
    QTest::newRow("Enter on Cancel presses it")
        << "CancelBtn" << int(Qt::Key_Return) << int(QDialog::Rejected) << all;
    QTest::newRow("Enter in a memo starts a line")
        << "IncludeStrings" << int(Qt::Key_Return) << open << all;
    QTest::newRow("Escape on a check box cancels")
        << "AccountCB" << int(Qt::Key_Escape) << int(QDialog::Rejected) << all;
    QTest::newRow("Escape on an unchanged time edit cancels")
        << "EndTimeEdit" << int(Qt::Key_Escape) << int(QDialog::Rejected) << all;
    QTest::newRow("Escape on Ok cancels")
        << "OkBtn" << int(Qt::Key_Escape) << int(QDialog::Rejected) << all;
    QTest::newRow("Escape in a memo is the memo's")
        << "ExcludeStrings" << int(Qt::Key_Escape) << open << all;
}

void FilterFormTest::keyboard() {
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, result);
    QFETCH(QString, boxes);
    const int open = -1;
    Dialog d;
    d.showActive();
    // Through Toggle all first, so that the default button is "Ok" again
    // only because the focus moved on.
    d.form.ToggleBtn->setFocus();
    auto* widget = d.form.findChild<QWidget*>(control);
    widget->setFocus();
    QVERIFY(widget->hasFocus());
    d.form.setResult(open);
    QTest::keyClick(widget, Qt::Key(key));
    if (result == open) {
        QVERIFY(d.form.isVisible());
        QCOMPARE(d.form.result(), open);
    } else {
        QVERIFY(!d.form.isVisible());
        QCOMPARE(d.form.result(), result);
    }
    QCOMPARE(d.boxes(), boxes);
    if (control == "IncludeStrings")
        QCOMPARE(d.form.IncludeStrings->toPlainText(), "\n");
}

void FilterFormTest::tabFollowsTheTableOrder() {
    Dialog d;
    d.showActive();
    const QStringList order = {"OkBtn",     "CancelBtn", "StartTimeEdit",  "EndTimeEdit",
                               "AccountCB", "APICB",     "AuditCB",        "ConnectCB",
                               "FileCB",    "ListingCB", "LoginCB",        "LogoutCB",
                               "HouseCB",   "RemoteCB",  "ResourceCB",     "SystemCB",
                               "TableCB",   "ToggleBtn", "IncludeStrings", "ExcludeStrings"};
    QCOMPARE(QApplication::focusWidget(), d.form.OkBtn);
    QStringList forward{QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(forward, order + QStringList{"OkBtn"});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), "ExcludeStrings");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), "IncludeStrings");
}

void FilterFormTest::setFiltersInTheMainWindow() {
    Program p;
    p.main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.main));
    p.load("2026-11-03 14:22:07|Login|Player \"Ann\" logged in\r\n"
           "2026-11-03 14:22:09|Table|Table 7 opened\r\n"
           "2026-11-03 14:23:00|Weird|no box of its own\r\n");
    QCOMPARE(p.shown(), QStringList({"Login", "Table", "Weird", "Unfiltered"}));

    // "Ok" with the settings as created drops the type that has no box.
    p.setFilters([](TFilterForm* form) { form->OkBtn->click(); });
    QCOMPARE(p.shown(), QStringList({"Login", "Table", "Filtered"}));
    QCOMPARE(p.otherTypesNote(), "1 line of another type hidden");

    p.setFilters([](TFilterForm* form) {
        form->IncludeStrings->setPlainText("LOGGED\n");
        form->OkBtn->click();
    });
    QCOMPARE(p.shown(), QStringList({"Login", "Filtered"}));
    QCOMPARE(p.main.EView->selectedRow(), 0);
    // The include test would have dropped it anyway.
    QCOMPARE(p.otherTypesNote(), QString());

    p.main.RemoveFiltersBtn->click();
    QCOMPARE(p.shown(), QStringList({"Login", "Table", "Weird", "Unfiltered"}));

    // The stored settings come back; Cancel changes neither them nor the rows.
    QString include;
    p.setFilters([&](TFilterForm* form) {
        include = form->IncludeStrings->toPlainText();
        form->ToggleBtn->click();
        form->CancelBtn->click();
    });
    QCOMPARE(include, "LOGGED\n");
    QCOMPARE(p.shown(), QStringList({"Login", "Table", "Weird", "Unfiltered"}));

    // All boxes off: no type test at all.
    p.setFilters([](TFilterForm* form) {
        form->IncludeStrings->clear();
        form->ToggleBtn->click();
        form->OkBtn->click();
    });
    QCOMPARE(p.shown(), QStringList({"Login", "Table", "Weird", "Filtered"}));
    QCOMPARE(p.otherTypesNote(), QString());

    // A new load while filtered goes through the filters.
    p.setFilters([](TFilterForm* form) {
        form->ExcludeStrings->setPlainText("opened");
        form->OkBtn->click();
    });
    p.load("2026-11-04 09:00:00|Table|Table 8 opened\r\n"
           "2026-11-04 09:00:01|System|Started\r\n");
    QCOMPARE(p.shown(), QStringList({"System", "Filtered"}));
}

QTEST_MAIN(FilterFormTest)
#include "FilterFormTest.moc"
