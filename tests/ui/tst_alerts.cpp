// Alerts, the alert window, the tray's minimise rule and the close warning.

#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "support/RecordingSounds.h"
#include "ui/AlertCenter.h"
#include "ui/SoundPlayer.h"
#include "ui/TrayIcon.h"
#include "ui/Twips.h"
#include "ui/frmAlert.h"
#include "ui/frmCloseWarning.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

} // namespace

class tst_alerts : public QObject
{
    Q_OBJECT
private slots:
    // Runs once: points the per-user config location and the program folder at a temporary
    // directory, installs the test clock and fixes the DPI at 96, so settings files and pixel
    // sizes do not depend on the machine running the tests.
    void initTestCase();
    void init();
    void cleanup();
    void alertLineIsStamped_data();
    void alertLineIsStamped();
    void thirtyFiveAlertsKeepTheNewestThirty();
    void okEmptiesTheListCloseBoxKeepsIt();
    void soundOrBeep_data();
    void soundOrBeep();
    void playWaveOfMissingFileFails();
    void alertWindowWidensForLongLines();
    void minimisedWindowComesBack();
    void trayHideRule();
    void rightClickOpensMenuOnlyWhenMinimised();
    void closeWarning_data();
    void closeWarning();

private:
    QTemporaryDir m_dir;
    TestClock m_clock;
    QWidget* m_main = nullptr;
    RecordingSounds* m_sounds = nullptr;
    AlertCenter* m_center = nullptr;
};

void tst_alerts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(u"config"_s).toLocal8Bit());
    SetProgramFolder(m_dir.path());
    SetCurrentClock(&m_clock);
    Twips::SetDpiOverride(96);
}

// Runs before each test: it resets the clock to a fixed afternoon time, turns sounds on with two
// known sound paths, and builds a fresh shown main window with an alert center that plays through
// the recording sound player.
void tst_alerts::init()
{
    m_clock.Set(DateTime::FromParts(2004, 2, 9, 15, 4, 5));
    Settings& s = CurrentSettings();
    s.PlaySounds = true;
    s.BidChangeSoundFile = u"/snd/alert.wav"_s;
    s.AuctionWinnerSoundFile = u"/snd/woohoo.wav"_s;
    m_main = new QWidget;
    m_main->resize(400, 300);
    m_main->show();
    m_sounds = new RecordingSounds;
    m_center = new AlertCenter(m_main, m_sounds);
}

// The main window goes first so the alert center it owns is gone before the sound recorder the
// center was given is deleted. Clearing the tray override lets later tests start from the real
// tray availability.
void tst_alerts::cleanup()
{
    delete m_main; // owns the center, which owns the alert window
    m_main = nullptr;
    delete m_sounds;
    TrayIcon::SetAvailableOverride(std::nullopt);
}

// Each row gives a clock time and the exact line expected. The stamp is month/day without leading
// zeros and a 12-hour time with AM/PM: 15:04:05 becomes "3:04:05 PM", and 00:00:09 becomes
// "12:00:09 AM".
void tst_alerts::alertLineIsStamped_data()
{
    QTest::addColumn<DateTime>("now");
    QTest::addColumn<QString>("line");
    QTest::newRow("afternoon, no leading zeros")
        << DateTime::FromParts(2004, 2, 9, 15, 4, 5) << u"2/9 3:04:05 PM: Bid change"_s;
    QTest::newRow("just after midnight")
        << DateTime::FromParts(2004, 12, 31, 0, 0, 9) << u"12/31 12:00:09 AM: Bid change"_s;
    QTest::newRow("noon") << DateTime::FromParts(2004, 7, 4, 12, 30, 0) << u"7/4 12:30:00 PM: Bid change"_s;
}

// One raised alert must land in the stored list and in the window's label as the same single
// stamped line, and it must open the window.
void tst_alerts::alertLineIsStamped()
{
    QFETCH(DateTime, now);
    QFETCH(QString, line);
    m_clock.Set(now);
    m_center->RaiseAlert(u"Bid change"_s);
    QCOMPARE(m_center->Alerts(), QStringList{line});
    QVERIFY(m_center->AlertWindowVisible());
    QCOMPARE(m_center->AlertWindow()->Label()->text(), line);
}

