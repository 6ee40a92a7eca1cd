/*
 * Builds the API options page, where the user picks how listings are read, enters client keys,
 * chooses production or sandbox, and sets a daily call limit and how many listings are read at
 * once. Load fills the widgets from Settings. ApplyCorrections forces the two numeric boxes into
 * range when editing finishes and again at the start of Store, and Store then writes the corrected
 * values back. The Test button borrows the current settings for a moment: it writes the typed keys
 * in, tries to get a token and, given an item number, reads one listing. It then puts the three
 * fields back and leaves the outcome in a label and the log.
 */
#include "OptionsApiPage.h"

#include "TextBoxes.h"
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "web/ApiClient.h"
#include "web/ApiQuota.h"
#include "web/ListingSource.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace OptionsApiText;
using namespace OptionsWidgets;

OptionsApiPage::OptionsApiPage(OptionsHost& host, QWidget* parent) : OptionsPage(host, parent)
{
    setObjectName(u"tabApi"_s);
    auto* lblApiInfo = NewLabel(Str(kIntro), u"lblApiInfo"_s);
    lblApiInfo->setWordWrap(true);
    QHBoxLayout* source =
        LabelledList(m_cboListingSource, u"cboListingSource"_s, u"Read listings through:"_s, u"lblListingSource"_s);
    // The item order matters: index 1 means reading through the API, both in Load and in Store.
    m_cboListingSource->addItems({Str(kThroughPages), Str(kThroughApi)});
    m_txtApiClientID = NewBox(u"txtApiClientID"_s);
    m_txtApiClientSecret = NewBox(u"txtApiClientSecret"_s);
    m_txtApiClientSecret->setEchoMode(QLineEdit::Password);
    auto* environment = new QButtonGroup(this);
    m_optApiProduction = NewOption(u"optApiProduction"_s, u"Production (api.ebay.com)"_s, environment);
    m_optApiSandbox = NewOption(u"optApiSandbox"_s, u"Sandbox (api.sandbox.ebay.com)"_s, environment);
    m_txtApiDailyLimit = NewBox(u"txtApiDailyLimit"_s, 9);
    FilterNumericKeys(m_txtApiDailyLimit, NumericBox::Whole);
    m_lblApiCallsToday = NewLabel(QString(), u"lblApiCallsToday"_s);
    m_txtParallelReads = NewBox(u"txtParallelReads"_s, 2);
    FilterNumericKeys(m_txtParallelReads, NumericBox::Whole);
    m_txtApiTestItem = NewBox(u"txtApiTestItem"_s, 19);
    FilterNumericKeys(m_txtApiTestItem, NumericBox::Whole);
    m_cmdTestApi = NewButton(u"cmdTestApi"_s, u"&Test"_s, u"Test eBay API"_s);
    m_lblApiTestResult = NewLabel(QString(), u"lblApiTestResult"_s);
    m_lblApiTestResult->setWordWrap(true);
    m_lblApiTestResult->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QGridLayout;
    form->addWidget(NewLabel(u"Client ID (App ID):"_s, u"lblApiClientID"_s, m_txtApiClientID), 0, 0);
    form->addWidget(m_txtApiClientID, 0, 1);
    form->addWidget(NewLabel(u"Client secret (Cert ID):"_s, u"lblApiClientSecret"_s, m_txtApiClientSecret), 1, 0);
    form->addWidget(m_txtApiClientSecret, 1, 1);
    form->addWidget(m_optApiProduction, 2, 1);
    form->addWidget(m_optApiSandbox, 3, 1);
    form->addWidget(NewLabel(u"Daily call limit:"_s, u"lblApiDailyLimit"_s, m_txtApiDailyLimit), 4, 0);
    form->addWidget(m_txtApiDailyLimit, 4, 1, Qt::AlignLeft);
    form->addWidget(m_lblApiCallsToday, 5, 1);
    form->addWidget(NewLabel(u"Listings read at once:"_s, u"lblParallelReads"_s, m_txtParallelReads), 6, 0);
    form->addWidget(m_txtParallelReads, 6, 1, Qt::AlignLeft);
    form->setColumnMinimumWidth(1, 300);
    auto* test = new QHBoxLayout;
    test->addWidget(NewLabel(u"Item number to read:"_s, u"lblApiTestItem"_s, m_txtApiTestItem));
    test->addWidget(m_txtApiTestItem);
    test->addWidget(m_cmdTestApi);
    test->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblApiInfo);
    layout->addLayout(source);
    layout->addLayout(form);
    layout->addLayout(test);
    layout->addWidget(m_lblApiTestResult);
    layout->addStretch();

    connect(m_cmdTestApi, &QPushButton::clicked, this, &OptionsApiPage::cmdTestApi_Click);
    connect(m_txtParallelReads, &QLineEdit::editingFinished, this, &OptionsApiPage::ApplyCorrections);
    connect(m_txtApiDailyLimit, &QLineEdit::editingFinished, this, &OptionsApiPage::ApplyCorrections);
}

QString OptionsApiPage::Caption() const
{
    return Str(kCaption);
}

