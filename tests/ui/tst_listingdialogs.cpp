// The dialogs that edit one listing, on their real widgets with a real auctions file and settings store in a
// temporary folder: the notes (stored form, counter and limit, date stamp, the icon at once, nothing written
// without a change) and the seller's sale options in both modes with the add question.

#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "profit/EbayFees.h"
#include "profit/ProfitCalculation.h"
#include "profit/ProfitInfo.h"
#include "support/AccessibleNames.h"
#include "support/SimWiring.h"
#include "support/TestSupport.h"
#include "ui/AuctionGrid.h"
#include "ui/DialogSeam.h"
#include "ui/NoteText.h"
#include "ui/frmEbaySaleOptions.h"
#include "ui/frmNotes.h"
#include "web/ItemRefresh.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixed time the test clock is set to in every init, so each expected date stamp can be built with
// GeneralDateText(kNow); the sample listing ends two hours before it.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
const QString kItem = u"4100000001"_s;

// Stands in for the window the sale-options dialogs talk to. It records each timer switch in
// order, finds the selected listing by number in the given list, and counts grid rebuilds instead
// of drawing anything. The tests read timerChanges and rebuilds afterwards to see what a dialog
// asked of its host.
class FakeSaleHost : public SaleOptionsHost
{
public:
    bool RefreshTimerEnabled() const override { return timerOn; }
    void SetRefreshTimerEnabled(bool enabled) override
    {
        timerOn = enabled;
        timerChanges << enabled;
    }
    Auctions* AuctionsList() const override { return list; }
    // Returns null when no list is set; with the empty list of the plain sale-option tests, the
    // dialog opens with no listing.
    Auction* SelectedListing() const override { return list ? list->Item(selected) : nullptr; }
    void PopulateGrid() override { ++rebuilds; }

    // Starts on, so the first change a dialog makes shows up as false in timerChanges.
    bool timerOn = true;
    QList<bool> timerChanges;
    Auctions* list = nullptr;
    QString selected;
    int rebuilds = 0;
};

// Reads one key back from the same INI user-scope store that init clears, so a test sees what was
// written to settings; a key never written gives an empty string, which several tests use to show
// that nothing was stored.
QString Stored(const QString& key)
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    return store.value(key).toString();
}

// Sends a focus-out straight to the box, so its leave handling (refilling a blank box) runs
// without the dialog being shown or focus really moving.
void Leave(QWidget* box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
}

} // namespace

class tst_ListingDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void notesThreeLinesRoundTrip();
    void notesDateStamp_data();
    void notesDateStamp();
    void notesStampKeyByPlace_data();
    void notesStampKeyByPlace();
    void notesLimit_data();
    void notesLimit();
    void notesClearedIconGoesAtOnce();
    void notesUnchangedWritesNothing();
    void notesWithoutListing();

    void saleOptionsDefaultsAndMinimumBid();
    void saleOptionsRefusals_data();
    void saleOptionsRefusals();
    void saleOptionsVehicleSwitches();
    void saleOptionsBoxes_data();
    void saleOptionsBoxes();
    void saleOptionsSavedDefaults();
    void saleOptionsListingMode();
    void askQuestionYesThenCancel();
    void askQuestionNo();
    void namedForScreenReaders();

private:
    Auction& AddListing(const QString& number, const QString& notes = QString());
    // Finds a child control by object name and stops the whole run, naming the control, when it is
    // missing, so a renamed control fails with a clear message instead of a null dereference.
    template <class T> T* W(QWidget* dialog, const QString& name) const
    {
        T* w = dialog->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }

    // Holds both the program folder ("home") and the settings location ("config"); it is removed
    // with the test object.
    QTemporaryDir m_dir;
    TestClock m_clock;
    QString m_file;
    // A fresh list each test, bound in init to Auctions.dat in the program folder.
    std::unique_ptr<Auctions> m_list;
    // Replaced by a new value in each init, so timer history, rebuild count and selection start
    // over for every test.
    FakeSaleHost m_host;
    // Counts calls of the refresh callback given to frmNotes; each saved change is expected to
    // call it once.
    int m_gridRebuilds = 0;
};

void tst_ListingDialogs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // QSettings on Unix looks for user settings under XDG_CONFIG_HOME, so setting it before any
    // store is opened keeps every saved option inside the temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(u"config"_s)));
    QDir().mkpath(m_dir.filePath(u"home"_s));
    // The program reads time through this clock, so the m_clock.Set in init fixes every date the
    // dialogs produce.
    SetCurrentClock(&m_clock);
    InstallProfitCalculator();
}

void tst_ListingDialogs::init()
{
    // Must come before ProgramFile below, so the auctions file path lands under the temporary home
    // folder.
    ResetProgramFolder(m_dir.filePath(u"home"_s));
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    // Emptied and flushed, so sale options or answers saved by an earlier test cannot fill this
    // test's dialogs.
    store.clear();
    store.sync();
    ResetSettings();
    // Drops any queued answers and recorded message boxes left by an earlier test.
    DialogSeam::Clear();
    // Empties the shared ProfitInfo record that the sale-options dialog fills on OK.
    InitializeProfitInfo();
    m_clock.Set(kNow);
    m_file = ProgramFile(u"Auctions.dat"_s);
    m_list = std::make_unique<Auctions>();
    m_list->SetAuctionsFileName(m_file);
    m_host = FakeSaleHost();
    // The old pointer went with the old list, so the new host is pointed at the new one.
    m_host.list = m_list.get();
    m_host.selected = kItem;
    m_gridRebuilds = 0;
}