// The list keeps only 30 lines: after 35 alerts, alerts 1 to 5 are dropped, so the label starts at
// "alert 6" and ends at "alert 35". The label text is the list joined by newlines.
void tst_alerts::thirtyFiveAlertsKeepTheNewestThirty()
{
    for (int i = 1; i <= 35; ++i)
        m_center->RaiseAlert(u"alert %1"_s.arg(i));
    const QStringList shown = m_center->AlertWindow()->Label()->text().split(u'\n');
    QCOMPARE(shown.size(), 30);
    QVERIFY(shown.first().endsWith(u": alert 6"_s));
    QVERIFY(shown.last().endsWith(u": alert 35"_s));
    QCOMPARE(m_center->Alerts(), shown);
}

// Closing the alert window with its close box only hides it, and the next alert is added to the
// old line. Clicking OK hides the window and empties the list, so the next alert starts a list of
// one.
void tst_alerts::okEmptiesTheListCloseBoxKeepsIt()
{
    m_center->RaiseAlert(u"first"_s);
    m_center->AlertWindow()->close();
    QVERIFY(!m_center->AlertWindowVisible());
    m_center->RaiseAlert(u"second"_s);
    QCOMPARE(m_center->Alerts().size(), 2);

    QTest::mouseClick(m_center->AlertWindow()->OkButton(), Qt::LeftButton);
    QVERIFY(!m_center->AlertWindowVisible());
    QVERIFY(m_center->Alerts().isEmpty());
    m_center->RaiseAlert(u"third"_s);
    QCOMPARE(m_center->Alerts().size(), 1);
}

// A message starting with the congratulations text, in either letter case, picks the winner sound;
// other alerts pick the bid-change sound. A failed play adds one beep. With sounds off nothing is
// played and there is a single beep.
void tst_alerts::soundOrBeep_data()
{
    QTest::addColumn<bool>("playSounds");
    QTest::addColumn<bool>("playWorks");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("played");
    QTest::addColumn<int>("beeps");
    QTest::newRow("bid change plays alert")
        << true << true << u"Bid change in eBay auction 1"_s << QStringList{u"/snd/alert.wav"_s} << 0;
    QTest::newRow("win in any case plays woohoo")
        << true << true << u"*** Congratulations!!! You won"_s << QStringList{u"/snd/woohoo.wav"_s} << 0;
    QTest::newRow("missing winner sound beeps")
        << true << false << u"*** CONGRATULATIONS!!! You won"_s << QStringList{u"/snd/woohoo.wav"_s} << 1;
    QTest::newRow("sounds off beeps once")
        << false << true << u"*** CONGRATULATIONS!!! You won"_s << QStringList{} << 1;
}

void tst_alerts::soundOrBeep()
{
    QFETCH(bool, playSounds);
    QFETCH(bool, playWorks);
    QFETCH(QString, message);
    QFETCH(QStringList, played);
    QFETCH(int, beeps);
    CurrentSettings().PlaySounds = playSounds;
    // playResult decides what the recording player reports, so a false value stands for a sound
    // file that would not play.
    m_sounds->playResult = playWorks;
    m_center->RaiseAlert(message);
    QCOMPARE(m_sounds->played, played);
    QCOMPARE(m_sounds->beeps, beeps);
}

// Uses the real player: a path that does not exist and a path that is a directory must both report
// failure rather than play.
void tst_alerts::playWaveOfMissingFileFails()
{
    SoundPlayer real;
    QVERIFY(!real.PlayWave(m_dir.filePath(u"no-such.wav"_s)));
    QVERIFY(!real.PlayWave(m_dir.path()));
}

// The window first keeps its designed width with OK centred. A 200-character line must widen it
// past that width so the label fits, keep OK centred within one pixel (odd widths round), and put
// OK below the label.
void tst_alerts::alertWindowWidensForLongLines()
{
    m_center->RaiseAlert(u"short"_s);
    frmAlert* w = m_center->AlertWindow();
    const int designWidth = w->width();
    QCOMPARE(w->OkButton()->geometry().center().x(), w->width() / 2);

    m_center->RaiseAlert(QString(200, u'W'));
    QVERIFY(w->width() > designWidth);
    QVERIFY(w->width() >= w->Label()->geometry().right());
    QVERIFY(qAbs(w->OkButton()->geometry().center().x() - w->width() / 2) <= 1);
    QVERIFY(w->OkButton()->geometry().top() > w->Label()->geometry().bottom());
}

