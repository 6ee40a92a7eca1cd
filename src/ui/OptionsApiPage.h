#pragma once

#include "OptionsPage.h"

// The "eBay API" tab: how listings are read (eBay's item pages or eBay's Browse API), the user's own developer
// keys, production or sandbox, the daily call limit and the day's count, how many listings a refresh reads at
// once, and a test that gets a token and reads one listing with the keys as typed.
class OptionsApiPage : public OptionsPage
{
    Q_OBJECT
public:
    explicit OptionsApiPage(OptionsHost& host, QWidget* parent = nullptr);

    QString Caption() const override;
    void ApplyCorrections() override;
    void Store(Settings& s, OptionsSave& save) override;

protected:
    void Load(const Settings& s) override;

private:
    void cmdTestApi_Click();
    void ShowCallsToday();

    QComboBox* m_cboListingSource = nullptr;
    QLineEdit* m_txtApiClientID = nullptr;
    QLineEdit* m_txtApiClientSecret = nullptr;
    QRadioButton* m_optApiProduction = nullptr;
    QRadioButton* m_optApiSandbox = nullptr;
    QLineEdit* m_txtApiDailyLimit = nullptr;
    QLabel* m_lblApiCallsToday = nullptr;
    QLineEdit* m_txtParallelReads = nullptr;
    QLineEdit* m_txtApiTestItem = nullptr;
    QPushButton* m_cmdTestApi = nullptr;
    QLabel* m_lblApiTestResult = nullptr;
};

namespace OptionsApiText {
inline constexpr char16_t kCaption[] = u"eBay API";
inline constexpr char16_t kIntro[] =
    u"eBay's item pages and sign-in are gone from today's eBay. Morvask reads listings there through eBay's "
    u"own Browse API, with your developer keys (free with an eBay developer account at developer.ebay.com: "
    u"the keyset's App ID and Cert ID). The secret is kept in your desktop's keyring.";
inline constexpr char16_t kThroughPages[] = u"eBay item pages";
inline constexpr char16_t kThroughApi[] = u"eBay's API";
inline constexpr char16_t kTestContext[] = u"frmOptions.cmdTestApi_Click";
inline constexpr char16_t kTestNoItem[] = u"Token: obtained. Enter an item number to read one listing.";
inline constexpr char16_t kTestRead[] =
    u"Token: obtained. Item {N}: \"{title}\", {price} {currency}, {bids} bids, {left}.";
inline constexpr char16_t kTestNotRead[] = u"Token: obtained. Item {N} could not be read: {reason}";
inline constexpr char16_t kTestNoToken[] = u"No token: {reason}";
} // namespace OptionsApiText
