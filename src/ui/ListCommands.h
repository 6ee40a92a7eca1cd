#pragma once

#include <QObject>

class AuctionsDocument;
class BusyCounter;
class GridController;
class MainCommandTable;
class MainWindowShell;
class UiHooks;

// The main window's commands on the rows and the whole list: Delete Row(s), Mass Add eBay Auctions, and the
// printed report on the printer or into a PDF file.
class ListCommands : public QObject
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
        BusyCounter& Busy;
    };
    explicit ListCommands(const Parts& parts, QObject* parent = nullptr);

    void mnuActionRowDelete_Click();
    void mnuActionMassAddEbay_Click();
    void mnuFilePrint_Click();
    void mnuFilePrintPdf_Click();

private:
    // Delete Row(s) and Update Selected Row(s) Only, once listings are there again (or gone).
    void EnableRowCommands(bool enabled);

    Parts m_parts;
};
