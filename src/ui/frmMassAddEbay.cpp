/*
 * Builds the modal "Mass Add eBay Auctions" dialog, fills it from the saved user ID, password and
 * source, and runs a MassAddEbay command when OK is pressed. The dialog is the command's
 * MassAddHost. Progress text goes to its own label, while the refresh timer, grid rebuild and row
 * commands pass through to the host given at construction. While the command runs, m_running
 * disables every input, keeps OK off and turns reject into a no-op, so Escape cannot end the
 * dialog mid-run. Every change of source, ID or password reruns UpdateOkButton.
 */
#include "frmMassAddEbay.h"

#include "SelectOnFocus.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/Text.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace MassAddText;
using namespace Qt::Literals::StringLiterals;

namespace {

// Title and the three source texts; the constructor also copies each source text into its radio
// button's accessible name.
inline constexpr char16_t kCaption[] = u"Mass Add eBay Auctions";
inline constexpr char16_t kSellerText[] = u"Load auctions where the following eBay user is the seller:";
inline constexpr char16_t kBidderText[] = u"Load auctions that the following eBay user has bid on:";
inline constexpr char16_t kWatchText[] = u"Load from user's \"My eBay - Item's I'm Watching\" page:";

} // namespace

frmMassAddEbay::frmMassAddEbay(Auctions& list, MassAddHost& host, QWidget* parent)
    : QDialog(parent), m_list(list), m_host(host), m_optSellerID(new QRadioButton(Str(kSellerText), this)),
      m_optBidderID(new QRadioButton(Str(kBidderText), this)),
      m_optWatchList(new QRadioButton(Str(kWatchText), this)), m_txtID(new QLineEdit(this)),
      m_lblPassword(new QLabel(u"Password:"_s, this)), m_txtPassword(new QLineEdit(this)),
      m_lblMax(new QLabel(u"Maximum number of auctions to load:"_s, this)), m_cboLimit(new QComboBox(this)),
      m_cmdOK(new QPushButton(u"&OK"_s, this)), m_cmdCancel(new QPushButton(u"Cancel"_s, this)),
      m_lblProgress(new QLabel(this))
{
    LogIt(Str(kLoadContext), Str(kDisplaying));
    setObjectName(u"frmMassAddEbay"_s);
    setWindowTitle(Str(kCaption));
    setModal(true);

    m_optSellerID->setObjectName(u"optSellerID"_s);
    m_optBidderID->setObjectName(u"optBidderID"_s);
    m_optWatchList->setObjectName(u"optWatchList"_s);
    // The group keeps just one of the three sources checked at a time.
    auto* sources = new QButtonGroup(this);
    for (QRadioButton* o : {m_optSellerID, m_optBidderID, m_optWatchList}) {
        o->setAccessibleName(o->text());
        sources->addButton(o);
    }
    m_txtID->setObjectName(u"txtID"_s);
    m_txtID->setAccessibleName(u"eBay user ID"_s);
    m_lblPassword->setObjectName(u"lblPassword"_s);
    m_lblPassword->setBuddy(m_txtPassword);
    m_txtPassword->setObjectName(u"txtPassword"_s);
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_txtPassword->setAccessibleName(m_lblPassword->text());
    m_lblMax->setObjectName(u"lblMax"_s);
    m_lblMax->setBuddy(m_cboLimit);
    m_cboLimit->setObjectName(u"cboLimit"_s);
    m_cboLimit->setAccessibleName(m_lblMax->text());
    // Only the combo's text matters: cmdOK_Click turns the current text back into a limit through
    // MassAddLimitFromText.
    m_cboLimit->addItems(MassAddLimitTexts());
    m_cboLimit->setCurrentIndex(0);
    m_cmdOK->setObjectName(u"cmdOK"_s);
    m_cmdOK->setAccessibleName(u"OK"_s);
    m_cmdOK->setDefault(true);
    m_cmdCancel->setObjectName(u"cmdCancel"_s);
    m_cmdCancel->setAccessibleName(m_cmdCancel->text());
    m_lblProgress->setObjectName(u"lblProgress"_s);
    SelectTextOnFocus(m_txtID);
    SelectTextOnFocus(m_txtPassword);

    // The password row sits between the user ID and the limit; hiding it moves the rows below up and the
    // fixed-size dialog shrinks with it.
    auto* fields = new QGridLayout;
    fields->addWidget(m_lblPassword, 0, 0);
    fields->addWidget(m_txtPassword, 0, 1);
    fields->addWidget(m_lblMax, 1, 0);
    fields->addWidget(m_cboLimit, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_optSellerID);
    layout->addWidget(m_optBidderID);
    layout->addWidget(m_optWatchList);
    layout->addWidget(m_txtID);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(m_lblProgress);
    // With SetFixedSize the dialog always takes the layout's size hint, which is what lets hiding
    // the password row shrink it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const Settings& s = CurrentSettings();
    m_txtID->setText(s.EbayID);
    m_txtPassword->setText(s.EbayPW);
    // cmdOK_Click saves the source as the enum's integer, so this mapping must read that same
    // number back.
    switch (MassAddSourceFromSetting(s.MassAdd)) {
    case MassAddSource::Bidder:
        m_optBidderID->setChecked(true);
        break;
    case MassAddSource::WatchList:
        m_optWatchList->setChecked(true);
        break;
    case MassAddSource::Seller:
        m_optSellerID->setChecked(true);
        break;
    }

    // Connected only after the saved source is checked, so the setChecked call above runs no
    // handler. The `on` test matters because toggled fires for both the button turned off and the
    // one turned on, and optSource_Click should run once per change.
    for (QRadioButton* o : {m_optSellerID, m_optBidderID, m_optWatchList})
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                optSource_Click();
        });
    connect(m_txtID, &QLineEdit::textChanged, this, &frmMassAddEbay::UpdateOkButton);
    connect(m_txtPassword, &QLineEdit::textChanged, this, &frmMassAddEbay::UpdateOkButton);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmMassAddEbay::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmMassAddEbay::cmdCancel_Click);
    // Needed because the connections above came after the saved source was checked: this lays out
    // the password row and sets OK for that source.
    optSource_Click();
}

