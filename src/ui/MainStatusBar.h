#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;

// The main window's status bar StatusBar1: panel 1 for messages, panel 2 for the refresh countdown, and a
// third between them with eBay time and the program clock's offset.
class MainStatusBar : public QObject
{
    Q_OBJECT
public:
    explicit MainStatusBar(QStatusBar* bar);

    QString Panel1Text() const;
    void SetPanel1Text(const QString& text);
    QString Panel2Text() const;
    void SetPanel2Text(const QString& text);
    QString Panel3Text() const;
    void SetPanel3Text(const QString& text);

    // Panel 1 takes the window's width less the other panels (twips; narrower when not maximised).
    void Layout(int windowWidthTwips, bool maximised);

private:
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
    QLabel* m_panel3 = nullptr;
};