void tst_ListingDialogs::cleanup()
{
    if (m_list)
        m_list->SetSaveOnDiscard(false);
    m_list.reset();
}

Auction& tst_ListingDialogs::AddListing(const QString& number, const QString& notes)
{
    // Builds an ended one-unit listing for 30.00 USD with three bids and the given notes in stored
    // form. The list keeps it and the returned reference stays valid while m_list lives. Adding it
    // does not write the file, as notesUnchangedWritesNothing checks.
    Auction a;
    a.SetNumber(number);
    a.SetAuctionSite(1);
    a.SetDescription(u"Brass lamp"_s);
    a.SetAuctionCurrency(u"USD"_s);
    a.SetCurrentPrice(M("30.00"));
    a.SetBids(3);
    a.SetQuantity(1);
    a.SetSeller(u"sam_seller"_s);
    a.SetTimeRemaining(u"Auction Ended"_s);
    a.SetEndTime(u"2004-02-09 10:00:00"_s);
    a.SetNotes(notes);
    return m_list->AddLoaded(a);
}

// --- Notes ------------------------------------------------------------------------------------------------

void tst_ListingDialogs::notesThreeLinesRoundTrip()
{
    AddListing(kItem);
    {
        // Scoped so the dialog is destroyed before the checks below, which lets its closing line
        // reach the log.
        frmNotes notes(m_list.get(), kItem, [this] { ++m_gridRebuilds; });
        QCOMPARE(notes.windowTitle(), u"Notes on eBay Auction "_s + kItem);
        W<QPlainTextEdit>(&notes, u"txtNotes"_s)->setPlainText(u"  first line\nsecond\nthird  "_s);
        // The counter counts each line break as two and keeps the outer blanks: 12 + 2 + 6 + 2 + 7
        // = 29.
        QCOMPARE(W<QLabel>(&notes, u"lblCount"_s)->text(), u"29/250"_s);
        // OK stores the text trimmed, with "&!" for each break, and calls the refresh callback
        // once.
        W<QPushButton>(&notes, u"cmdOK"_s)->click();
        QCOMPARE(notes.result(), int(QDialog::Accepted));
    }
    QCOMPARE(m_list->Item(kItem)->Notes(), u"first line&!second&!third"_s);
    QCOMPARE(m_gridRebuilds, 1);
    VERIFY_LOG(QStringList({u"Displaying Notes screen"_s, u"Saving updated notes on auction "_s + kItem,
                            u"Closing Notes screen"_s}));

    // The file keeps it on one line; the grid's tooltip shows it with two blanks for each break.
    Auctions reread;
    // Reading the file into a second list shows that the saved note reached disk, not just the
    // list in memory.
    QVERIFY(reread.Load(m_file));
    reread.SetSaveOnDiscard(false);
    QCOMPARE(reread.Item(kItem)->Notes(), u"first line&!second&!third"_s);
    QCOMPARE(GridRowTexts(*reread.Item(kItem), CurrentSettings()).Notes, u"first line  second  third"_s);

    frmNotes again(&reread, kItem, {});
    auto* box = W<QPlainTextEdit>(&again, u"txtNotes"_s);
    // Reopened, the stored "&!" markers become line breaks again, and the caret is put at the end
    // of the text.
    QCOMPARE(box->toPlainText(), u"first line\nsecond\nthird"_s);
    QCOMPARE(box->textCursor().position(), int(box->toPlainText().size()));
}

void tst_ListingDialogs::notesDateStamp_data()
{
    // Each row gives a selection in the note "abcdef" and the text expected before and after the
    // inserted stamp.
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("caret before the last two characters") << 4 << 4 << u"abcd"_s << u"ef"_s;
    // The selection is not replaced: the stamp goes in at its start and the selected "cd" follows
    // it.
    QTest::newRow("a selection stays after the stamp") << 2 << 4 << u"ab"_s << u"cdef"_s;
    QTest::newRow("caret at the start") << 0 << 0 << QString() << u"abcdef"_s;
}

