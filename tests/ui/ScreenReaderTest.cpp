// What a screen reader gets of the windows: every control that takes the
// focus has a name, each edit the name of its own label, and the status
// lines are text it can read.
#include "app/Startup.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/TextLines.h"
#include "tests/support/WaitForWork.h"

#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTest>

namespace {

// Asks Qt's accessibility layer, which is what assistive tools are served from, rather than the
// widget's own properties. A control without an interface yields a fixed text, so a comparison of
// names fails readably and no null pointer is followed.
QString nameOf(QWidget* control) {
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
    return reader ? reader->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test function, so the application is set up before
    // any Startup is made.
    void initTestCase() { initializeApplication(); }

    void editsAreNamedByTheirLabels_data();
    void editsAreNamedByTheirLabels();
    void everyFocusableControlHasAName();
    void statusLinesAreReadable();

private:
    ConfigFolder config;
};

void ScreenReaderTest::editsAreNamedByTheirLabels_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("IP address") << "FileSelectForm"
                                << "IPEdit"
                                << "IP Address";
    QTest::newRow("file port") << "FileSelectForm"
                               << "PortEdit"
                               << "File Port";
    QTest::newRow("API path") << "FileSelectForm"
                              << "APIPath"
                              << "API Path";
    QTest::newRow("password") << "FileSelectForm"
                              << "PWEdit"
                              << "API Password";
    QTest::newRow("start time") << "FilterForm"
                                << "StartTimeEdit"
                                << "Start";
    QTest::newRow("end time") << "FilterForm"
                              << "EndTimeEdit"
                              << "End";
    QTest::newRow("include strings") << "FilterForm"
                                     << "IncludeStrings"
                                     << "Include strings (one per line)";
    QTest::newRow("exclude strings") << "FilterForm"
                                     << "ExcludeStrings"
                                     << "Exclude strings (one per line)";
    QTest::newRow("a type box") << "FilterForm"
                                << "HouseCB"
                                << "Rake / House";
    QTest::newRow("the event list") << "MainForm"
                                    << "EView"
                                    << "Events";
}

void ScreenReaderTest::editsAreNamedByTheirLabels() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    Startup program;
    // findChild looks only at descendants, so the main form cannot find itself and is picked by
    // name; the other forms are looked up beneath it.
    QWidget* form = window == "MainForm" ? static_cast<QWidget*>(&program.mainForm())
                                         : program.mainForm().findChild<QWidget*>(window);
    // A failed QVERIFY returns from the test function, which keeps the lookup below from running
    // on a null form.
    QVERIFY(form);
    QWidget* widget = form->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(nameOf(widget), name);
}

void ScreenReaderTest::everyFocusableControlHasAName() {
    Startup program;
    // Unnamed controls are gathered as window/control (class) and compared once at the end, so the
    // first one found does not stop the search for others.
    QStringList unnamed;
    // findChildren goes down through all levels but leaves out the main form itself, so each
    // widget met here has a parent and parentWidget() can be used without a null check.
    for (QWidget* widget : program.mainForm().findChildren<QWidget*>()) {
        // The inner parts of compound controls are read through their owner.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() ||
            widget->parentWidget()->inherits("QAbstractSpinBox") ||
            widget->parentWidget()->inherits("QComboBox"))
            continue;
        // A name made only of blanks would be read out as nothing, so it counts as missing.
        if (nameOf(widget).trimmed().isEmpty())
            unnamed << widget->window()->objectName() + "/" + widget->objectName() + " (" +
                           widget->metaObject()->className() + ")";
    }
    QCOMPARE(unnamed, QStringList());
}

void ScreenReaderTest::statusLinesAreReadable() {
    Startup program;
    TMainForm& main = program.mainForm();
    LoadedEvents loaded;
    // The result of a load is filled in by hand, so no file is read: two lines of text give "1 of
    // 2", and the file count is set separately from them.
    loaded.LoadedLines =
        linesOf(u"2026-11-03 14:22:07|Login|Ann\r\n2026-11-03 14:22:09|Table|7\r\n");
    loaded.LoadedFileCount = 2;
    main.showLoadedEvents(loaded);
    // Showing the events can leave work running, so the panels are read only once it has finished.
    waitForWork(main);
    QStringList panels;
    for (int i = 0; i < 3; ++i)
        panels << nameOf(
            main.StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i)));
    QCOMPARE(panels, QStringList({"Files:  2", "Line:  1 of 2", "Unfiltered"}));

    auto* dialog = main.findChild<TFileSelectForm*>("FileSelectForm");
    dialog->LocalFileList->addItems({"EventLog2026-11-03.txt", "EventLog2026-11-04.txt"});
    // Selecting the second of two entries must be enough to change the status text, as the test
    // asks for no refresh. The leading blank is part of the expected text.
    dialog->LocalFileList->item(1)->setSelected(true);
    QCOMPARE(nameOf(dialog->findChild<QLabel*>("StatusLine")), " Files Selected: 1 of 2");
}

QTEST_MAIN(ScreenReaderTest)
#include "ScreenReaderTest.moc"
