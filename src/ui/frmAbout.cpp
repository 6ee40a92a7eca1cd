/*
 * Builds the About box, the system information window and the text that window shows. The About
 * box shows an icon, the title, the version and a description. Its "&System Info..." button builds
 * the text with SystemInfoText inside RunLogged. Only when that succeeds and the text is not empty
 * does it open frmSystemInfo modally through DialogSeam::Exec; otherwise a message box says the
 * information is unavailable. frmSystemInfo shows the text read-only and unwrapped, with a Copy
 * button that puts the whole text on the clipboard.
 */
#include "frmAbout.h"

#include "DialogSeam.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/UiHooks.h"
#include "core/Version.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QSysInfo>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace AboutText {
// Captions and labels shown to the user, RunLogged context names, and the kInfo template whose
// {name} fields SystemInfoText fills.
inline constexpr char16_t kCaption[] = u"About Morvask";
inline constexpr char16_t kTitle[] = u"Morvask";
inline constexpr char16_t kTrademark[] = u"TM";
inline constexpr char16_t kVersion[] = u"Version ";
inline constexpr char16_t kDescription[] = u"Auction Management and Tracking Utility for eBay auctions.";
inline constexpr char16_t kSysInfo[] = u"&System Info...";
inline constexpr char16_t kSysInfoContext[] = u"frmAbout.cmdSysInfo_Click";
inline constexpr char16_t kUnavailable[] = u"System Information Is Unavailable At This Time";
inline constexpr char16_t kSysInfoCaption[] = u"System Information";
inline constexpr char16_t kCopy[] = u"&Copy";
// One fact per line, so the text can be pasted into a report as it stands; each {field} here has a
// matching key in SystemInfoText.
inline constexpr char16_t kInfo[] = u"Morvask {version}\n"
                                    u"Qt {qt} (built with {qtBuilt})\n"
                                    u"Operating system: {os}, kernel {kernel} ({cpu})\n"
                                    u"Program folder: {folder}\n"
                                    u"Settings file: {settings}\n"
                                    u"Log file: {log}\n";
} // namespace AboutText

using namespace AboutText;

QString SystemInfoText()
{
    // Both the Qt version loaded at run time (qVersion) and the one compiled against
    // (QT_VERSION_STR) are listed, so a mismatch between them shows. The log path is the log
    // file's name resolved by ProgramFile.
    return Fill(kInfo, {{u"version"_s, ProgramVersion()},
                        {u"qt"_s, QString::fromLatin1(qVersion())},
                        {u"qtBuilt"_s, QStringLiteral(QT_VERSION_STR)},
                        {u"os"_s, QSysInfo::prettyProductName()},
                        {u"kernel"_s, QSysInfo::kernelVersion()},
                        {u"cpu"_s, QSysInfo::currentCpuArchitecture()},
                        {u"folder"_s, ProgramFolder()},
                        {u"settings"_s, SettingsStore::FilePath()},
                        {u"log"_s, ProgramFile(Str(LogFiles::kName))}});
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"frmAbout"_s);
    setWindowTitle(Str(kCaption));

    auto* picture = new QLabel(this);
    picture->setObjectName(u"imgIcon"_s);
    // Falls back to a standard style icon when the application has no window icon, so the picture
    // is never blank; either is drawn at 48×48 pixels.
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_DesktopIcon)
                                                           : QApplication::windowIcon();
    picture->setPixmap(icon.pixmap(48, 48));

    auto* title = new QLabel(Str(kTitle), this);
    title->setObjectName(u"lblTitle"_s);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(20.25);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    title->setFont(titleFont);
    auto* trademark = new QLabel(Str(kTrademark), this);
    trademark->setObjectName(u"lblTM"_s);
    // Top alignment raises the trademark beside the larger title.
    trademark->setAlignment(Qt::AlignTop);

    // Kept in a member so that VersionLabel() can hand it out; the text is the fixed prefix
    // followed by ProgramVersion().
    m_lblVersion = new QLabel(Str(kVersion) + ProgramVersion(), this);
    m_lblVersion->setObjectName(u"lblVersion"_s);
    auto* description = new QLabel(Str(kDescription), this);
    description->setObjectName(u"lblDescription"_s);
    description->setWordWrap(true);

    auto* ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"cmdOK"_s);
    // As the default button, OK is pressed by Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    m_cmdSysInfo = new QPushButton(Str(kSysInfo), this);
    m_cmdSysInfo->setObjectName(u"cmdSysInfo"_s);
    connect(m_cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    auto* heading = new QHBoxLayout;
    heading->addWidget(title);
    heading->addWidget(trademark);
    heading->addStretch();
    auto* texts = new QVBoxLayout;
    texts->addLayout(heading);
    texts->addWidget(m_lblVersion);
    texts->addWidget(description);
    texts->addStretch();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(m_cmdSysInfo);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture, 0, Qt::AlignTop);
    // Stretch factor 1 gives the text column all the spare width, which keeps the icon and the
    // button column at their natural sizes.
    layout->addLayout(texts, 1);
    layout->addLayout(buttons);
    setMinimumWidth(440);
    // Escape closes the box as OK does (QDialog's reject).
}

void frmAbout::cmdSysInfo_Click()
{
    QString text;
    // The lambda writes into the local text. A false result from RunLogged and an empty text both
    // lead to the same "unavailable" message below.
    const bool known = RunLogged(Str(kSysInfoContext), [&] { text = SystemInfoText(); });
    if (!known || text.isEmpty()) {
        DialogSeam::MessageBox(this, Str(kSysInfoCaption), Str(kUnavailable), UiHooks::Icon::None,
                               UiHooks::Buttons::Ok);
        return;
    }
    // The dialog lives on the stack and has the About box as its parent; DialogSeam::Exec runs it
    // before the function returns and destroys it.
    frmSystemInfo info(text, this);
    DialogSeam::Exec(info);
}

frmSystemInfo::frmSystemInfo(const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(u"frmSystemInfo"_s);
    setWindowTitle(Str(kSysInfoCaption));
    m_txtInfo = new QPlainTextEdit(text, this);
    m_txtInfo->setObjectName(u"txtInfo"_s);
    m_txtInfo->setReadOnly(true);
    m_txtInfo->setAccessibleName(Str(kSysInfoCaption));
    // Without wrapping, each fact stays on one line and long paths scroll sideways.
    m_txtInfo->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* copy = new QPushButton(Str(kCopy), this);
    copy->setObjectName(u"cmdCopy"_s);
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_txtInfo->toPlainText()); });
    auto* ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"cmdOK"_s);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_txtInfo);
    layout->addLayout(buttons);
    // Sets only the starting size; the user can still resize the window.
    resize(560, 260);
}
