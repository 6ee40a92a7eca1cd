/*
 * Builds the Alerts options page: five radio buttons that choose which auction changes raise an
 * alert, a desktop-notification check box, and two sound rows with test buttons and a mute check
 * box. Load copies Settings into the widgets and Store copies them back, so Load must run before
 * Store for the sound paths to hold their loaded values. The two sound paths live in members
 * rather than in the boxes, because each box shows only the file-name part. ChooseSoundFile
 * updates a path member and its box together, and the test buttons play from the members.
 */
#include "OptionsAlertsPage.h"

#include "DialogSeam.h"
#include "SoundPlayer.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace OptionsText;
using namespace OptionsWidgets;

OptionsAlertsPage::OptionsAlertsPage(OptionsHost& host, QWidget* parent) : OptionsPage(host, parent)
{
    setObjectName(u"tabAlerts"_s);
    auto* fraVisible = new QGroupBox(u"Visible Alerts"_s);
    fraVisible->setObjectName(u"fraVisibleAlerts"_s);
    // All five alert radio buttons are created with this one group, which is parented to the page
    // so it lives as long as the page does.
    auto* levels = new QButtonGroup(this);
    m_optAlertSnipeResultOnly = NewOption(
        u"optAlertSnipeResultOnly"_s, u"Alert only after a snipe is executed to announce result."_s, levels);
    m_optAlertMyAuctions =
        NewOption(u"optAlertMyAuctions"_s,
                  u"Alert only when auctions I bid on or that I'm the seller of change"_s, levels);
    m_optAlertOutbid = NewOption(u"optAlertOutbid"_s, u"Alert only when I am out-bid"_s, levels);
    m_optAlertAllChanges =
        NewOption(u"optAlertAllChanges"_s,
                  u"Alert when there is a change in any auction including snipe results"_s, levels);
    m_optAlertNone = NewOption(
        u"optAlertNone"_s, u"Do not give ANY alerts (if a snipe fails you will not be told why)"_s, levels);
    auto* visible = new QVBoxLayout(fraVisible);
    for (QRadioButton* option : {m_optAlertSnipeResultOnly, m_optAlertMyAuctions, m_optAlertOutbid,
                                 m_optAlertAllChanges, m_optAlertNone})
        visible->addWidget(option);

    auto* fraAudio = new QGroupBox(u"Audio Alerts"_s);
    fraAudio->setObjectName(u"fraAudioAlerts"_s);
    auto* audio = new QGridLayout(fraAudio);
    // Only a file chosen with "..." is used, so the boxes show the name and take no typing.
    m_txtBidChangeFile = NewBox(u"txtBidChangeFile"_s);
    m_txtBidChangeFile->setReadOnly(true);
    auto* cmdBidChangeFile =
        NewButton(u"cmdBidChangeFile"_s, u"..."_s, u"Bid Change Alert Sound Affect File:"_s);
    cmdBidChangeFile->setAccessibleDescription(u"Choose the sound file"_s);
    m_txtWonFile = NewBox(u"txtWonFile"_s);
    m_txtWonFile->setReadOnly(true);
    auto* cmdWonAuctionFile =
        NewButton(u"cmdWonAuctionFile"_s, u"..."_s, u"Won Auction Sound Affect File:"_s);
    cmdWonAuctionFile->setAccessibleDescription(u"Choose the sound file"_s);
    audio->addWidget(
        NewLabel(u"Bid Change Alert Sound Affect File:"_s, u"lblBidChangeFile"_s, m_txtBidChangeFile), 0, 0);
    audio->addWidget(m_txtBidChangeFile, 0, 1);
    audio->addWidget(cmdBidChangeFile, 0, 2);
    audio->addWidget(NewLabel(u"Won Auction Sound Affect File:"_s, u"lblWonFile"_s, m_txtWonFile), 1, 0);
    audio->addWidget(m_txtWonFile, 1, 1);
    audio->addWidget(cmdWonAuctionFile, 1, 2);
    auto* cmdTestBidChangeSound = NewButton(u"cmdTestBidChangeSound"_s, u"Test &Bid Change Sound"_s);
    auto* cmdTestWinnerSound = NewButton(u"cmdTestWinnerSound"_s, u"Test &Winner Sound"_s);
    auto* tests = new QHBoxLayout;
    tests->addWidget(cmdTestBidChangeSound);
    tests->addWidget(cmdTestWinnerSound);
    tests->addStretch();
    audio->addLayout(tests, 2, 0, 1, 3);
    m_chkDontPlaySounds = NewCheck(u"chkDontPlaySounds"_s, u"Don't Play Sound Effects"_s);
    audio->addWidget(m_chkDontPlaySounds, 3, 0, 1, 3);
    // Keeps the middle column, where the file names show, at least 200 pixels wide even while both
    // boxes are empty.
    audio->setColumnMinimumWidth(1, 200);

    // Each "..." button passes its own box and its own path member by reference, so the chosen
    // file lands in the matching pair.
    connect(cmdBidChangeFile, &QPushButton::clicked, this,
            [this] { ChooseSoundFile(m_txtBidChangeFile, m_bidChangeSoundPath); });
    connect(cmdWonAuctionFile, &QPushButton::clicked, this,
            [this] { ChooseSoundFile(m_txtWonFile, m_winnerSoundPath); });
    // The tests play whatever the "Don't Play Sound Effects" box says.
    connect(cmdTestBidChangeSound, &QPushButton::clicked, this,
            [this] { Sounds().PlayWave(m_bidChangeSoundPath); });
    connect(cmdTestWinnerSound, &QPushButton::clicked, this,
            [this] { Sounds().PlayWave(m_winnerSoundPath); });

    // The desktop's own notifications, besides the alert window.
    m_chkDesktopNotifications =
        NewCheck(u"chkDesktopNotifications"_s, u"Also show alerts as desktop notifications"_s);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraVisible);
    layout->addWidget(m_chkDesktopNotifications);
    layout->addWidget(fraAudio);
    layout->addStretch();
}