// Ctrl+; inserts the date text plus a space at the selection start and leaves the caret right
// after that space.
void tst_ListingDialogs::notesDateStamp()
{
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(QString, before);
    QFETCH(QString, after);
    AddListing(kItem, u"abcdef"_s);
    frmNotes notes(m_list.get(), kItem, {});
    auto* box = W<QPlainTextEdit>(&notes, u"txtNotes"_s);
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(selectionStart);
    cursor.setPosition(selectionEnd, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    QTest::keyClick(box, Qt::Key_Semicolon, Qt::ControlModifier);
    const QString stamp = GeneralDateText(kNow) + u' ';
    // For the first row this is "abcd", the stamp, then "ef".
    QCOMPARE(box->toPlainText(), before + stamp + after);
    QCOMPARE(box->textCursor().position(), int(before.size() + stamp.size()));
}

void tst_ListingDialogs::notesStampKeyByPlace_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<quint32>("scanCode"); // the X keycode; 0 where the platform gives none
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("stamps");
    const int ctrl = Qt::ControlModifier;
    // The key right of "L" carries ";" on a US keyboard, "ö" on a German and "m" on a French one.
    QTest::newRow("US: ;") << int(Qt::Key_Semicolon) << 47u << ctrl << true;
    QTest::newRow("German: the same key gives ö") << int(Qt::Key_Odiaeresis) << 47u << ctrl << true;
    QTest::newRow("French: the same key gives m") << int(Qt::Key_M) << 47u << ctrl << true;
    // Shift stops the stamp even though the key reported is ";".
    QTest::newRow("German: ; is Shift and the comma key")
        << int(Qt::Key_Semicolon) << 59u << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    // A different physical key under Ctrl does not stamp, even on the layout used for the first
    // row.
    QTest::newRow("US: m stays m") << int(Qt::Key_M) << 58u << ctrl << false;
    QTest::newRow("with Alt as well") << int(Qt::Key_Semicolon) << 47u << int(Qt::ControlModifier | Qt::AltModifier)
                                      << false;
    // Without a scan code only the ";" character itself decides.
    QTest::newRow("no scan code: the ; character") << int(Qt::Key_Semicolon) << 0u << ctrl << true;
    QTest::newRow("no scan code: another character") << int(Qt::Key_Odiaeresis) << 0u << ctrl << false;
}

// The stamp key is chosen by its place on the keyboard whatever the layout, and only with Ctrl
// alone held.
void tst_ListingDialogs::notesStampKeyByPlace()
{
    QFETCH(int, key);
    QFETCH(quint32, scanCode);
    QFETCH(int, modifiers);
    QFETCH(bool, stamps);
    AddListing(kItem);
    frmNotes notes(m_list.get(), kItem, {});
    auto* box = W<QPlainTextEdit>(&notes, u"txtNotes"_s);
    // Built by hand because QTest::keyClick cannot set a native scan code; the empty text keeps a
    // refused key from typing anything.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), scanCode, 0, 0, QString());
    QApplication::sendEvent(box, &press);
    QCOMPARE(box->toPlainText(), stamps ? GeneralDateText(kNow) + u' ' : QString());
}

void tst_ListingDialogs::notesLimit_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("stamp");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("end");
    // 248 letters plus "x" and "y" reach 250, so "z" is refused.
    QTest::newRow("typing stops at 250") << QString(248, u'a') << u"xyz"_s << false << 250 << u"aaxy"_s;
    // The break takes the last two places: 248 + 2 = 250, so "x" is refused.
    QTest::newRow("a line break counts two") << QString(248, u'a') << u"\nx"_s << false << 250 << u"aa\n"_s;
    // The stamp is cut to the room left, so the note never grows past what the file holds.
    QTest::newRow("the stamp goes in as far as it fits")
        << QString(245, u'a') << QString() << true << 250 << GeneralDateText(kNow).left(5);
    // With the note already at 250, Ctrl+; adds nothing.
    QTest::newRow("no room, no stamp") << QString(250, u'a') << QString() << true << 250 << u"aaaa"_s;
}

void tst_ListingDialogs::notesLimit()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(bool, stamp);
    QFETCH(int, length);
    QFETCH(QString, end);
    AddListing(kItem);
    frmNotes notes(m_list.get(), kItem, {});
    auto* box = W<QPlainTextEdit>(&notes, u"txtNotes"_s);
    box->setPlainText(start);
    box->moveCursor(QTextCursor::End);
    if (stamp)
        QTest::keyClick(box, Qt::Key_Semicolon, Qt::ControlModifier);
    for (const QChar c : typed)
        c == u'\n' ? QTest::keyClick(box, Qt::Key_Return) : QTest::keyClick(box, c.toLatin1());
    // Measured with the dialog's own counting rule, where a line break counts two.
    QCOMPARE(NoteRules::Length(box->toPlainText()), length);
    QVERIFY2(box->toPlainText().endsWith(end), qPrintable(box->toPlainText().right(12)));
    // The counter shows the same length against the 250 limit.
    QCOMPARE(W<QLabel>(&notes, u"lblCount"_s)->text(), QString::number(length) + u"/250"_s);
    // A pasted text is cut to the room left as well.
    box->setPlainText(QString(240, u'b'));
    box->moveCursor(QTextCursor::End);
    // 240 characters leave room for 10, so only ten of the twenty pasted characters are kept.
    box->insertPlainText(QString(20, u'c'));
    QCOMPARE(box->toPlainText(), QString(240, u'b') + QString(10, u'c'));
}

// With icons shown, a listing with notes has the notes lead at the start of its description.
// Clearing the note and pressing OK removes it straight away, on the same list in memory.
void tst_ListingDialogs::notesClearedIconGoesAtOnce()
{
    AddListing(kItem, u"call the seller&!about postage"_s);
    // GridRowTexts reads the live settings, so switching icons on here affects the grid text at
    // once.
    CurrentSettings().ShowIcons = true;
    QVERIFY(GridRowTexts(*m_list->Item(kItem), CurrentSettings())
                .Text[GridColumn::Description]
                .startsWith(QString::fromUtf16(GridText::kNotesLead)));
    frmNotes notes(m_list.get(), kItem, [this] { ++m_gridRebuilds; });
    W<QPushButton>(&notes, u"cmdClear"_s)->click();
    QCOMPARE(W<QPlainTextEdit>(&notes, u"txtNotes"_s)->toPlainText(), QString());
    QCOMPARE(W<QLabel>(&notes, u"lblCount"_s)->text(), u"0/250"_s);
    W<QPushButton>(&notes, u"cmdOK"_s)->click();
    QCOMPARE(m_list->Item(kItem)->Notes(), QString());
    QCOMPARE(m_gridRebuilds, 1);
    QCOMPARE(GridRowTexts(*m_list->Item(kItem), CurrentSettings()).Text[GridColumn::Description],
             u"Brass lamp"_s);
    // A real change writes the file.
    QVERIFY(QFile::exists(m_file));
}

