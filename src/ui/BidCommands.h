#pragma once

#include "frmBidEntry.h"

#include <QObject>

class frmAuctions;

// The main window's three commands around a pending bid, "&Bid on This Auction!", "&Cancel Pending Bid" and
// "&View Bid Status", each on the listing of the grid's selected row; and the window's side of the bid
// dialog. Every call of the dialog into the snipe engine goes through here.
class BidCommands : public QObject, public BidEntryHost
{
    Q_OBJECT
public:
    explicit BidCommands(frmAuctions& window);

    void mnuActionBid_Click();
    void mnuActionBidCancel_Click();
    void mnuActionViewBid_Click();

    // BidEntryHost
    Auctions* BidList() override;
    int PlaceBidNow(Auction& auction) override;
    void RefreshGridRow(const QString& number) override;
    void PendingBidStored(const QString& number) override;
    void ShowClockSettings() override;

signals:
    // "&Yes" to the synchronisation question: the options dialog is to open on its clock tab with the focus
    // on the re-synchronisation box.
    void ClockSettingsRequested();

private:
    // The item number of the grid's selected row; empty for none.
    QString SelectedNumber() const;

    frmAuctions& m_window;
};
