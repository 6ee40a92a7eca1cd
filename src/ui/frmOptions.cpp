/*
 * Builds the modal options dialog from six tab pages and drives them as one. Each page loads from
 * the current settings and adds its inputs to shared button rules. On OK each page is checked,
 * then corrected, then stored, before the settings are saved and the host is told. Pages report
 * back only through the three signals wired in AddPage: show my tab, focus OK, and recompute the
 * buttons. m_loading mutes recomputation while the pages fill themselves, and done() runs on every
 * way out to warn about affected snipes.
 */
#include "frmOptions.h"

#include "DialogSeam.h"
#include "OptionsAlertsPage.h"
#include "OptionsGeneralPage.h"
#include "OptionsIdentificationPage.h"
#include "OptionsProxyPage.h"
#include "OptionsTimeSynchPage.h"
#include "OptionsUrlsPage.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Text.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace OptionsText;

frmOptions::frmOptions(OptionsHost& host, QWidget* parent) : QDialog(parent), m_host(host)
{
    setObjectName(u"frmOptions"_s);
    setWindowTitle(Str(kCaption));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"SSTab1"_s);
    m_cmdOK = new QPushButton(u"&OK"_s, this);
    m_cmdOK->setObjectName(u"cmdOK"_s);
    m_cmdOK->setAccessibleName(u"OK"_s);
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(u"&Cancel"_s, this);
    m_cmdCancel->setObjectName(u"cmdCancel"_s);
    m_cmdCancel->setAccessibleName(u"Cancel"_s);
    m_cmdCancel->setAutoDefault(false);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);

    // The tabs, in their order (Tab).
    AddPage(m_general = new OptionsGeneralPage(host));
    AddPage(m_identification = new OptionsIdentificationPage(host));
    AddPage(new OptionsTimeSynchPage(host));
    AddPage(new OptionsAlertsPage(host));
    AddPage(new OptionsUrlsPage(host));
    AddPage(new OptionsProxyPage(host));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    // A fixed-size window.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Runs last, once every page is in m_pages, so every page is loaded and the first button
    // evaluation sees them all.
    FormLoad();
}

void frmOptions::AddPage(OptionsPage* page)
{
    m_pages.append(page);
    m_tabs->addTab(page, page->Caption());
    connect(page, &OptionsPage::InputsChanged, this, &frmOptions::EnableDisableButtons);
    connect(page, &OptionsPage::ShowRequested, this, [this, page] { m_tabs->setCurrentWidget(page); });
    connect(page, &OptionsPage::FocusOkRequested, this, [this] { m_cmdOK->setFocus(); });
}

void frmOptions::FormLoad()
{
    // While true, InputsChanged from pages being filled does nothing, so the rules never see a
    // half-loaded dialog; one evaluation follows the load.
    m_loading = true;
    try {
        LogIt(Str(kLoadContext), Str(kDisplaying));
        const Settings& s = CurrentSettings();
        for (OptionsPage* page : std::as_const(m_pages))
            page->LoadFrom(s);
    } catch (const std::exception& e) {
        LogError(Str(kLoadContext), e);
    }
    m_loading = false;
    EnableDisableButtons();
}

void frmOptions::EnableDisableButtons()
{
    if (m_loading)
        return;
    try {
        // Each page adds its part to one ButtonInputs, so OK and each page's buttons can depend on
        // values from several tabs.
        OptionsRules::ButtonInputs in;
        for (const OptionsPage* page : std::as_const(m_pages))
            page->AddButtonInputs(in);
        const OptionsRules::ButtonStates out = OptionsRules::EnableDisableButtons(in);
        m_cmdOK->setEnabled(out.Ok);
        for (OptionsPage* page : std::as_const(m_pages))
            page->ShowButtonStates(out);
    } catch (const std::exception& e) {
        LogError(Str(kButtonsContext), e);
    }
}

void frmOptions::CheckDefaultColors()
{
    m_general->CheckDefaultColors();
}

bool frmOptions::NeedToRefresh() const
{
    const Settings& s = CurrentSettings();
    return OptionsRules::NeedToRefresh(m_general->SwatchColors(), s.ShowIcons, s.EbayID);
}

QString frmOptions::AffectedSnipes() const
{
    return m_identification->AffectedSnipes();
}

void frmOptions::cmdOK_Click()
{
    try {
        // Every page is checked before any page corrects or stores, so one refusal returns with
        // the dialog open and nothing stored.
        for (OptionsPage* page : std::as_const(m_pages)) {
            if (!page->Accepts())
                return;
        }
        for (OptionsPage* page : std::as_const(m_pages))
            page->ApplyCorrections();
        Settings& s = CurrentSettings();
        OptionsSave save;
        save.Now = LocalNow();
        for (OptionsPage* page : std::as_const(m_pages))
            page->Store(s, save);

        // Whether the grid shows something new is judged against what is stored before saving.
        const bool rebuild = NeedToRefresh();
        SaveOptionSettings(save.Dialog);
        m_host.OptionsChanged();
        if (rebuild)
            m_host.PopulateGrid();
        accept();
    } catch (const std::exception& e) {
        LogError(Str(kOkContext), e);
    }
}

void frmOptions::cmdCancel_Click()
{
    try {
        // reject() ends in done() below, which logs the closing and may show the affected-snipes
        // warning.
        reject();
    } catch (const std::exception& e) {
        LogError(Str(kCancelContext), e);
    }
}

void frmOptions::done(int result)
{
    try {
        LogIt(Str(kUnloadContext), Str(kClosing));
        // OK's accept, Cancel and the close box all end here, so the warning shows however the
        // dialog closes; an empty message shows nothing.
        const QString message = OptionsRules::AffectedSnipesMessage(AffectedSnipes());
        if (!message.isEmpty())
            DialogSeam::MessageBox(this, Str(kAffectedTitle), message, UiHooks::Icon::Warning,
                                   UiHooks::Buttons::Ok);
    } catch (const std::exception& e) {
        LogError(Str(kUnloadContext), e);
    }
    // Outside the try, so the dialog still closes when the warning throws.
    QDialog::done(result);
}

int frmOptions::ShowOptions(OptionsHost& host, QWidget* parent, int tab, const QString& focusControl)
{
    frmOptions dialog(host, parent);
    dialog.m_tabs->setCurrentIndex(tab);
    if (!focusControl.isEmpty()) {
        // findChild searches all descendants by object name; a name matching nothing leaves the
        // focus where it was.
        if (auto* control = dialog.findChild<QWidget*>(focusControl))
            control->setFocus();
    }
    return DialogSeam::Exec(dialog);
}