void tst_ListingDialogs::notesUnchangedWritesNothing()
{
    // Adding the listing alone has not written the file.
    AddListing(kItem, u"keep&!this"_s);
    QVERIFY(!QFile::exists(m_file));
    {
        frmNotes notes(m_list.get(), kItem, [this] { ++m_gridRebuilds; });
        W<QPushButton>(&notes, u"cmdOK"_s)->click();
        QCOMPARE(notes.result(), int(QDialog::Accepted));
    }
    {
        frmNotes notes(m_list.get(), kItem, [this] { ++m_gridRebuilds; });
        W<QPlainTextEdit>(&notes, u"txtNotes"_s)->setPlainText(u"changed"_s);
        W<QPushButton>(&notes, u"cmdCancel"_s)->click();
        QCOMPARE(notes.result(), int(QDialog::Rejected));
    }
    QVERIFY(!QFile::exists(m_file));
    QCOMPARE(m_list->Item(kItem)->Notes(), u"keep&!this"_s);
    QCOMPARE(m_gridRebuilds, 0);
    VERIFY_LOG(QStringList({u"Closing Notes screen without changing anything"_s, u"Closing Notes screen"_s,
                            u"Displaying Notes screen"_s, u"Closing Notes screen without changing anything"_s,
                            u"Closing Notes screen"_s}));
}

// Opened on the header row, the dialog has nothing to edit; its OK fails and the dialog stays.
void tst_ListingDialogs::notesWithoutListing()
{
    AddListing(kItem);
    // An empty number means no listing.
    frmNotes notes(m_list.get(), QString(), {});
    QCOMPARE(notes.windowTitle(), QString());
    QCOMPARE(W<QPlainTextEdit>(&notes, u"txtNotes"_s)->toPlainText(), QString());
    W<QPlainTextEdit>(&notes, u"txtNotes"_s)->setPlainText(u"lost"_s);
    W<QPushButton>(&notes, u"cmdOK"_s)->click();
    // 0 is neither Accepted nor Rejected: the dialog did not close.
    QCOMPARE(notes.result(), 0);
    QVERIFY(LogMessages().join(u'\n').contains(u"ERROR: 91"_s));
    QCOMPARE(m_list->Item(kItem)->Notes(), QString());
}

// --- Sale options
// -------------------------------------------------------------------------------------------

void tst_ListingDialogs::saleOptionsDefaultsAndMinimumBid()
{
    // The list is empty, so no listing is selected and the dialog opens in its general mode.
    frmEbaySaleOptions dialog(m_host);
    QVERIFY(!dialog.ListingMode());
    QCOMPARE(dialog.windowTitle(), u"eBay Auction Sale Options"_s);
    QVERIFY(W<QRadioButton>(&dialog, u"optStandardAuction"_s)->isChecked());
    QVERIFY(!W<QCheckBox>(&dialog, u"chkVehicle"_s)->isEnabled());
    QVERIFY(W<QRadioButton>(&dialog, u"optGalleryNone"_s)->isChecked());
    QVERIFY(W<QRadioButton>(&dialog, u"optPicLayoutStandard"_s)->isChecked());
    QVERIFY(W<QRadioButton>(&dialog, u"optListedOnce"_s)->isChecked());
    QCOMPARE(W<QLineEdit>(&dialog, u"txtNumberOfPics"_s)->text(), u"1"_s);
    QCOMPARE(W<QLineEdit>(&dialog, u"txtReservePrice"_s)->text(), u"0"_s);
    QCOMPARE(W<QLineEdit>(&dialog, u"txtMinBid"_s)->text(), u"0.00"_s);
    QCOMPARE(W<QLineEdit>(&dialog, u"txtDuration"_s)->text(), u"7"_s);
    QCOMPARE(W<QLineEdit>(&dialog, u"txtInitialQuantity"_s)->text(), u"1"_s);
    QCOMPARE(W<QLineEdit>(&dialog, u"txtSellerCost"_s)->text(), u"0"_s);
    QVERIFY(!W<QCheckBox>(&dialog, u"chkSaveSettings"_s)->isChecked());
    // Opening the dialog switches the host's refresh timer off once.
    QCOMPARE(m_host.timerChanges, QList<bool>{false});

    // Both 0.00 and 0.005 are refused with the same warning.
    for (const char16_t* tooLow : {u"0.00", u"0.005"}) {
        W<QLineEdit>(&dialog, u"txtMinBid"_s)->setText(QString::fromUtf16(tooLow));
        // Answers the warning box through the seam so the click does not block.
        DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
        W<QPushButton>(&dialog, u"cmdOK"_s)->click();
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(DialogSeam::AskedBoxes().last().Title, u"Value Required"_s);
        QCOMPARE(DialogSeam::AskedBoxes().last().Text, u"Minimum Bid Amount must be entered!"_s);
        // A refused OK leaves the shared profit record untracked.
        QVERIFY(!ProfitInfo.TrackingProfit);
    }
    W<QLineEdit>(&dialog, u"txtMinBid"_s)->setText(u"0.01"_s);
    W<QLineEdit>(&dialog, u"txtSellerCost"_s)->setText(u"4.5"_s);
    // Accepted, the options are copied into ProfitInfo, with "S" as the category of a standard
    // auction.
    W<QPushButton>(&dialog, u"cmdOK"_s)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(ProfitInfo.TrackingProfit);
    QCOMPARE(ProfitInfo.EBayAuctionCategory, u"S"_s);
    QCOMPARE(ProfitInfo.MinimumOpeningBid, M("0.01"));
    QCOMPARE(ProfitInfo.SellerCost, M("4.5"));
    QCOMPARE(ProfitInfo.Duration, qint16(7));
    QCOMPARE(ProfitInfo.InitialQuantity, 1);
    QVERIFY(ProfitInfo.EbayPicLayoutStandard);
    // The timer comes back when the dialog closes; only the switch was saved.
    QCOMPARE(m_host.timerChanges, QList<bool>({false, true}));
    // With the save switch unchecked only the switch is written, so the minimum bid key stays
    // empty.
    QCOMPARE(Stored(u"eBaySaleOptions/eBaySaveSettings"_s), u"False"_s);
    QCOMPARE(Stored(u"eBaySaleOptions/eBayMinimumOpeningBid"_s), QString());
    VERIFY_LOG(QStringList({u"Displaying Sales Options screen"_s,
                            u"Storing profit tracking information in global type."_s,
                            u"Closing Sales Options screen"_s}));
}

