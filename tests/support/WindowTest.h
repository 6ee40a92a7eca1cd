#pragma once

// What every test of the main window starts from and leaves behind (header only, for test programs that
// link the user-interface layer and the simulator).

#include "core/Settings.h"
#include "support/SimWiring.h"
#include "engine/InstanceChannel.h"
#include "ui/DialogSeam.h"
#include "ui/SoundPlayer.h"
#include "ui/TrayIcon.h"
#include "ui/frmAuctions.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

// Settings and the program folder inside dir, a single-instance channel of the test's own, the simulator
// started and wired in (see WireToSim), and timers the test drives itself. Returns the transport, or nullptr
// when the simulator did not start.
inline HttpTransport* PrepareWindowTest(const QTemporaryDir& dir, EbaySim& sim, Clock& clock, UiHooks& ui,
                                        QObject* owner)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    QDir().mkpath(dir.filePath(QStringLiteral("home")));
    SetProgramFolder(dir.filePath(QStringLiteral("home")));
    InstanceChannel::SetNameOverride(dir.filePath(QStringLiteral("channel")));
    if (!sim.Start())
        return nullptr;
    HttpTransport* transport = WireToSim(sim, clock, ui, owner);
    frmAuctions::SetTimersManual(true);
    return transport;
}

// What each test of the window starts from: no stored settings (the update check, which has tests of its
// own, off), an empty program folder, the United States' formats, no dialog answered ahead.
inline void ResetWindowTestState(const QTemporaryDir& dir)
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvask"), QStringLiteral("Hollin"));
    store.clear();
    store.setValue(QStringLiteral("Updates/CheckUpdatesOnStartup"), QStringLiteral("False"));
    store.sync();
    const QDir home(dir.filePath(QStringLiteral("home")));
    for (const QString& f : home.entryList(QDir::Files))
        QFile::remove(home.filePath(f));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ResetSettings();
    DialogSeam::Clear();
}

// Undoes PrepareWindowTest and the sounds and tray a test may have put in place; the window must be gone.
inline void FinishWindowTest()
{
    UnwireFromSim();
    SetSounds(nullptr);
    TrayIcon::SetAvailableOverride(std::nullopt);
}
