// The bulk-add dialog: its layout for each source, the OK rule, what it remembers, and a run against the
// simulator through its controls.

#include "EbaySim.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/UiHooks.h"
#include "support/AccessibleNames.h"
#include "support/SimWiring.h"
#include "support/TestSupport.h"
#include "ui/frmMassAddEbay.h"
#include "web/HttpTransport.h"
#include "web/SignIn.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The fixed instant the test clock starts from; okAddsAndCloses and nothingNewKeepsTheDialogOpen
// also give the simulator this same "now", so the listings' end times and the dialog's clock
// agree.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);

// Records each message box as "title: text" and answers Yes to a yes/no question and Ok to
// anything else, so no box waits for a person.
class RecordingUi : public UiHooks
{
public:
    Answer MessageBox(const QString& title, const QString& text, Icon, Buttons buttons) override
    {
        boxes << title + u": "_s + text;
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    void ProcessEvents() override
    {
        // okAddsAndCloses sets onEvents to sample the dialog each time it yields to events while
        // adding; otherwise this does nothing.
        if (onEvents)
            onEvents();
    }
    QStringList boxes;
    std::function<void()> onEvents;
};

// Keeps the refresh-timer flag in a field and counts grid rebuilds. The flag starts true so a test
// can see whether the dialog leaves the timer running after its work.
class WindowHost : public MassAddHost
{
public:
    bool RefreshTimerRunning() const override { return timer; }
    void SetRefreshTimerRunning(bool running) override { timer = running; }
    void RebuildGrid() override { ++rebuilds; }
    bool timer = true;
    int rebuilds = 0;
};

QString AccessibleName(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    // Returns an empty string when Qt has no accessible interface for the widget.
    return a ? a->text(QAccessible::Name) : QString();
}

} // namespace

class TestFrmMassAddEbay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void opensWithTheStoredChoice_data();
    void opensWithTheStoredChoice();
    void passwordRowFollowsTheSource();
    void okRule_data();
    void okRule();
    void controlsAreNamedAndSelectOnFocus();
    void okAddsAndCloses();
    void nothingNewKeepsTheDialogOpen();

private:
    template <typename T> T* Child(const QString& name) const
    {
        T* w = m_dialog->findChild<T*>(name);
        // A missing control aborts the whole run with its name, rather than returning null for a
        // check to dereference.
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }

    QTemporaryDir m_home;
    EbaySim m_sim;
    TestClock m_clock{kNow};
    RecordingUi m_ui;
    WindowHost m_host;
    Auctions m_list;
    std::unique_ptr<frmMassAddEbay> m_dialog;
};

void TestFrmMassAddEbay::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Settings written by the dialog, such as the stored MassAdd choice, go under this temporary
    // folder instead of the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(u"config"_s)));
    QVERIFY(m_sim.Start());
    WireToSim(m_sim, m_clock, m_ui, this);
    // The shared list is cleared between tests and must not write itself out when discarded.
    m_list.SetSaveOnDiscard(false);
}

void TestFrmMassAddEbay::init()
{
    // Each test starts from a fresh program folder, fresh settings and a fresh sign-in state, so a
    // choice stored by one test or data row cannot reach the next.
    ResetProgramFolder(m_home.path());
    ResetSettings();
    ResetSignInState();
    m_list.Clear();
    m_list.SetAuctionsFileName(ProgramFile(u"Auctions1.dat"_s));
    m_ui.boxes.clear();
    m_ui.onEvents = nullptr;
    // Puts the timer flag back to true and the rebuild count back to zero.
    m_host = WindowHost();
    // The stored ID and password that the dialog copies into its boxes when it opens.
    CurrentSettings().EbayID = u"demo_buyer"_s;
    CurrentSettings().EbayPW = u"secret"_s;
}

void TestFrmMassAddEbay::cleanup()
{
    // The dialog is destroyed after each test so that the next constructor reads the settings just
    // reset by init.
    m_dialog.reset();
}

