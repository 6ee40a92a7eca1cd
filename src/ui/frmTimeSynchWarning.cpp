/*
 * Warns that the clock is not synchronised regularly, asks whether to change the time
 * synchronisation settings, and records the "don't ask again" box. Yes and No set the answer and
 * close the dialog. done() saves the check box exactly once, however the dialog closes. Ask
 * returns the answer, or a result set in advance through DialogSeam without showing anything.
 */
#include "frmTimeSynchWarning.h"

#include "DialogSeam.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/Text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

inline constexpr char16_t kTitle[] = u"Time Synchronization";
inline constexpr char16_t kWarning[] =
    u"You do not presently have Morvask configured to synchronize your PC's clock at regular intervals.  "
    u"Correct time synchronization is vital to accurate bid timing.  It is recommended that you configure "
    u"Morvask to synchronize your clock at regular intervals and 5 minutes before each snipe.";
inline constexpr char16_t kQuestion[] = u"Would you like to change your time synchronization settings?";
inline constexpr char16_t kDontAsk[] = u"Don't ask this question again";
inline constexpr char16_t kYesContext[] = u"frmTimeSynchWarning.cmdYes_Click";
inline constexpr char16_t kNoContext[] = u"frmTimeSynchWarning.cmdNo_Click";
inline constexpr char16_t kUnloadContext[] = u"frmTimeSynchWarning.Form_Unload";

} // namespace

frmTimeSynchWarning::frmTimeSynchWarning(QWidget* parent)
    : QDialog(parent), m_lblWarning(new QLabel(Str(kWarning), this)),
      m_lblQuestion(new QLabel(Str(kQuestion), this)), m_chkDontAsk(new QCheckBox(Str(kDontAsk), this)),
      m_cmdYes(new QPushButton(u"&Yes"_s, this)), m_cmdNo(new QPushButton(u"&No"_s, this))
{
    setObjectName(u"frmTimeSynchWarning"_s);
    setWindowTitle(Str(kTitle));
    setModal(true);
    m_lblWarning->setObjectName(u"lblWarning"_s);
    m_lblWarning->setWordWrap(true);
    m_lblQuestion->setObjectName(u"lblQuestion"_s);
    m_lblQuestion->setWordWrap(true);
    m_chkDontAsk->setObjectName(u"chkDontAskAgain"_s);
    m_chkDontAsk->setAccessibleName(Str(kDontAsk));
    m_cmdYes->setObjectName(u"cmdYes"_s);
    m_cmdYes->setAccessibleName(u"Yes"_s);
    // Enter picks Yes.
    m_cmdYes->setDefault(true);
    m_cmdNo->setObjectName(u"cmdNo"_s);
    m_cmdNo->setAccessibleName(u"No"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdYes);
    buttons->addWidget(m_cmdNo);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblWarning);
    layout->addWidget(m_lblQuestion);
    layout->addWidget(m_chkDontAsk);
    layout->addLayout(buttons);
    setMinimumWidth(440);
    adjustSize();

    connect(m_cmdYes, &QPushButton::clicked, this, &frmTimeSynchWarning::cmdYes_Click);
    connect(m_cmdNo, &QPushButton::clicked, this, &frmTimeSynchWarning::cmdNo_Click);
}

void frmTimeSynchWarning::cmdYes_Click()
{
    try {
        m_answer = true;
        // accept() ends in done(), which records the check box before the dialog closes.
        accept();
    } catch (const std::exception& e) {
        LogError(Str(kYesContext), e);
    }
}

void frmTimeSynchWarning::cmdNo_Click()
{
    try {
        m_answer = false;
        reject();
    } catch (const std::exception& e) {
        LogError(Str(kNoContext), e);
    }
}

void frmTimeSynchWarning::done(int result)
{
    // Every way of closing (the buttons, Escape, the window's close box) records the check box once.
    if (!m_saved) {
        m_saved = true;
        try {
            // Ticked means stop asking: the in-memory settings drop the warning at once, and the
            // preference is saved either way, as ask true or false.
            const bool ask = !m_chkDontAsk->isChecked();
            if (!ask)
                CurrentSettings().WarnAboutSynchSetting = false;
            SaveSetting(u"Preference"_s, u"WarnAboutSynchSetting"_s, SettingText(ask));
        } catch (const std::exception& e) {
            LogError(Str(kUnloadContext), e);
        }
    }
    QDialog::done(result);
}

bool frmTimeSynchWarning::Ask(QWidget* parent)
{
    // A result already set for this dialog's name is used instead of showing the dialog. 1 counts
    // as Yes and any other value as No, and since done() never runs, no preference is saved.
    if (const std::optional<int> result = DialogSeam::TakeDialogResult(u"frmTimeSynchWarning"_s))
        return *result == 1;
    frmTimeSynchWarning dialog(parent);
    // Escape and the close box reach done() without either handler, so Answer() returns m_answer
    // as it stood before.
    DialogSeam::Exec(dialog);
    return dialog.Answer();
}
