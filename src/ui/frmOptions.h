#pragma once

#include "OptionsRules.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

// The options dialog: every setting of the program on six tabs. OK checks and stores the values and tells
// the main window what changed; Cancel discards them. Web shortcuts and "FastLoad" are stored at once.
class frmOptions : public QDialog
{
    Q_OBJECT
public:
    enum Tab { General = 0, Identification = 1, TimeSynchronization = 2, Alerts = 3, Urls = 4, Proxy = 5 };

    explicit frmOptions(OptionsHost& host, QWidget* parent = nullptr);

    // Shows the dialog modally on a tab, with the focus on the named control when one is given.
    static int ShowOptions(OptionsHost& host, QWidget* parent, int tab = General,
                           const QString& focusControl = QString());

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdTestLogin_Click();
    void EnableDisableButtons();
    void CheckDefaultColors();
    bool NeedToRefresh() const;

    // The pending snipes the changed identity affects, as collected by OK.
    QString AffectedSnipes() const { return m_affected; }

public slots:
    void done(int result) override;

private:
    QWidget* BuildGeneralTab();
    QWidget* BuildIdentificationTab();
    QWidget* BuildTimeSynchTab();
    QWidget* BuildAlertsTab();
    QWidget* BuildUrlsTab();
    QWidget* BuildProxyTab();
    void FormLoad();
    void FillShortcutGrid();
    void ApplyCorrections();
    void ApplyTimeZoneRule();
    void ChooseColor(QLabel* swatch);
    void ChooseSoundFile(QLineEdit* box, QString& pendingPath);
    void msfURLs_Click();
    void msfURLs_DblClick();
    void cmdAdd_Click();
    void cmdRemove_Click();
    GridColors SwatchColors() const;
    void SetSwatch(QLabel* swatch, quint32 color);

    OptionsHost& m_host;

    QTabWidget* m_tabs = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;

    // General
    QLineEdit* m_txtMinutes = nullptr;
    QLineEdit* m_txtSeconds = nullptr;
    QLineEdit* m_txtDefaultSnipeMinutes = nullptr;
    QLineEdit* m_txtDefaultSnipeSeconds = nullptr;
    QLabel* m_lblHighBidderColor = nullptr;
    QLabel* m_lblBelowReserveColor = nullptr;
    QLabel* m_lblOutBidColor = nullptr;
    QLabel* m_lblPendingColor = nullptr;
    QCheckBox* m_chkDefaultColors = nullptr;
    QCheckBox* m_chkShowIcons = nullptr;
    QCheckBox* m_chkConfirmDelete = nullptr;
    QCheckBox* m_chkAskProfit = nullptr;
    QCheckBox* m_chkCheckForUpdates = nullptr;
    QCheckBox* m_chkReCheckUpdates = nullptr;
    QLineEdit* m_txtReCheckUpdates = nullptr;
    QCheckBox* m_chkOneInstanceOnly = nullptr;
    QComboBox* m_cboEbaySite = nullptr;
    QRadioButton* m_optOpenBrowserNew = nullptr;
    QRadioButton* m_OpenBrowserSame = nullptr;
    QCheckBox* m_chkPendingSnipeWarning = nullptr;
    QCheckBox* m_chkFastLoad = nullptr;

    // Identification
    QLineEdit* m_txtEbayID = nullptr;
    QLineEdit* m_txtEbayPW = nullptr;
    QLineEdit* m_txtEbayPWVerify = nullptr;
    QLabel* m_lblPasswordError = nullptr;
    QCheckBox* m_chkEbayRetain = nullptr;
    QPushButton* m_cmdTestLogin = nullptr;

    // Time synchronisation
    QCheckBox* m_chkReSynch = nullptr;
    QLineEdit* m_txtReSynch = nullptr;
    QCheckBox* m_chkResynchBeforeSnipe = nullptr;
    QComboBox* m_cboCountry = nullptr;
    QRadioButton* m_optUseWindowsTimeZoneOffset = nullptr;
    QCheckBox* m_chkAdjustDaylightSavingsTime = nullptr;
    QRadioButton* m_optUseUserTimeZoneOffset = nullptr;
    QLineEdit* m_txtUserHoursOffset = nullptr;
    QRadioButton* m_optTimeAhead = nullptr;
    QRadioButton* m_optTimeBehind = nullptr;

    // Alerts
    QRadioButton* m_optAlertSnipeResultOnly = nullptr;
    QRadioButton* m_optAlertMyAuctions = nullptr;
    QRadioButton* m_optAlertOutbid = nullptr;
    QRadioButton* m_optAlertAllChanges = nullptr;
    QRadioButton* m_optAlertNone = nullptr;
    QLineEdit* m_txtBidChangeFile = nullptr;
    QLineEdit* m_txtWonFile = nullptr;
    QCheckBox* m_chkDontPlaySounds = nullptr;
    QCheckBox* m_chkDesktopNotifications = nullptr;

    // Web shortcuts
    QTableWidget* m_msfURLs = nullptr;
    QPushButton* m_cmdAdd = nullptr;
    QPushButton* m_cmdRemove = nullptr;

    // Proxy
    QCheckBox* m_chkProxyServer = nullptr;
    QLineEdit* m_txtProxyAddress = nullptr;
    QLineEdit* m_txtProxyPort = nullptr;

    // What the dialog remembers from loading.
    qint16 m_loadedRefreshMinutes = 0;
    qint16 m_loadedRefreshSeconds = 0;
    double m_loadedReSynch = 0;
    QString m_rememberedId;
    QString m_rememberedPassword;
    QString m_bidChangeSoundPath;
    QString m_winnerSoundPath;
    bool m_rowClicked = false;
    bool m_idChanged = false;
    QString m_affected;
    bool m_loading = false;
};