void tst_ListingDialogs::saleOptionsRefusals_data()
{
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("minBid");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Duration is checked first: with both boxes zero only the duration warning appears.
    QTest::newRow("no duration") << u"0"_s << u"0"_s << u"Auction Duration must be entered!"_s
                                 << u"txtDuration"_s;
    QTest::newRow("no minimum bid") << u"3"_s << u"0"_s << u"Minimum Bid Amount must be entered!"_s
                                    << u"txtMinBid"_s;
    QTest::newRow("both given") << u"3"_s << u"1"_s << QString() << QString();
}

// A refused OK shows exactly one warning box with the Warning icon and moves focus to the box that
// was refused.
void tst_ListingDialogs::saleOptionsRefusals()
{
    QFETCH(QString, duration);
    QFETCH(QString, minBid);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    frmEbaySaleOptions dialog(m_host);
    W<QLineEdit>(&dialog, u"txtDuration"_s)->setText(duration);
    W<QLineEdit>(&dialog, u"txtMinBid"_s)->setText(minBid);
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    W<QPushButton>(&dialog, u"cmdOK"_s)->click();
    // On the accepting row the queued answer is never used, and no box is recorded.
    if (message.isEmpty()) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(DialogSeam::AskedBoxes().isEmpty());
        return;
    }
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(DialogSeam::AskedBoxes().size(), 1);
    QCOMPARE(DialogSeam::AskedBoxes().first().Text, message);
    QCOMPARE(DialogSeam::AskedBoxes().first().Icon, UiHooks::Icon::Warning);
    QCOMPARE(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), focus);
}

// Checking the motorcycle box also checks the vehicle box, and clearing the vehicle box clears the
// motorcycle box. eBay Motors enables both; going back to a standard auction clears and disables
// them.
void tst_ListingDialogs::saleOptionsVehicleSwitches()
{
    frmEbaySaleOptions dialog(m_host);
    auto* vehicle = W<QCheckBox>(&dialog, u"chkVehicle"_s);
    auto* motorcycle = W<QCheckBox>(&dialog, u"chkMotorCycle"_s);
    W<QRadioButton>(&dialog, u"optEbayMotors"_s)->setChecked(true);
    QVERIFY(vehicle->isEnabled() && motorcycle->isEnabled());
    motorcycle->setChecked(true);
    QVERIFY(vehicle->isChecked());
    vehicle->setChecked(false);
    QVERIFY(!motorcycle->isChecked());
    motorcycle->setChecked(true);
    W<QLineEdit>(&dialog, u"txtMinBid"_s)->setText(u"1"_s);
    W<QPushButton>(&dialog, u"cmdOK"_s)->click();
    // "M" is the category stored for an eBay Motors auction.
    QCOMPARE(ProfitInfo.EBayAuctionCategory, u"M"_s);
    QVERIFY(ProfitInfo.EbayVehicleAuction && ProfitInfo.EbayMotorcycleAuction);

    // A second dialog checks that leaving eBay Motors undoes both boxes.
    frmEbaySaleOptions standard(m_host);
    W<QRadioButton>(&standard, u"optEbayMotors"_s)->setChecked(true);
    W<QCheckBox>(&standard, u"chkMotorCycle"_s)->setChecked(true);
    W<QRadioButton>(&standard, u"optStandardAuction"_s)->setChecked(true);
    QVERIFY(!W<QCheckBox>(&standard, u"chkVehicle"_s)->isChecked());
    QVERIFY(!W<QCheckBox>(&standard, u"chkMotorCycle"_s)->isChecked());
    QVERIFY(!W<QCheckBox>(&standard, u"chkVehicle"_s)->isEnabled());
}

