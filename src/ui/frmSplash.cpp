/*
 * Shows a frameless start-up window with the product name, an icon, the version and a line of
 * loading text, and holds a wait cursor while it is up. Load centres, shows and paints the window
 * and takes the cursor; Unload gives the cursor back and closes. m_busyCursor keeps the cursor
 * from being taken twice, and m_loaded keeps Unload from running twice. The destructor returns a
 * cursor still held, and the first show emits Activated once the event loop runs again.
 */
#include "frmSplash.h"

#include "Twips.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Version.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

inline constexpr char16_t kLoadContext[] = u"frmSplash.Form_Load";
inline constexpr char16_t kUnloadContext[] = u"frmSplash.Form_Unload";
inline constexpr char16_t kActivateContext[] = u"frmSplash.Form_Activate";
inline constexpr char16_t kDisplaying[] = u"Displaying splash screen";
inline constexpr char16_t kClosing[] = u"Closing splash screen";

QString Str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      m_lblProduct(new QLabel(u"Morvask"_s, this)), m_picture(new QLabel(this)),
      m_lblVersion(new QLabel(this)), m_lblLoading(new QLabel(this))
{
    setObjectName(u"frmSplash"_s);
    // Cleared so that showing the window also activates it.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    m_lblProduct->setObjectName(u"lblProductName"_s);
    QFont big = m_lblProduct->font();
    big.setPointSize(24);
    big.setBold(true);
    m_lblProduct->setFont(big);
    m_lblProduct->setAlignment(Qt::AlignCenter);
    m_picture->setObjectName(u"imgLogo"_s);
    m_picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    m_picture->setAlignment(Qt::AlignCenter);
    m_lblVersion->setObjectName(u"lblVersion"_s);
    m_lblVersion->setText(u"Version "_s + ProgramVersion());
    m_lblVersion->setAlignment(Qt::AlignCenter);
    m_lblLoading->setObjectName(u"lblLoading"_s);
    m_lblLoading->setAlignment(Qt::AlignCenter);
    m_lblLoading->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(m_lblProduct);
    layout->addWidget(m_picture);
    layout->addWidget(m_lblVersion);
    layout->addWidget(m_lblLoading);
    setStyleSheet(u"frmSplash { border: 2px solid palette(dark); }"_s);
    // 6000 by 3600 twips, at 1440 twips to the inch, is about 4.2 by 2.5 inches, converted to
    // pixels by Twips.
    resize(Twips::ToPixels(QSize(6000, 3600)));
}

frmSplash::~frmSplash()
{
    // Override cursors stack, so a cursor still set here would outlive the splash.
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
}

void frmSplash::Load()
{
    try {
        LogIt(Str(kLoadContext), Str(kDisplaying));
        m_loaded = true;
        // Centred by subtracting half the window's size from the centre of the screen's available
        // area.
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        show();
        // repaint paints at once and processEvents runs pending events, because the start-up work
        // that follows holds the event loop.
        repaint();
        if (!m_busyCursor) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_busyCursor = true;
        }
        QApplication::processEvents();
    } catch (const std::exception& e) {
        LogError(Str(kLoadContext), e);
    }
}

void frmSplash::Unload()
{
    try {
        // An Unload without a Load, or a second Unload, does nothing.
        if (!m_loaded)
            return;
        m_loaded = false;
        LogIt(Str(kUnloadContext), Str(kClosing));
        if (m_busyCursor) {
            QApplication::restoreOverrideCursor();
            m_busyCursor = false;
        }
        close();
    } catch (const std::exception& e) {
        LogError(Str(kUnloadContext), e);
    }
}

void frmSplash::SetLoadingText(const QString& text)
{
    m_lblLoading->setText(text);
    // Painted at once only while shown, so progress text appears even while start-up keeps the
    // event loop busy.
    if (isVisible())
        m_lblLoading->repaint();
}

QString frmSplash::LoadingText() const
{
    return m_lblLoading->text();
}

void frmSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_activatedOnce)
        return;
    m_activatedOnce = true;
    // After the show has finished, as an activation would come.
    QTimer::singleShot(0, this, [this] {
        try {
            emit Activated();
        } catch (const std::exception& e) {
            LogError(Str(kActivateContext), e);
        }
    });
}