void OptionsApiPage::Load(const Settings& s)
{
    // A saved source that matches the API text after trimming, in any letter case, selects index
    // 1; any other value, empty included, selects item pages.
    m_cboListingSource->setCurrentIndex(s.ListingSource.trimmed().compare(Str(SettingsText::kSourceApi),
                                                                          Qt::CaseInsensitive) == 0
                                            ? 1
                                            : 0);
    m_txtApiClientID->setText(s.ApiClientID);
    m_txtApiClientSecret->setText(s.ApiClientSecret);
    (s.ApiSandbox ? m_optApiSandbox : m_optApiProduction)->setChecked(true);
    // A zero or negative saved limit shows the default limit instead, and a parallel-read count
    // below 1 shows as 1.
    m_txtApiDailyLimit->setText(QString::number(s.ApiDailyLimit > 0 ? s.ApiDailyLimit : SettingsText::kDefaultDailyLimit));
    m_txtParallelReads->setText(QString::number(std::max<int>(1, s.ParallelReads)));
    // The test item box is prefilled with the first auction's number only when an auction list
    // exists and holds at least one auction; otherwise it keeps its text.
    if (const Auctions* list = Host().AuctionsList(); list && list->Count() > 0)
        m_txtApiTestItem->setText(list->Item(0).Number());
    ShowCallsToday();
}

void OptionsApiPage::ShowCallsToday()
{
    m_lblApiCallsToday->setText(ApiQuota::StatusText());
}

void OptionsApiPage::ApplyCorrections()
{
    // toInt gives 0 for empty or non-numeric text, which the clamp turns into 1, and an entry
    // above the maximum becomes kMaxParallelReads.
    const int reads = m_txtParallelReads->text().toInt();
    m_txtParallelReads->setText(QString::number(std::clamp(reads, 1, SettingsText::kMaxParallelReads)));
    // A limit of 0 or less, including text that does not parse, is replaced by the default.
    if (m_txtApiDailyLimit->text().toInt() <= 0)
        m_txtApiDailyLimit->setText(QString::number(SettingsText::kDefaultDailyLimit));
}

void OptionsApiPage::Store(Settings& s, OptionsSave& save)
{
    Q_UNUSED(save);
    // Corrections run first so the values written below are already in range, even if editing
    // never finished in either box.
    ApplyCorrections();
    s.ListingSource = m_cboListingSource->currentIndex() == 1 ? Str(SettingsText::kSourceApi)
                                                              : Str(SettingsText::kSourcePages);
    s.ApiClientID = m_txtApiClientID->text().trimmed();
    s.ApiClientSecret = m_txtApiClientSecret->text().trimmed();
    s.ApiSandbox = m_optApiSandbox->isChecked();
    s.ApiDailyLimit = m_txtApiDailyLimit->text().toInt();
    s.ParallelReads = qint16(m_txtParallelReads->text().toInt());
}

void OptionsApiPage::cmdTestApi_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The keys and the environment as typed, for the test only; OK or Cancel decides what is kept.
    Settings& s = CurrentSettings();
    // A full copy is taken, but only the three fields overwritten below are restored from it.
    const Settings kept = s;
    s.ApiClientID = m_txtApiClientID->text().trimmed();
    s.ApiClientSecret = m_txtApiClientSecret->text().trimmed();
    s.ApiSandbox = m_optApiSandbox->isChecked();
    QString result;
    QString reason;
    // A token is requested with the typed keys; an empty token ends the test with the reason it
    // reports.
    if (ApplicationToken::Current().Get(&reason).isEmpty()) {
        result = Fill(kTestNoToken, {{u"reason"_s, reason}});
    } else if (const QString number = m_txtApiTestItem->text().trimmed(); number.isEmpty()) {
        result = Str(kTestNoItem);
    } else {
        Auction a;
        a.SetNumber(number);
        QStringList held;
        bool ok = false;
        {
            // Log lines written while hold is alive go into held, which the failure branch
            // searches; the braces end the hold before WriteHeldLog is called with them.
            LogHold hold(&held);
            ok = RefreshThrough(ApiListingSource(), a);
        }
        WriteHeldLog(held);
        if (ok) {
            // Bid counts below zero show as 0.
            result = Fill(kTestRead, {{u"N"_s, number},
                                      {u"title"_s, a.Description()},
                                      {u"price"_s, Formats::FormatMoney(a.CurrentPrice(), u"###,###,##0.00"_s)},
                                      {u"currency"_s, a.AuctionCurrency()},
                                      {u"bids"_s, QString::number(std::max<int>(0, a.Bids()))},
                                      {u"left"_s, a.TimeRemaining()}});
        } else {
            // The reason the refresh logged, without the log line's time and context.
            const QStringList problems = held.filter(u"Problem getting auction data from "_s);
            // Takes the last matching line, then the text after its first ": ". For example "ctx:
            // Problem getting auction data from X" gives "Problem getting auction data from X".
            // With no match the line is empty, indexOf gives -1, and mid(1) yields an empty
            // reason.
            const QString line = problems.isEmpty() ? QString() : problems.last();
            result = Fill(kTestNotRead, {{u"N"_s, number}, {u"reason"_s, line.mid(line.indexOf(u": "_s) + 2)}});
        }
    }
    // The borrowed fields are put back whether or not the token or the read succeeded, so only OK
    // or Cancel changes what is kept.
    s.ApiClientID = kept.ApiClientID;
    s.ApiClientSecret = kept.ApiClientSecret;
    s.ApiSandbox = kept.ApiSandbox;
    m_lblApiTestResult->setText(result);
    LogIt(Str(kTestContext), result);
    // The count is shown again because the test may have spent API calls.
    ShowCallsToday();
    QApplication::restoreOverrideCursor();
}
