#pragma once

#include "OptionsPage.h"

// The "General " tab: timing, row colours, the grid's and the program's habits, updates, the preferred site,
// the browser, the closing warning and the fast start.
class OptionsGeneralPage : public OptionsPage
{
    Q_OBJECT
public:
    explicit OptionsGeneralPage(OptionsHost& host, QWidget* parent = nullptr);

    QString Caption() const override;
    void ApplyCorrections() override;
    void Store(Settings& s, OptionsSave& save) override;

    // The four swatches' colours, and "Use Defaults" checked exactly when they are the defaults.
    GridColors SwatchColors() const;
    void CheckDefaultColors();

protected:
    void Load(const Settings& s) override;

private:
    QWidget* BuildTiming();
    QWidget* BuildColors();
    void ChooseColor(QLabel* swatch);
    void SetSwatch(QLabel* swatch, quint32 color);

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

    qint16 m_loadedRefreshMinutes = 0;
    qint16 m_loadedRefreshSeconds = 0;
};
