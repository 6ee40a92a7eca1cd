#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// Asked after a pending bid was stored while the clock is not synchronised at regular intervals. Answer()
// is true after "&Yes". However it closes, "Don't ask this question again" decides whether it is asked
// next time.
class frmTimeSynchWarning : public QDialog
{
    Q_OBJECT
public:
    explicit frmTimeSynchWarning(QWidget* parent = nullptr);

    bool Answer() const { return m_answer; }

    // Shows the window modally and returns its answer. A GUI test's queued result for
    // "frmTimeSynchWarning" (1 = "&Yes") stands in for the user.
    static bool Ask(QWidget* parent);

    void cmdYes_Click();
    void cmdNo_Click();
    void done(int result) override;

private:
    QLabel* m_lblWarning;
    QLabel* m_lblQuestion;
    QCheckBox* m_chkDontAsk;
    QPushButton* m_cmdYes;
    QPushButton* m_cmdNo;
    bool m_answer = false;
    bool m_saved = false;
};