void TestFrmMassAddEbay::cleanupTestCase()
{
    UnwireFromSim();
}

void TestFrmMassAddEbay::opensWithTheStoredChoice_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("checked");
    QTest::newRow("seller") << 0 << u"optSellerID"_s;
    QTest::newRow("bidder") << 1 << u"optBidderID"_s;
    QTest::newRow("watch list") << 2 << u"optWatchList"_s;
    // Stored values 0, 1 and 2 pick seller, bidder and watch list; any other value, such as 9,
    // falls back to seller.
    QTest::newRow("anything else") << 9 << u"optSellerID"_s;
}

void TestFrmMassAddEbay::opensWithTheStoredChoice()
{
    QFETCH(int, stored);
    QFETCH(QString, checked);
    // Set before construction, because the test expects the dialog to choose its radio button from
    // this value when it opens.
    CurrentSettings().MassAdd = quint8(stored);
    m_dialog = std::make_unique<frmMassAddEbay>(m_list, m_host);
    QVERIFY(Child<QRadioButton>(checked)->isChecked());
    QCOMPARE(Child<QLineEdit>(u"txtID"_s)->text(), u"demo_buyer"_s);
    QCOMPARE(Child<QLineEdit>(u"txtPassword"_s)->text(), u"secret"_s);
    QCOMPARE(Child<QLineEdit>(u"txtPassword"_s)->echoMode(), QLineEdit::Password);
    auto* limit = Child<QComboBox>(u"cboLimit"_s);
    QCOMPARE(limit->currentText(), u"All"_s);
    // The limit list opens on "All" and holds seven entries.
    QCOMPARE(limit->count(), 7);
    QCOMPARE(m_dialog->windowTitle(), u"Mass Add eBay Auctions"_s);
    VERIFY_LOG(QStringList{u"Displaying Mass Add screen"_s});
}

void TestFrmMassAddEbay::passwordRowFollowsTheSource()
{
    m_dialog = std::make_unique<frmMassAddEbay>(m_list, m_host);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    auto* password = Child<QLineEdit>(u"txtPassword"_s);
    auto* limit = Child<QComboBox>(u"cboLimit"_s);
    auto* ok = Child<QPushButton>(u"cmdOK"_s);
    // With the reset settings the dialog opens on a source that hides the password row.
    QVERIFY(!password->isVisible());
    // Measured before the password row appears, so the growth and the later return can be
    // compared.
    const int height = m_dialog->height();
    const int limitTop = limit->y();
    const int okTop = ok->y();

    Child<QRadioButton>(u"optWatchList"_s)->click();
    QVERIFY(password->isVisible() && Child<QLabel>(u"lblPassword"_s)->isVisible());
    // With every row shown, each control is found by name from outside.
    const QStringList unnamed = AccessibleNames::Problems(m_dialog.get());
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    // Resizing happens through queued events, so the new height is polled; showing the row also
    // moves the limit row and OK further down.
    QTRY_VERIFY(m_dialog->height() > height);
    QVERIFY(limit->y() > limitTop);
    QVERIFY(ok->y() > okTop);

    Child<QRadioButton>(u"optBidderID"_s)->click();
    QVERIFY(!password->isVisible());
    // Hiding the row again brings the dialog back to exactly its first height and puts the limit
    // row back in place.
    QTRY_COMPARE(m_dialog->height(), height);
    QCOMPARE(limit->y(), limitTop);
}

void TestFrmMassAddEbay::okRule_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("seller with an ID") << u"optSellerID"_s << u"sam"_s << QString() << true;
    QTest::newRow("seller, blanks only") << u"optSellerID"_s << u"   "_s << u"pw"_s << false;
    QTest::newRow("bidder with an ID") << u"optBidderID"_s << u"joe"_s << QString() << true;
    QTest::newRow("watch list without password") << u"optWatchList"_s << u"joe"_s << u"  "_s << false;
    // Seller and bidder need only a non-blank ID. The watch list needs a non-blank password too,
    // and blanks alone count as empty.
    QTest::newRow("watch list with both") << u"optWatchList"_s << u"joe"_s << u"pw"_s << true;
}

