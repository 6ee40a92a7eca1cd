#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

// The alert window "Auction Alert!": the alert lines, oldest first, and an OK button that empties them.
class frmAlert : public QDialog
{
    Q_OBJECT
public:
    explicit frmAlert(QWidget* parent = nullptr);

    // Cuts the oldest line when the list holds more than 30, then fills and sizes the window from the list.
    void ShowAlerts(QStringList& alerts);

    QLabel* Label() const { return m_lblAlert; }
    QPushButton* OkButton() const { return m_cmdOK; }

    static constexpr int kMaxLines = 30;

signals:
    // OK was pressed: the owner empties its list; the window closes itself.
    void AlertsAcknowledged();

private:
    void cmdOK_Click();

    QLabel* m_picture;
    QLabel* m_lblAlert;
    QPushButton* m_cmdOK;
};
