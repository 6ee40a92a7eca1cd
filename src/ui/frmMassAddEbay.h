#pragma once

#include "web/MassAddEbay.h"

#include <QDialog>

class Auctions;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Mass Add eBay Auctions": the source (a seller's listings, a bidder's, the user's own watch list), the user
// ID, the password for the watch list and the limit; OK finds and adds the listings (MassAddEbay) and closes
// the dialog once they were added. The password row is shown for the watch list only.
class frmMassAddEbay : public QDialog, private MassAddHost
{
    Q_OBJECT
public:
    // host: the main window's refresh timer and grid.
    frmMassAddEbay(Auctions& list, MassAddHost& host, QWidget* parent = nullptr);
    ~frmMassAddEbay() override;

    MassAddSource Source() const;
    // The outcome of the last OK; nullopt before the first.
    std::optional<MassAddOutcome> LastOutcome() const { return m_outcome; }

    void cmdOK_Click();
    void cmdCancel_Click();
    // Lays the dialog out for the chosen source and sets the OK rule.
    void optSource_Click();

    void reject() override;
    void done(int result) override;

private:
    void UpdateOkButton();
    void SetRunning(bool running);

    // MassAddHost: the progress label here, the rest from the window.
    bool RefreshTimerRunning() const override;
    void SetRefreshTimerRunning(bool running) override;
    void SetBusy(bool busy) override;
    void SetProgress(const QString& text) override;
    void RebuildGrid() override;
    void EnableRowCommands() override;

    Auctions& m_list;
    MassAddHost& m_host;
    QRadioButton* m_optSellerID;
    QRadioButton* m_optBidderID;
    QRadioButton* m_optWatchList;
    QLineEdit* m_txtID;
    QLabel* m_lblPassword;
    QLineEdit* m_txtPassword;
    QLabel* m_lblMax;
    QComboBox* m_cboLimit;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
    QLabel* m_lblProgress;
    std::optional<MassAddOutcome> m_outcome;
    bool m_running = false;
    bool m_busy = false;
    bool m_closed = false;
};