void TestFrmMassAddEbay::okRule()
{
    QFETCH(QString, option);
    QFETCH(QString, id);
    QFETCH(QString, password);
    QFETCH(bool, enabled);
    m_dialog = std::make_unique<frmMassAddEbay>(m_list, m_host);
    Child<QRadioButton>(option)->click();
    Child<QLineEdit>(u"txtID"_s)->setText(id);
    Child<QLineEdit>(u"txtPassword"_s)->setText(password);
    QCOMPARE(Child<QPushButton>(u"cmdOK"_s)->isEnabled(), enabled);
    // The rule is checked again when the source changes.
    Child<QRadioButton>(u"optSellerID"_s)->click();
    // After switching to seller, only the trimmed ID decides. For example, "   " with "pw" leaves
    // OK disabled, and "joe" with "  " enables it.
    QCOMPARE(Child<QPushButton>(u"cmdOK"_s)->isEnabled(), !id.trimmed().isEmpty());
}

void TestFrmMassAddEbay::controlsAreNamedAndSelectOnFocus()
{
    m_dialog = std::make_unique<frmMassAddEbay>(m_list, m_host);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    // Choosing the watch list makes the password row visible, so its label and box can be checked.
    Child<QRadioButton>(u"optWatchList"_s)->click();
    // Buddies let a label's mnemonic move focus to its control.
    QCOMPARE(Child<QLabel>(u"lblPassword"_s)->buddy(), Child<QLineEdit>(u"txtPassword"_s));
    QCOMPARE(Child<QLabel>(u"lblMax"_s)->buddy(), Child<QComboBox>(u"cboLimit"_s));
    const QList<QPair<QString, QString>> names{
        {u"optSellerID"_s, u"Load auctions where the following eBay user is the seller:"_s},
        {u"optBidderID"_s, u"Load auctions that the following eBay user has bid on:"_s},
        {u"optWatchList"_s, u"Load from user's \"My eBay - Item's I'm Watching\" page:"_s},
        {u"txtID"_s, u"eBay user ID"_s},
        {u"txtPassword"_s, u"Password:"_s},
        {u"cmdOK"_s, u"OK"_s},
        {u"cmdCancel"_s, u"Cancel"_s}};
    for (const auto& [name, accessible] : names)
        QCOMPARE(AccessibleName(Child<QWidget>(name)), accessible);
    // A drop-down list is named by its value; its label reaches a screen reader through the label relation.
    QAccessibleInterface* limit = QAccessible::queryAccessibleInterface(Child<QComboBox>(u"cboLimit"_s));
    QVERIFY(limit);
    const auto labels = limit->relations(QAccessible::Label);
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](const auto& r) {
        return r.first->text(QAccessible::Name) == u"Maximum number of auctions to load:"_s;
    }));
    // As the default button, OK is what Enter presses.
    QVERIFY(Child<QPushButton>(u"cmdOK"_s)->isDefault());

    // Each text box must select all its text when Tab gives it focus. Focus then moves to the
    // combo box, so the next box gets a new focus-in event.
    for (const QString& name : {u"txtID"_s, u"txtPassword"_s}) {
        auto* box = Child<QLineEdit>(name);
        box->deselect();
        box->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(box->selectedText(), box->text());
        Child<QComboBox>(u"cboLimit"_s)->setFocus();
    }
}

