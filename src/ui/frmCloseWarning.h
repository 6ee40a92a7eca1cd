#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// Asked when the program is closed while bids are pending. Answer() is true only after "&Yes"; "&Yes" with
// "Do not show this warning again" checked also turns the warning off for good.
class frmCloseWarning : public QDialog
{
    Q_OBJECT
public:
    explicit frmCloseWarning(QWidget* parent = nullptr);

    bool Answer() const { return m_answer; }

    // Shows the window modally and returns its answer. A GUI test's queued result for "frmCloseWarning"
    // (1 = "&Yes") stands in for the user.
    static bool Ask(QWidget* parent);

    void cmdYes_Click();
    void cmdNo_Click();

private:
    QLabel* m_lblWarning;
    QLabel* m_lblQuestion;
    QCheckBox* m_chkDontShow;
    QPushButton* m_cmdYes;
    QPushButton* m_cmdNo;
    bool m_answer = false;
};
