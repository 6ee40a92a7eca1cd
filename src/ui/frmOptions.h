#pragma once

#include "OptionsRules.h"

#include <QDialog>
#include <QList>

class OptionsGeneralPage;
class OptionsIdentificationPage;
class OptionsPage;
class QPushButton;
class QTabWidget;

// The options dialog: every setting of the program on tabs, one page class per tab (OptionsPage). The
// dialog loads the pages, and its OK lets each page check and store its values, then saves them and tells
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
    void EnableDisableButtons();
    void CheckDefaultColors();
    bool NeedToRefresh() const;

    // The pending snipes the changed identity affects, as collected by OK.
    QString AffectedSnipes() const;

public slots:
    void done(int result) override;

private:
    void AddPage(OptionsPage* page);
    void FormLoad();

    OptionsHost& m_host;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QList<OptionsPage*> m_pages; // in tab order
    OptionsGeneralPage* m_general = nullptr;
    OptionsIdentificationPage* m_identification = nullptr;
    bool m_loading = false;
};