// restores counts how often the alert center calls the tray restore hook given here; the hook also
// shows the main window normally, as a tray restore would.
void tst_alerts::minimisedWindowComesBack()
{
    int restores = 0;
    m_center->SetRestoreFromTray([&] {
        ++restores;
        m_main->showNormal();
    });
    const QSize size(520, 340);
    m_main->resize(size);

    // Shown but behind other windows: brought to the front, no tray restore.
    m_center->RaiseAlert(u"while working"_s);
    QCOMPARE(restores, 0);
    QVERIFY(m_main->isVisible());

    // Minimised into the tray (minimised and hidden): back through the tray's restore, in its former size.
    m_main->showMinimized();
    // Minimising is asynchronous on some platforms, so the state is polled before the window is
    // hidden to act as minimised into the tray.
    QTRY_VERIFY(m_main->isMinimized());
    m_main->hide();
    m_center->RaiseAlert(u"while away"_s);
    QCOMPARE(restores, 1);
    QVERIFY(m_main->isVisible());
    QVERIFY(!m_main->isMinimized());
    QCOMPARE(m_main->size(), size);
    QVERIFY(m_center->AlertWindowVisible());
    QCOMPARE(m_center->Alerts().size(), 2);
}

// HideOnMinimise returns whether it hid the window. Without a tray a minimised window stays
// visible; with a tray it is hidden; a window that is not minimised is never hidden.
void tst_alerts::trayHideRule()
{
    TrayIcon::SetAvailableOverride(false);
    m_main->showMinimized();
    QTRY_VERIFY(m_main->isMinimized());
    QVERIFY(!TrayIcon::HideOnMinimise(m_main));
    QVERIFY(m_main->isVisible());

    TrayIcon::SetAvailableOverride(true);
    QVERIFY(TrayIcon::HideOnMinimise(m_main));
    QVERIFY(!m_main->isVisible());

    m_main->showNormal();
    QVERIFY(!TrayIcon::HideOnMinimise(m_main)); // a shown window is left alone
    QVERIFY(m_main->isVisible());
}

// The tray menu must hold the restore action. A right click opens the menu only while the main
// window is minimised; a left click emits RestoringFromClick and un-minimises the window.
void tst_alerts::rightClickOpensMenuOnlyWhenMinimised()
{
    TrayIcon tray(m_main);
    QVERIFY(tray.Menu()->findChild<QAction*>(u"mnuSysTrayPopRestore"_s));
    tray.RightClicked(QPoint(10, 10));
    QVERIFY(!tray.Menu()->isVisible());
    m_main->showMinimized();
    QTRY_VERIFY(m_main->isMinimized());
    tray.RightClicked(QPoint(10, 10));
    QVERIFY(tray.Menu()->isVisible());
    tray.Menu()->hide();

    bool clicked = false;
    connect(&tray, &TrayIcon::RestoringFromClick, this, [&] { clicked = true; });
    tray.LeftClicked();
    QVERIFY(clicked);
    QVERIFY(!m_main->isMinimized());
}

// stored is the raw text expected in the settings store afterwards. Only Yes with "don't show
// again" ticked writes "False"; No leaves the store empty even with the box ticked.
void tst_alerts::closeWarning_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("dontShow");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("stored");
    QTest::newRow("yes") << u"cmdYes"_s << false << true << u""_s;
    QTest::newRow("yes, never again") << u"cmdYes"_s << true << true << u"False"_s;
    QTest::newRow("no keeps running and the warning") << u"cmdNo"_s << true << false << u""_s;
}

void tst_alerts::closeWarning()
{
    QFETCH(QString, button);
    QFETCH(bool, dontShow);
    QFETCH(bool, answer);
    QFETCH(QString, stored);
    // Clears the stored value first so a row's result cannot come from an earlier row.
    SaveSetting(u"Alerts"_s, u"WarnOfSnipesOnExit"_s, QString());
    CurrentSettings().WarnOfSnipesOnExit = true;
    frmCloseWarning w;
    QCOMPARE(w.windowTitle(), u"Warning: Pending Bid"_s);
    // The dialog has no close button, so it can only be left by Yes or No.
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
    w.show();
    w.findChild<QCheckBox*>(u"chkDontShowAgain"_s)->setChecked(dontShow);
    QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.Answer(), answer);
    QCOMPARE(GetSetting(u"Alerts"_s, u"WarnOfSnipesOnExit"_s), stored);
    // The in-memory flag must follow the store: warnings stay on exactly when nothing was stored.
    QCOMPARE(CurrentSettings().WarnOfSnipesOnExit, stored.isEmpty());
}

QTEST_MAIN(tst_alerts)
#include "tst_alerts.moc"
