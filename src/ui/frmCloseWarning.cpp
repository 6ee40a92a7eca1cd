/*
 * Shows a modal question before the program closes while bids are pending, centred on the primary
 * screen. Yes records a true answer and, when the don't-show box is checked, turns off the exit
 * warning in the current settings and writes that under Alerts before accepting; No only rejects.
 * Ask() either consumes a queued test result or runs the dialog and returns Answer(), which stays
 * false on every path but Yes.
 */
#include "frmCloseWarning.h"

#include "DialogSeam.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

inline constexpr char16_t kTitle[] = u"Warning: Pending Bid";
inline constexpr char16_t kWarning[] = u"You have one or more pending bids that will not be placed    if Morvask is not "
                                       u"running at their programmed bid times.  ";
inline constexpr char16_t kQuestion[] = u"Are you sure you want to close Morvask now?";
inline constexpr char16_t kDontShow[] = u"Do not show this warning again";
inline constexpr char16_t kYesContext[] = u"frmCloseWarning.cmdYes_Click";
inline constexpr char16_t kNoContext[] = u"frmCloseWarning.cmdNo_Click";

// The texts are stored as UTF-16 literals, so fromUtf16 reads them as they are, with no encoding
// guess.
QString Str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace

// With CustomizeWindowHint and only a title hint, the title bar has no close button. Escape still
// rejects through QDialog, which leaves the answer false.
frmCloseWarning::frmCloseWarning(QWidget* parent)
    // No control box: the question is answered with the buttons only.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_lblWarning(new QLabel(Str(kWarning), this)), m_lblQuestion(new QLabel(Str(kQuestion), this)),
      m_chkDontShow(new QCheckBox(Str(kDontShow), this)), m_cmdYes(new QPushButton(u"&Yes"_s, this)),
      m_cmdNo(new QPushButton(u"&No"_s, this))
{
    setObjectName(u"frmCloseWarning"_s);
    setWindowTitle(Str(kTitle));
    setModal(true);
    m_lblWarning->setObjectName(u"lblWarning"_s);
    m_lblWarning->setWordWrap(true);
    m_lblQuestion->setObjectName(u"lblQuestion"_s);
    m_chkDontShow->setObjectName(u"chkDontShowAgain"_s);
    m_cmdYes->setObjectName(u"cmdYes"_s);
    m_cmdYes->setDefault(true);
    m_cmdNo->setObjectName(u"cmdNo"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdYes);
    buttons->addWidget(m_cmdNo);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblWarning);
    layout->addWidget(m_lblQuestion);
    layout->addWidget(m_chkDontShow);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(m_cmdYes, &QPushButton::clicked, this, &frmCloseWarning::cmdYes_Click);
    connect(m_cmdNo, &QPushButton::clicked, this, &frmCloseWarning::cmdNo_Click);

    // adjustSize runs first so that width() and height() are the laid-out size. For example, an
    // available area centred at (960, 520) and a 420 by 160 dialog put the top-left corner at
    // (750, 440).
    adjustSize();
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void frmCloseWarning::cmdYes_Click()
{
    try {
        m_answer = true;
        if (m_chkDontShow->isChecked()) {
            CurrentSettings().WarnOfSnipesOnExit = false;
            SaveSetting(u"Alerts"_s, u"WarnOfSnipesOnExit"_s, SettingText(false));
        }
        accept();
    } catch (const std::exception& e) {
        LogError(Str(kYesContext), e);
    }
}

void frmCloseWarning::cmdNo_Click()
{
    try {
        reject();
    } catch (const std::exception& e) {
        LogError(Str(kNoContext), e);
    }
}

// A queued result is consumed here, so the next call shows the real dialog. Any value other than 1
// means No, and on this path the don't-show setting is never written.
bool frmCloseWarning::Ask(QWidget* parent)
{
    if (const std::optional<int> result = DialogSeam::TakeDialogResult(u"frmCloseWarning"_s))
        return *result == 1;
    frmCloseWarning dialog(parent);
    dialog.exec();
    return dialog.Answer();
}
