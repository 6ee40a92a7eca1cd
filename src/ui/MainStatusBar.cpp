#include "MainStatusBar.h"

#include "Twips.h"

#include <QLabel>
#include <QStatusBar>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QLabel* NewPanel(QStatusBar* bar, const QString& name, const QString& description)
{
    auto* panel = new QLabel(bar);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    // The panels are named by what they show; the descriptions say what that is.
    panel->setAccessibleDescription(description);
    return panel;
}

} // namespace

MainStatusBar::MainStatusBar(QStatusBar* bar) : QObject(bar)
{
    bar->setObjectName(u"StatusBar1"_s);
    m_panel1 = NewPanel(bar, u"StatusBar1Panel1"_s, u"Status"_s);
    m_panel2 = NewPanel(bar, u"StatusBar1Panel2"_s, u"Refresh countdown"_s);
    // 2060 twips, or what the countdown needs in the desktop's font.
    m_panel2->setFixedWidth(std::max(
        Twips::ToPixels(2060), m_panel2->fontMetrics().horizontalAdvance(u"Refresh Countdown: 00:00"_s) +
                                   3 * m_panel2->fontMetrics().averageCharWidth()));
    // eBay time and the program clock's offset, in sight.
    m_panel3 = NewPanel(bar, u"StatusBar1Panel3"_s, u"eBay time and the program clock"_s);
    m_panel3->setFixedWidth(m_panel3->fontMetrics().horizontalAdvance(
                                u"eBay 00:00:00 PDT \u00b7 clock +000.0 s (not synchronised)"_s) +
                            4 * m_panel3->fontMetrics().averageCharWidth());
    bar->addWidget(m_panel1, 1);
    bar->addPermanentWidget(m_panel3);
    bar->addPermanentWidget(m_panel2);
}

QString MainStatusBar::Panel1Text() const
{
    return m_panel1->text();
}

void MainStatusBar::SetPanel1Text(const QString& text)
{
    m_panel1->setText(text);
}

QString MainStatusBar::Panel2Text() const
{
    return m_panel2->text();
}

void MainStatusBar::SetPanel2Text(const QString& text)
{
    m_panel2->setText(text);
}

QString MainStatusBar::Panel3Text() const
{
    return m_panel3->text();
}

void MainStatusBar::SetPanel3Text(const QString& text)
{
    if (m_panel3->text() != text)
        m_panel3->setText(text);
}

void MainStatusBar::Layout(int windowWidthTwips, bool maximised)
{
    // The clock panel sits between the two panels of the design and takes its width from the first, and so
    // does the countdown's panel where the font makes it wider than 2060 twips.
    const int w = windowWidthTwips;
    const int beside = Twips::FromPixels(m_panel3->width()) + Twips::FromPixels(m_panel2->width()) - 2060;
    m_panel1->setFixedWidth(Twips::ToPixels(std::max(600, (maximised ? w - 2250 : w - 2625) - beside)));
}
