/*
 * Lays out and fills the non-modal "Auction Alert!" window. All geometry is worked out in twips
 * and converted with Twips::ToPixels. The constructor places the picture, the label and the button
 * at the design size. ShowAlerts trims the list, joins it into the label, grows the window around
 * the label and centres it again. OK emits AlertsAcknowledged and then closes. Both methods log
 * exceptions under their context names instead of passing them on.
 */
#include "frmAlert.h"

#include "Twips.h"
#include "core/MorvaskError.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

using namespace Qt::Literals::StringLiterals;

namespace {

inline constexpr char16_t kShowContext[] = u"frmAlert.ShowAlerts";
inline constexpr char16_t kOkContext[] = u"frmAlert.cmdOK_Click";

// The window's layout in twips, as designed.
constexpr int kDesignWidth = 3480;
// The design height includes the caption and frame (kFrameHeight), which Qt keeps outside the
// client area; so the fixed client height is 1395 − 405 = 990 twips.
constexpr int kDesignHeight = 1395;
constexpr int kPictureLeft = 240, kPictureTop = 240, kPictureSize = 480;
constexpr int kLabelLeft = 960, kLabelTop = 360;
constexpr int kWidenAbove = 2325;
constexpr int kMargin = 285;
constexpr int kButtonWidth = 1095, kButtonHeight = 375;
// Below the button: its height, the margin and the caption and frame the design height counted in.
constexpr int kBelowButton = 930;
// The caption and frame, which Qt keeps outside the client area.
constexpr int kFrameHeight = 405, kFrameWidth = 90;

} // namespace

frmAlert::frmAlert(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_picture(new QLabel(this)), m_lblAlert(new QLabel(this)), m_cmdOK(new QPushButton(u"OK"_s, this))
{
    setObjectName(u"frmAlert"_s);
    setWindowTitle(u"Auction Alert!"_s);
    setModal(false);
    m_picture->setObjectName(u"picAlert"_s);
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    setWindowIcon(icon);
    const int side = Twips::ToPixels(kPictureSize);
    m_picture->setPixmap(icon.pixmap(side, side));
    m_picture->setGeometry(Twips::ToPixels(kPictureLeft), Twips::ToPixels(kPictureTop), side, side);
    m_lblAlert->setObjectName(u"lblAlert"_s);
    // Plain text, so markup-like characters in an alert are shown as typed.
    m_lblAlert->setTextFormat(Qt::PlainText);
    m_lblAlert->move(Twips::ToPixels(kLabelLeft), Twips::ToPixels(kLabelTop));
    m_cmdOK->setObjectName(u"cmdOK"_s);
    m_cmdOK->setDefault(true);
    m_cmdOK->setAutoDefault(true);
    m_cmdOK->resize(Twips::ToPixels(kButtonWidth), Twips::ToPixels(kButtonHeight));
    // Centres the button in the 3390-twip client width: 3390 / 2 − 1095 / 2 = 1695 − 547 = 1148
    // twips from the left, and 1395 − 930 = 465 twips from the top.
    m_cmdOK->move(Twips::ToPixels((kDesignWidth - kFrameWidth) / 2 - kButtonWidth / 2),
                  Twips::ToPixels(kDesignHeight - kBelowButton));
    setFixedSize(Twips::ToPixels(kDesignWidth - kFrameWidth), Twips::ToPixels(kDesignHeight - kFrameHeight));
    connect(m_cmdOK, &QPushButton::clicked, this, &frmAlert::cmdOK_Click);
}

void frmAlert::ShowAlerts(QStringList& alerts)
{
    try {
        // Only one line is removed per call: a list of 31 lines drops to 30. The list is changed
        // in place, so the caller's copy shrinks too.
        if (alerts.size() > kMaxLines)
            alerts.removeFirst();
        m_lblAlert->setText(alerts.join(u'\n'));
        m_lblAlert->adjustSize();

        int width = kDesignWidth - kFrameWidth;
        // The label is measured after adjustSize and converted back to twips, so all the sums
        // below stay in one unit.
        const int labelWidth = Twips::FromPixels(m_lblAlert->width());
        const int labelHeight = Twips::FromPixels(m_lblAlert->height());
        // Labels up to 2325 twips wide keep the design width. For a label 3000 × 600 twips, the
        // width is 960 + 3000 + 285 = 4245 and okTop is 360 + 600 + 285 = 1245.
        if (labelWidth > kWidenAbove)
            width = kLabelLeft + labelWidth + kMargin;
        const int okTop = kLabelTop + labelHeight + kMargin;
        // Continuing the example, the height is 1245 + 930 − 405 = 1770 twips, and the button's
        // left edge is 4245 / 2 − 547 = 1575 twips (integer division).
        const int height = okTop + kBelowButton - kFrameHeight;
        m_cmdOK->move(Twips::ToPixels(width / 2 - kButtonWidth / 2), Twips::ToPixels(okTop));
        setFixedSize(Twips::ToPixels(width), Twips::ToPixels(height));

        if (const QScreen* screen = QApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // frameGeometry includes the title bar, so the whole window, not just its client area,
            // is centred.
            move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
        }
    } catch (const std::exception& e) {
        LogError(QString::fromUtf16(kShowContext), e);
    }
}

void frmAlert::cmdOK_Click()
{
    try {
        // Emitted before close, so the owner empties its list while the window still exists.
        emit AlertsAcknowledged();
        close();
    } catch (const std::exception& e) {
        LogError(QString::fromUtf16(kOkContext), e);
    }
}
