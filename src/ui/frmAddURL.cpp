/*
 * Collects a name and an address for a new web shortcut. OK stays disabled until both boxes hold
 * non-blank text, and this is checked again on every edit. cmdOK_Click trims both values. It
 * refuses a name that gdicURLS already holds, with a warning, and leaves the dialog open.
 * Otherwise it adds the shortcut, emits UrlAdded, calls the menu rebuild function if one was
 * given, saves with SaveURLs and accepts. Focusing either box selects its whole text through an
 * event filter.
 */
#include "frmAddURL.h"

#include "DialogSeam.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/WebPages.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace AddUrlText {
inline constexpr char16_t kCaption[] = u"Add URL";
inline constexpr char16_t kName[] = u"&Name:";
inline constexpr char16_t kUrl[] = u"&URL:";
// This starting text is not blank, so OK becomes enabled as soon as a name is typed.
inline constexpr char16_t kInitialUrl[] = u"http://";
inline constexpr char16_t kDuplicateTitle[] = u"Unable to Add URL";
inline constexpr char16_t kDuplicate[] = u"You already have an URL identified as \"{name}\"";
inline constexpr char16_t kOkContext[] = u"frmAddURL.cmdOK_Click";
inline constexpr char16_t kCancelContext[] = u"frmAddURL.cmdCancel_Click";
inline constexpr char16_t kEnableContext[] = u"frmAddURL.EnableDisableOK";
inline constexpr char16_t kGotFocusContext[] = u"frmAddURL.txtName_GotFocus";
} // namespace AddUrlText

using namespace AddUrlText;

frmAddURL::frmAddURL(std::function<void()> loadUrlMenuItems, QWidget* parent)
    // A small tool window of its opener: fixed, no task bar entry.
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      m_loadUrlMenuItems(std::move(loadUrlMenuItems))
{
    setObjectName(u"frmAddURL"_s);
    setWindowTitle(Str(kCaption));
    setModal(true);

    m_txtName = new QLineEdit(this);
    m_txtName->setObjectName(u"txtName"_s);
    m_txtURL = new QLineEdit(Str(kInitialUrl), this);
    m_txtURL->setObjectName(u"txtURL"_s);
    auto* nameLabel = new QLabel(Str(kName), this);
    nameLabel->setObjectName(u"lblName"_s);
    // The buddies make the & mnemonics of the labels move focus to their boxes.
    nameLabel->setBuddy(m_txtName);
    auto* urlLabel = new QLabel(Str(kUrl), this);
    urlLabel->setObjectName(u"lblURL"_s);
    urlLabel->setBuddy(m_txtURL);

    m_cmdOK = new QPushButton(u"OK"_s, this);
    m_cmdOK->setObjectName(u"cmdOK"_s);
    m_cmdOK->setDefault(true);
    // Disabled at first because the name box starts empty.
    m_cmdOK->setEnabled(false);
    m_cmdCancel = new QPushButton(u"Cancel"_s, this);
    m_cmdCancel->setObjectName(u"cmdCancel"_s);

    auto* form = new QFormLayout;
    form->addRow(nameLabel, m_txtName);
    form->addRow(urlLabel, m_txtURL);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    for (QLineEdit* box : {m_txtName, m_txtURL}) {
        box->installEventFilter(this);
        // textChanged also fires for changes made from code, so the OK state follows every change
        // to either box.
        connect(box, &QLineEdit::textChanged, this, &frmAddURL::EnableDisableOK);
    }
    connect(m_cmdOK, &QPushButton::clicked, this, &frmAddURL::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this,
            [this] { RunLogged(Str(kCancelContext), [this] { reject(); }); });

    adjustSize();
    // The size is computed from the layout and then frozen, which matches the fixed-size window
    // hint.
    setFixedSize(size());
    // Centred on the primary screen's available area rather than on the parent; if there is no
    // primary screen, the window keeps its default position.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

bool frmAddURL::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a box selects all of its text.
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box,
                               [box] { RunLogged(Str(kGotFocusContext), [box] { box->selectAll(); }); });
    }
    // The event is passed on, never consumed, so the box still receives its focus.
    return QDialog::eventFilter(watched, event);
}

void frmAddURL::EnableDisableOK()
{
    RunLogged(Str(kEnableContext), [this] {
        // Trimming means a box that holds only spaces counts as empty.
        m_cmdOK->setEnabled(!m_txtName->text().trimmed().isEmpty() && !m_txtURL->text().trimmed().isEmpty());
    });
}

void frmAddURL::cmdOK_Click()
{
    RunLogged(Str(kOkContext), [this] {
        const QString name = m_txtName->text().trimmed();
        const QString url = m_txtURL->text().trimmed();
        MyDictionary& shortcuts = gdicURLS();
        // The check uses the trimmed name, so " Foo " and "Foo" count as the same name.
        if (shortcuts.Exists(name)) {
            DialogSeam::MessageBox(this, Str(kDuplicateTitle), Fill(kDuplicate, {{u"name"_s, name}}),
                                   UiHooks::Icon::Warning, UiHooks::Buttons::Ok);
            return;
        }
        // A name differing only in letter case is refused by the dictionary: logged, the dialog stays.
        shortcuts.Add(name, url);
        // Emitted only after Add returned. If Add throws, RunLogged ends the lambda here, and
        // nothing is emitted, rebuilt or saved.
        emit UrlAdded(name, url);
        // The rebuild function is optional; an empty std::function is skipped.
        if (m_loadUrlMenuItems)
            m_loadUrlMenuItems();
        SaveURLs(shortcuts);
        // Accepting comes last, so the dialog closes only after the add, the rebuild and the save
        // have all finished without throwing.
        accept();
    });
}