void tst_ListingDialogs::saleOptionsBoxes_data()
{
    // Each row gives a box, the keys typed, the text the box keeps, and what it gets back when
    // left blank.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("blank");
    QTest::newRow("cost takes a leading minus") << u"txtSellerCost"_s << u"-5.5"_s << u"-5.5"_s << u"0"_s;
    // A minus is taken only as the first character.
    QTest::newRow("cost refuses a later minus") << u"txtSellerCost"_s << u"5-"_s << u"5"_s << u"0"_s;
    // The point is refused in a whole-number box, so "7.5" becomes "75"; left blank, the box goes
    // back to 7.
    QTest::newRow("duration refuses the point") << u"txtDuration"_s << u"7.5"_s << u"75"_s << u"7"_s;
    QTest::newRow("units sold refuse letters") << u"txtUnitsSold"_s << u"2x"_s << u"2"_s << u"1"_s;
    QTest::newRow("units listed") << u"txtInitialQuantity"_s << u"3.0"_s << u"30"_s << u"1"_s;
    // Left blank, the pictures box gets 0, although the dialog opens with 1.
    QTest::newRow("pictures") << u"txtNumberOfPics"_s << u"4"_s << u"4"_s << u"0"_s;
    // The second point is refused but the last digit is kept: "12.5.0" becomes "12.50".
    QTest::newRow("reserve takes decimals") << u"txtReservePrice"_s << u"12.5.0"_s << u"12.50"_s << u"0"_s;
    QTest::newRow("minimum bid refuses a minus") << u"txtMinBid"_s << u"-1"_s << u"1"_s << u"0"_s;
}

void tst_ListingDialogs::saleOptionsBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, blank);
    frmEbaySaleOptions dialog(m_host);
    auto* b = W<QLineEdit>(&dialog, box);
    // Cleared first, so the keystrokes build the whole text.
    b->clear();
    QTest::keyClicks(b, typed);
    QCOMPARE(b->text(), shown);
    // Two spaces count as blank on leaving.
    b->setText(u"  "_s);
    Leave(b);
    QCOMPARE(b->text(), blank);
}

// With the save switch on, every option is written under eBaySaleOptions as text except units
// sold. With it off, only the switch is written and the saved options stay. The next dialog is
// filled from them either way.
void tst_ListingDialogs::saleOptionsSavedDefaults()
{
    {
        frmEbaySaleOptions dialog(m_host);
        W<QRadioButton>(&dialog, u"optEbayMotors"_s)->setChecked(true);
        W<QCheckBox>(&dialog, u"chkVehicle"_s)->setChecked(true);
        W<QRadioButton>(&dialog, u"optGalleryFeatured"_s)->setChecked(true);
        W<QRadioButton>(&dialog, u"optPicLayoutSupersize"_s)->setChecked(true);
        W<QLineEdit>(&dialog, u"txtNumberOfPics"_s)->setText(u"3"_s);
        W<QCheckBox>(&dialog, u"chkBold"_s)->setChecked(true);
        W<QRadioButton>(&dialog, u"optListedTwice"_s)->setChecked(true);
        W<QCheckBox>(&dialog, u"chkSubTitle"_s)->setChecked(true);
        W<QLineEdit>(&dialog, u"txtReservePrice"_s)->setText(u"25"_s);
        W<QLineEdit>(&dialog, u"txtMinBid"_s)->setText(u"9.99"_s);
        W<QLineEdit>(&dialog, u"txtDuration"_s)->setText(u"10"_s);
        W<QLineEdit>(&dialog, u"txtInitialQuantity"_s)->setText(u"2"_s);
        W<QLineEdit>(&dialog, u"txtUnitsSold"_s)->setText(u"1"_s);
        W<QLineEdit>(&dialog, u"txtSellerCost"_s)->setText(u"-5"_s);
        W<QCheckBox>(&dialog, u"chkSaveSettings"_s)->setChecked(true);
        W<QPushButton>(&dialog, u"cmdOK"_s)->click();
    }
    // The add operation empties the record after taking it.
    InitializeProfitInfo();
    // Checkboxes are stored as "True" or "False", numbers as typed.
    const QList<QPair<const char16_t*, const char16_t*>> keys = {
        {u"eBaySaveSettings", u"True"},
        {u"eBayAuctionCategory", u"M"},
        {u"eBayVehicleAuction", u"True"},
        {u"eBayMotorcycleAuction", u"False"},
        {u"eBayGalleryFeatured", u"True"},
        {u"eBayGalleryPicturePreview", u"False"},
        {u"eBayPicsInsertCount", u"3"},
        {u"eBayPicLayoutStandard", u"False"},
        {u"eBayPicLayoutSupersize", u"True"},
        {u"eBayItemBoldFace", u"True"},
        {u"eBayMultipleListings", u"True"},
        {u"eBaySubTitle", u"True"},
        {u"eBayReservePrice", u"25"},
        {u"eBayMinimumOpeningBid", u"9.99"},
        {u"eBayDuration", u"10"},
        {u"eBayInitialQuantity", u"2"},
        {u"eBaySellerCost", u"-5"},
        {u"eBayGiftIcon", u"False"},
    };
    for (const auto& [key, value] : keys)
        QCOMPARE(Stored(u"eBaySaleOptions/"_s + QString::fromUtf16(key)), QString::fromUtf16(value));
    // Units sold is never saved as a default.
    QCOMPARE(Stored(u"eBaySaleOptions/eBayUnitsSold"_s), QString());

    // Unchecked, only the switch is written; the saved options still fill the next dialog.
    {
        frmEbaySaleOptions dialog(m_host);
        // The switch itself is restored checked along with the options.
        QVERIFY(W<QCheckBox>(&dialog, u"chkSaveSettings"_s)->isChecked());
        W<QLineEdit>(&dialog, u"txtDuration"_s)->setText(u"3"_s);
        W<QCheckBox>(&dialog, u"chkSaveSettings"_s)->setChecked(false);
        W<QPushButton>(&dialog, u"cmdOK"_s)->click();
    }
    InitializeProfitInfo();
    QCOMPARE(Stored(u"eBaySaleOptions/eBaySaveSettings"_s), u"False"_s);
    // The 3 typed with the switch off was not saved; the earlier 10 remains.
    QCOMPARE(Stored(u"eBaySaleOptions/eBayDuration"_s), u"10"_s);
    frmEbaySaleOptions dialog(m_host);
    QVERIFY(!W<QCheckBox>(&dialog, u"chkSaveSettings"_s)->isChecked());
    QVERIFY(W<QRadioButton>(&dialog, u"optEbayMotors"_s)->isChecked());
    QVERIFY(W<QCheckBox>(&dialog, u"chkVehicle"_s)->isChecked());
    QVERIFY(W<QRadioButton>(&dialog, u"optGalleryFeatured"_s)->isChecked());
    QVERIFY(W<QRadioButton>(&dialog, u"optPicLayoutSupersize"_s)->isChecked());
    QVERIFY(W<QRadioButton>(&dialog, u"optListedTwice"_s)->isChecked());
    QCOMPARE(W<QLineEdit>(&dialog, u"txtDuration"_s)->text(), u"10"_s);
    QCOMPARE(W<QLineEdit>(&dialog, u"txtSellerCost"_s)->text(), u"-5"_s);
    // Units sold is not saved, so the box opens empty.
    QCOMPARE(W<QLineEdit>(&dialog, u"txtUnitsSold"_s)->text(), QString());
}