// Override cursors stack, so a SetBusy(true) left unmatched by the command is undone here.
frmMassAddEbay::~frmMassAddEbay()
{
    if (m_busy)
        QGuiApplication::restoreOverrideCursor();
}

MassAddSource frmMassAddEbay::Source() const
{
    if (m_optBidderID->isChecked())
        return MassAddSource::Bidder;
    if (m_optWatchList->isChecked())
        return MassAddSource::WatchList;
    return MassAddSource::Seller;
}

void frmMassAddEbay::optSource_Click()
{
    // The password row is shown only for the watch list.
    const bool watch = Source() == MassAddSource::WatchList;
    m_lblPassword->setVisible(watch);
    m_txtPassword->setVisible(watch);
    UpdateOkButton();
}

void frmMassAddEbay::UpdateOkButton()
{
    // Blank input counts as missing: an ID of "  " trims to empty and keeps OK disabled. The
    // password only counts for the watch list.
    const bool id = !m_txtID->text().trimmed().isEmpty();
    const bool password = Source() != MassAddSource::WatchList || !m_txtPassword->text().trimmed().isEmpty();
    m_cmdOK->setEnabled(!m_running && id && password);
}

void frmMassAddEbay::SetRunning(bool running)
{
    m_running = running;
    // OK is left out of this list because UpdateOkButton decides it and, with m_running set, keeps
    // it disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{m_optSellerID, m_optBidderID, m_optWatchList, m_txtID,
                                                      m_txtPassword, m_cboLimit, m_cmdCancel})
        w->setEnabled(!running);
    UpdateOkButton();
}

void frmMassAddEbay::cmdOK_Click()
{
    // Direct calls, as from a test, are held to the same rule as a press on the enabled button.
    if (m_running || !m_cmdOK->isEnabled())
        return;
    try {
        const MassAddSource source = Source();
        // The source is stored before the run, so the choice is kept even when the command fails.
        CurrentSettings().MassAdd = static_cast<quint8>(source);
        SaveSetting(u"Preference"_s, u"MassAdd"_s, QString::number(static_cast<int>(source)));
        SetRunning(true);
        // The command gets this dialog as its host, through the private MassAddHost base.
        MassAddEbay command(m_list, *this);
        // Run returns only when it is done. Its result stays available through LastOutcome, and
        // only Added closes the dialog; any other outcome leaves it open for another try.
        m_outcome = command.Run(source, m_txtID->text(), m_txtPassword->text(),
                                MassAddLimitFromText(m_cboLimit->currentText()));
        SetRunning(false);
        if (m_outcome == MassAddOutcome::Added)
            accept();
    } catch (const std::exception& e) {
        // Inputs come back before the error is logged, and the dialog stays open.
        SetRunning(false);
        LogError(Str(kOkContext), e);
    }
}

void frmMassAddEbay::cmdCancel_Click()
{
    reject();
}

void frmMassAddEbay::reject()
{
    // Listings are being added: the dialog stays until the command is done.
    if (!m_running)
        QDialog::reject();
}

// m_closed makes sure the closing line is logged only once, however often done is called.
void frmMassAddEbay::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        LogIt(Str(kUnloadContext), Str(kClosing));
    }
    QDialog::done(result);
}

// Like the timer, grid and row-command methods below, this forwards to the window's host
// unchanged.
bool frmMassAddEbay::RefreshTimerRunning() const
{
    return m_host.RefreshTimerRunning();
}

void frmMassAddEbay::SetRefreshTimerRunning(bool running)
{
    m_host.SetRefreshTimerRunning(running);
}

// Repeated calls with the same value do nothing, so each set of the wait cursor is matched by
// exactly one restore.
void frmMassAddEbay::SetBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

void frmMassAddEbay::SetProgress(const QString& text)
{
    m_lblProgress->setText(text);
}

void frmMassAddEbay::RebuildGrid()
{
    m_host.RebuildGrid();
}

void frmMassAddEbay::EnableRowCommands()
{
    m_host.EnableRowCommands();
}