QString OptionsAlertsPage::Caption() const
{
    return u"Alerts"_s;
}

void OptionsAlertsPage::Load(const Settings& s)
{
    m_optAlertSnipeResultOnly->setChecked(s.AlertSnipeResultOnly);
    m_optAlertMyAuctions->setChecked(s.AlertMyAuctions);
    m_optAlertOutbid->setChecked(s.AlertOutBid);
    m_optAlertAllChanges->setChecked(s.AlertAllChanges);
    m_optAlertNone->setChecked(s.AlertNone);
    // The check box is worded as a negation, so it shows the inverse of PlaySounds, and Store
    // inverts it back.
    m_chkDontPlaySounds->setChecked(!s.PlaySounds);
    m_chkDesktopNotifications->setChecked(s.DesktopNotifications);

    // The full paths are kept in members for the test buttons and for Store; the boxes get only
    // the name part from FileNamePart.
    m_bidChangeSoundPath = s.BidChangeSoundFile;
    m_winnerSoundPath = s.AuctionWinnerSoundFile;
    m_txtBidChangeFile->setText(OptionsRules::FileNamePart(m_bidChangeSoundPath));
    m_txtWonFile->setText(OptionsRules::FileNamePart(m_winnerSoundPath));
}

void OptionsAlertsPage::Store(Settings& s, OptionsSave& save)
{
    Q_UNUSED(save);
    s.AlertSnipeResultOnly = m_optAlertSnipeResultOnly->isChecked();
    s.AlertMyAuctions = m_optAlertMyAuctions->isChecked();
    s.AlertOutBid = m_optAlertOutbid->isChecked();
    s.AlertAllChanges = m_optAlertAllChanges->isChecked();
    s.AlertNone = m_optAlertNone->isChecked();
    s.PlaySounds = !m_chkDontPlaySounds->isChecked();
    s.DesktopNotifications = m_chkDesktopNotifications->isChecked();
    // A blank or whitespace-only path leaves the stored setting as it was, so an empty sound is
    // never written over a saved one.
    if (!m_bidChangeSoundPath.trimmed().isEmpty())
        s.BidChangeSoundFile = m_bidChangeSoundPath;
    if (!m_winnerSoundPath.trimmed().isEmpty())
        s.AuctionWinnerSoundFile = m_winnerSoundPath;
}

// Opens a wave-file dialog that starts at the pending path. A non-empty answer that differs from
// the box's text replaces both the full path and the shown name.
void OptionsAlertsPage::ChooseSoundFile(QLineEdit* box, QString& pendingPath)
{
    try {
        const QString path = DialogSeam::GetOpenFileName(window(), QString(), Str(kWaveFilter), pendingPath);
        // An empty path leaves both the member and the box unchanged.
        if (!path.isEmpty() && path != box->text()) {
            pendingPath = path;
            box->setText(OptionsRules::FileNamePart(path));
        }
    } catch (const std::exception& e) {
        // A failure in the dialog is logged under a context built from the box name, such as
        // frmOptions.txtWonFile_Click, and the page stays as it was.
        LogError(u"frmOptions."_s + box->objectName() + u"_Click"_s, e);
    }
}
