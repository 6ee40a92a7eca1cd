#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The About box: the product, its version and description, OK, and "&System Info...".
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* VersionLabel() const { return m_lblVersion; }
    QPushButton* SystemInfoButton() const { return m_cmdSysInfo; }

    // Shows what a bug report needs; "System Information Is Unavailable At This Time" when it cannot be had.
    void cmdSysInfo_Click();

private:
    QLabel* m_lblVersion = nullptr;
    QPushButton* m_cmdSysInfo = nullptr;
};

// The facts a bug report needs: program and Qt versions, the operating system, the program folder, the
// settings file and the log file, one per line.
QString SystemInfoText();

// The system information window: the text, selectable, with "&Copy" and "OK".
class frmSystemInfo : public QDialog
{
    Q_OBJECT
public:
    explicit frmSystemInfo(const QString& text, QWidget* parent = nullptr);
    QPlainTextEdit* Text() const { return m_txtInfo; }

private:
    QPlainTextEdit* m_txtInfo = nullptr;
};
