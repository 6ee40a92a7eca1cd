#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

// "Add URL": a new web shortcut (name and address) for gdicURLS, opened by the options dialog's "Add...".
// OK adds it, tells the opener (UrlAdded, for its list of shortcuts), rebuilds the Tools menu through the
// given function (the main window's LoadURLMenuItems) and stores the shortcuts.
class frmAddURL : public QDialog
{
    Q_OBJECT
public:
    explicit frmAddURL(std::function<void()> loadUrlMenuItems, QWidget* parent = nullptr);

    QLineEdit* NameBox() const { return m_txtName; }
    QLineEdit* UrlBox() const { return m_txtURL; }
    QPushButton* OkButton() const { return m_cmdOK; }

    void cmdOK_Click();

signals:
    void UrlAdded(const QString& name, const QString& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnableDisableOK();

    std::function<void()> m_loadUrlMenuItems;
    QLineEdit* m_txtName = nullptr;
    QLineEdit* m_txtURL = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};
