/*
 * Qt window that serves as the UpdaterHost for the UpdaterRun it owns, which is built with this
 * window as its host. The work runs synchronously inside one zero-delay timer callback, so the
 * status label repaints itself, waits spin a nested event loop, and questions use modal message
 * boxes. Whether Morvask is running, and asking it to close, both go through an InstanceChannel.
 * Programs start detached. The first show starts the work, and the close that follows it logs the
 * closing banner once.
 */
#include "frmUpdater.h"

#include "engine/InstanceChannel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

// The header declares m_channel before m_run, so the channel exists by the time m_run is built
// with this window as its host.
frmUpdater::frmUpdater(UpdaterRun::Folders folders, QByteArray trustedKey, QString defaultIniUrl,
                       QString version, QWidget* parent)
    : QWidget(parent), m_channel(std::make_unique<InstanceChannel>([] { return QString(); })),
      m_run(*this, std::move(folders), std::move(trustedKey), std::move(defaultIniUrl), std::move(version))
{
    setObjectName(u"frmUpdater"_s);
    setWindowTitle(u"Morvask Updater"_s);
    m_lblStatus = new QLabel(QString::fromUtf16(UpdaterText::kGettingNew), this);
    m_lblStatus->setObjectName(u"lblStatus"_s);
    m_lblStatus->setAccessibleName(u"Status"_s);
    m_lblStatus->setAlignment(Qt::AlignCenter);
    // The label is sized for the completion message plus 24 pixels, so that longer status texts
    // fit.
    m_lblStatus->setMinimumWidth(
        m_lblStatus->fontMetrics().horizontalAdvance(u"Update complete! Starting new version..."_s) + 24);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(m_lblStatus);
}

frmUpdater::~frmUpdater() = default;

void frmUpdater::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // showEvent runs on every show, so this flag lets only the first one start the work.
    if (m_activated)
        return;
    m_activated = true;
    // After the window has painted; the window closes when the work is done.
    QTimer::singleShot(0, this, [this] {
        m_run.FirstActivation();
        close();
    });
}

void frmUpdater::closeEvent(QCloseEvent* event)
{
    // A second closeEvent would log the closing banner again, so this flag keeps Unload to one
    // call.
    if (!m_unloaded) {
        m_unloaded = true;
        m_run.Unload();
    }
    event->accept();
}

void frmUpdater::SetStatus(const QString& text)
{
    m_lblStatus->setText(text);
    // repaint paints immediately, because the work holds the event loop and an ordinary update
    // would not be painted until it ends.
    m_lblStatus->repaint();
}

void frmUpdater::SetBusyCursor(bool busy)
{
    // Override cursors stack, so every busy call needs a matching non-busy call to restore the
    // cursor.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmUpdater::Beep()
{
    QApplication::beep();
}

void frmUpdater::Message(const QString& title, const QString& text, Icon icon)
{
    const QMessageBox::Icon boxIcon = icon == Icon::Critical   ? QMessageBox::Critical
                                      : icon == Icon::Question ? QMessageBox::Question
                                                               : QMessageBox::Information;
    QMessageBox box(boxIcon, title, text, QMessageBox::Ok, this);
    box.exec();
}

bool frmUpdater::AskYesNo(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, this);
    return box.exec() == QMessageBox::Yes;
}

void frmUpdater::Pause(int ms)
{
    // The timer's context is the local loop, so it cannot fire after the loop is gone. While the
    // loop runs, paint and input events are still processed.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QStringList frmUpdater::RunningCaptions()
{
    return m_channel->RunningCaptions();
}

UpdaterHost::CloseAnswer frmUpdater::AskToClose()
{
    // The copy may ask about its pending snipes first; the user has ten minutes to answer.
    const std::optional<bool> answer = m_channel->AskToClose(10 * 60 * 1000);
    // No answer within ten minutes gives NoAnswer. Otherwise true means the copy closed and false
    // means it stayed open.
    if (!answer)
        return CloseAnswer::NoAnswer;
    return *answer ? CloseAnswer::Closed : CloseAnswer::Kept;
}

bool frmUpdater::StartProgram(const QString& path)
{
    // The program starts in its own folder and is detached, so the updater can exit while it keeps
    // running. This returns false when it could not be started.
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}