void TestFrmMassAddEbay::okAddsAndCloses()
{
    QStringList listings;
    // Seven listings from the same seller, so the limit of 5 chosen below must cut the load short.
    for (int i = 1; i <= 7; ++i)
        listings << uR"({"item": "480000000%1", "title": "Lot %1", "seller": "sam_seller", "price": "5.00",
                        "endsInSecs": 86400})"_s.arg(i);
    QVERIFY(m_sim.LoadScenario(
        uR"({"now": "2004-02-09 12:00:00", "listings": [%1]})"_s.arg(listings.join(u',')).toUtf8()));
    // The dialog opens on the watch list and the user then picks seller. The saved value of 0
    // checked later therefore shows that the dialog stores the source it used, not the one it
    // opened with.
    CurrentSettings().MassAdd = 2;
    m_dialog = std::make_unique<frmMassAddEbay>(m_list, m_host);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    Child<QRadioButton>(u"optSellerID"_s)->click();
    Child<QLineEdit>(u"txtID"_s)->clear();
    // Typed key by key so the OK rule is applied through the box's own text-change handling.
    QTest::keyClicks(Child<QLineEdit>(u"txtID"_s), u"sam_seller"_s);
    Child<QComboBox>(u"cboLimit"_s)->setCurrentText(u"5"_s);
    // Lets the events left over from typing and the limit change settle before OK is clicked.
    QApplication::processEvents();

    // While listings are added, the dialog cannot be left and shows what is left to add.
    QStringList progress;
    bool cancelDisabled = true;
    m_ui.onEvents = [&] {
        progress << Child<QLabel>(u"lblProgress"_s)->text();
        cancelDisabled = cancelDisabled && !Child<QPushButton>(u"cmdCancel"_s)->isEnabled();
        // Asks the dialog to close in the middle of the add; the result checks below expect it to
        // stay open until the add finishes and then end Accepted.
        m_dialog->reject();
    };
    QTest::mouseClick(Child<QPushButton>(u"cmdOK"_s), Qt::LeftButton);

    QCOMPARE(m_dialog->LastOutcome(), MassAddOutcome::Added);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_list.Count(), 5);
    QVERIFY(cancelDisabled);
    // The count runs down from the limit: 5 on the first sample and 1 on the last.
    QCOMPARE(progress.first(), u"Auctions left to add: 5"_s);
    QCOMPARE(progress.last(), u"Auctions left to add: 1"_s);
    QVERIFY(Child<QLabel>(u"lblProgress"_s)->text().isEmpty());
    // The grid is rebuilt once for the whole batch, and the refresh timer is running again
    // afterwards.
    QCOMPARE(m_host.rebuilds, 1);
    QVERIFY(m_host.timer);
    // The seller choice (0) reaches both the stored preference and the in-memory settings.
    QCOMPARE(GetSetting(u"Preference"_s, u"MassAdd"_s), u"0"_s);
    QCOMPARE(CurrentSettings().MassAdd, quint8(0));
    QCOMPARE(m_ui.boxes.last(), u"Mass Load Successful: Finished loading auctions!"_s);
    VERIFY_LOG(
        (QStringList{u"Selecting by Seller ID"_s, u"Done adding auctions"_s, u"Closing Mass Add screen"_s}));
}

void TestFrmMassAddEbay::nothingNewKeepsTheDialogOpen()
{
    // A scenario with no listings, so a bidder search finds nothing.
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    m_dialog = std::make_unique<frmMassAddEbay>(m_list, m_host);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    Child<QRadioButton>(u"optBidderID"_s)->click();
    Child<QLineEdit>(u"txtID"_s)->setText(u"nobody"_s);
    // Calls the click handler directly instead of sending a mouse click.
    m_dialog->cmdOK_Click();
    QCOMPARE(m_dialog->LastOutcome(), MassAddOutcome::NothingFound);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(Child<QPushButton>(u"cmdOK"_s)->isEnabled() && Child<QPushButton>(u"cmdCancel"_s)->isEnabled());
    // The bidder choice (1) is stored even though nothing was found.
    QCOMPARE(GetSetting(u"Preference"_s, u"MassAdd"_s), u"1"_s);
    QTest::mouseClick(Child<QPushButton>(u"cmdCancel"_s), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestFrmMassAddEbay)
#include "tst_frmmassaddebay.moc"
