#pragma once

#include <QDialog>
#include <functional>

class Auction;
class Auctions;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The notes of one listing: a short free text kept on the listing and saved with the auctions file. Ctrl+;
// stamps the current date and time at the caret.
class frmNotes : public QDialog
{
    Q_OBJECT
public:
    // The listing of itemNumber in list; rebuildGrid shows or removes the notes icon when a note appears
    // or goes.
    frmNotes(Auctions* list, const QString& itemNumber, std::function<void()> rebuildGrid,
             QWidget* parent = nullptr);

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdClear_Click();
    // The current local date and time and a blank at the caret.
    void InsertDateStamp();

public slots:
    void done(int result) override;
    void reject() override { cmdCancel_Click(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void txtNotes_Change();

    Auctions* m_list;
    Auction* m_listing = nullptr;
    QString m_itemNumber;
    std::function<void()> m_rebuildGrid;
    QPlainTextEdit* m_txtNotes;
    QLabel* m_lblCount;
    QPushButton* m_cmdClear;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
    QString m_lastText;
    bool m_changing = false;
};
