#pragma once

#include "OptionsPage.h"

class QTableWidget;

// The "URL's" tab: the web shortcuts of Tools > "&Open URL". Adding or removing one takes effect and is
// stored at once, whatever becomes of the dialog.
class OptionsUrlsPage : public OptionsPage
{
    Q_OBJECT
public:
    explicit OptionsUrlsPage(OptionsHost& host, QWidget* parent = nullptr);

    QString Caption() const override;
    void Store(Settings& s, OptionsSave& save) override;
    void AddButtonInputs(OptionsRules::ButtonInputs& in) const override;
    void ShowButtonStates(const OptionsRules::ButtonStates& out) override;

protected:
    void Load(const Settings& s) override;

private:
    void FillShortcutGrid();
    void msfURLs_Click();
    void msfURLs_DblClick();
    void cmdAdd_Click();
    void cmdRemove_Click();

    QTableWidget* m_msfURLs = nullptr;
    QPushButton* m_cmdAdd = nullptr;
    QPushButton* m_cmdRemove = nullptr;
    bool m_rowClicked = false;
};