// With the host's selected listing present, the dialog edits that listing. OK writes the options
// onto it, rebuilds the grid once and saves the file; the listing's own options then fill the next
// dialog.
void tst_ListingDialogs::saleOptionsListingMode()
{
    Auction& listing = AddListing(kItem);
    // A zero duration shows "N/A" in the profit column before any options are entered.
    listing.SetDuration(0);
    QCOMPARE(GridRowTexts(listing, CurrentSettings()).Text[GridColumn::Profit], u"N/A"_s);
    // Set before each listing-mode dialog in this test.
    ProfitInfo.TrackingProfit = true;
    {
        // A listing not tracked yet shows the saved defaults.
        frmEbaySaleOptions dialog(m_host);
        QVERIFY(dialog.ListingMode());
        // In listing mode the title names the listing's number and description.
        QCOMPARE(dialog.windowTitle(), u"eBay Auction Sale Options - "_s + kItem + u" Brass lamp"_s);
        // The listing is not tracked yet, so the box shows the saved defaults: nothing saved, so
        // 0.00.
        QCOMPARE(W<QLineEdit>(&dialog, u"txtMinBid"_s)->text(), u"0.00"_s);
        W<QLineEdit>(&dialog, u"txtMinBid"_s)->setText(u"9.99"_s);
        W<QLineEdit>(&dialog, u"txtSellerCost"_s)->setText(u"5"_s);
        W<QLineEdit>(&dialog, u"txtUnitsSold"_s)->setText(u"1"_s);
        W<QCheckBox>(&dialog, u"chkGiftIcon"_s)->setChecked(true);
        W<QPushButton>(&dialog, u"cmdOK"_s)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    // Emptied here as after an add, since OK also filled the shared record.
    InitializeProfitInfo();
    QVERIFY(listing.TrackingProfit());
    QCOMPARE(listing.MinimumOpeningBid(), M("9.99"));
    QCOMPARE(listing.SellerCost(), M("5"));
    // 7 is the dialog's default; the listing's own zero did not fill the box.
    QCOMPARE(listing.Duration(), qint16(7));
    QCOMPARE(listing.InitialQuantity(), 1);
    QCOMPARE(listing.UnitsSold(), qint16(1));
    QVERIFY(listing.GiftIcon());
    QCOMPARE(m_host.rebuilds, 1);
    // The profit of the options just entered, shown in the grid's profit column.
    const Money profit = EbayFees::Compute(ProfitInputsOf(listing), ConfiguredEbayId()).Profit;
    QVERIFY(profit > M("20") && profit < M("25"));
    QCOMPARE(listing.StoredCurrentProfit(), profit);
    QCOMPARE(GridRowTexts(listing, CurrentSettings()).Text[GridColumn::Profit],
             Formats::FormatMoney(profit, u"$###,###,###,##0.00"_s));

    Auctions reread;
    // The tracked options are also in the file, read here into a second list.
    QVERIFY(reread.Load(m_file));
    reread.SetSaveOnDiscard(false);
    QVERIFY(reread.Item(kItem)->TrackingProfit());
    QCOMPARE(reread.Item(kItem)->SellerCost(), M("5"));

    // A tracked listing shows its own options.
    listing.SetInitialQuantity(0);
    listing.SetQuantity(4);
    ProfitInfo.TrackingProfit = true;
    frmEbaySaleOptions again(m_host);
    QCOMPARE(W<QLineEdit>(&again, u"txtMinBid"_s)->text(), u"9.99"_s);
    QCOMPARE(W<QLineEdit>(&again, u"txtSellerCost"_s)->text(), u"5"_s);
    QCOMPARE(W<QLineEdit>(&again, u"txtInitialQuantity"_s)->text(), u"4"_s);
    QVERIFY(W<QCheckBox>(&again, u"chkGiftIcon"_s)->isChecked());
    W<QPushButton>(&again, u"cmdCancel"_s)->click();
    // Cancel leaves ProfitInfo equal to a default-constructed record.
    QCOMPARE(ProfitInfo, ProfitInfoType());
}

// Ask runs modal dialogs, and single-shot timers fire inside their event loops, which is how the
// test drives them. The inner timer is set before Yes is clicked, so it fires once the
// sale-options dialog is up.
void tst_ListingDialogs::askQuestionYesThenCancel()
{
    bool sawSaleOptions = false;
    QTimer::singleShot(0, this, [&] {
        auto* question = qobject_cast<frmAskProfitTracking*>(QApplication::activeModalWidget());
        // If no question is up, sawSaleOptions stays false and the check after Ask fails.
        if (!question)
            return;
        QCOMPARE(question->windowTitle(), u"For Sellers"_s);
        QVERIFY(question->findChild<QCheckBox*>(u"chkAlwaysAsk"_s)->isChecked());
        question->findChild<QCheckBox*>(u"chkAlwaysAsk"_s)->setChecked(false);
        QTimer::singleShot(0, this, [&] {
            auto* options = qobject_cast<frmEbaySaleOptions*>(QApplication::activeModalWidget());
            if (!options)
                return;
            // The list is empty, so the options dialog must be in its general mode.
            sawSaleOptions = !options->ListingMode();
            options->findChild<QPushButton*>(u"cmdCancel"_s)->click();
        });
        question->findChild<QPushButton*>(u"cmdYes"_s)->click();
    });
    CurrentSettings().AskToTrackProfit = true;
    frmAskProfitTracking::Ask(m_host, nullptr);
    QVERIFY(sawSaleOptions);
    QCOMPARE(ProfitInfo, ProfitInfoType());
    // Unchecking "always ask" saves False and also clears the live setting.
    QCOMPARE(Stored(u"AskToTrackProfit/Value"_s), u"False"_s);
    QVERIFY(!CurrentSettings().AskToTrackProfit);
}

// No keeps the stored answer True, starts no tracking, and never opens the options dialog, so the
// timer is never touched.
void tst_ListingDialogs::askQuestionNo()
{
    QTimer::singleShot(0, this, [] {
        if (auto* question = qobject_cast<frmAskProfitTracking*>(QApplication::activeModalWidget()))
            question->findChild<QPushButton*>(u"cmdNo"_s)->click();
    });
    frmAskProfitTracking::Ask(m_host, nullptr);
    QCOMPARE(Stored(u"AskToTrackProfit/Value"_s), u"True"_s);
    QVERIFY(!ProfitInfo.TrackingProfit);
    QCOMPARE(m_host.timerChanges, QList<bool>());
}

void tst_ListingDialogs::namedForScreenReaders()
{
    // Every control is found under a name, a labelled one under its label's text.
    AddListing(kItem);
    frmNotes notes(m_list.get(), kItem, {});
    frmEbaySaleOptions options(m_host);
    frmAskProfitTracking question(m_host);
    // Each dialog is shown while AccessibleNames::Problems inspects it, then hidden again.
    for (QDialog* dialog : std::initializer_list<QDialog*>{&notes, &options, &question}) {
        dialog->show();
        const QStringList problems = AccessibleNames::Problems(dialog);
        QVERIFY2(problems.isEmpty(), qPrintable(dialog->objectName() + u": "_s + problems.join(u'\n')));
        dialog->hide();
    }
    // Expected accessible names for three controls of the options dialog, each taken from its
    // label's text.
    const QList<QPair<QString, QString>> names = {
        {u"txtMinBid"_s, u"Minimum bid per item:"_s},
        {u"txtSellerCost"_s, u"Your cost:"_s},
        {u"optListedTwice"_s, u"Item listed in two categories: Yes"_s},
    };
    for (const auto& [control, name] : names)
        QCOMPARE(
            QAccessible::queryAccessibleInterface(W<QWidget>(&options, control))->text(QAccessible::Name),
            name);
    QCOMPARE(
        QAccessible::queryAccessibleInterface(W<QWidget>(&notes, u"txtNotes"_s))->text(QAccessible::Name),
        u"Notes"_s);
}

QTEST_MAIN(tst_ListingDialogs)
#include "tst_listingdialogs.moc"
