#pragma once

#include <QObject>

class AuctionsDocument;
class BusyCounter;
class GridController;
class MainCommandTable;
class MainWindowShell;
class QLineEdit;
class QPushButton;
class QWidget;
class SaleOptionsHost;
class UiHooks;

// The controls below the grid for adding a listing and refreshing: the item-number box txtItemNumber (digits
// only; a pasted item page's address becomes its number), "&Add eBay Auction" (cmdAddAuction) and "&Refresh
// Now" (cmdRefresh), which of the two is the default button, and the Add command itself.
class AddAuctionBox : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        MainWindowShell& Shell;
        UiHooks& Window;
        AuctionsDocument& Document;
        GridController& Grid;
        MainCommandTable& Commands;
        SaleOptionsHost& SaleOptions;
        BusyCounter& Busy;
    };
    AddAuctionBox(const Parts& parts, QWidget* area);

    QLineEdit* ItemNumberBox() const { return m_txtItemNumber; }
    QPushButton* AddButton() const { return m_cmdAddAuction; }
    QPushButton* RefreshButton() const { return m_cmdRefresh; }

    void cmdAddAuction_Click();
    // Ctrl+A: the clipboard's text goes into the box, and a number is added at once.
    void PasteAndAdd();
    // Around a full refresh both buttons are off; afterwards Refresh comes back and Add when the box holds
    // text.
    void SetRefreshBusy(bool busy);
    void EnableRefreshCommands();

signals:
    // "&Refresh Now", or Enter in the box while it is empty.
    void RefreshRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void txtItemNumber_Change();
    void UpdateDefaultButton();

    Parts m_parts;
    QLineEdit* m_txtItemNumber = nullptr;
    QPushButton* m_cmdAddAuction = nullptr;
    QPushButton* m_cmdRefresh = nullptr;
};
