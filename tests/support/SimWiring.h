#pragma once

// The program wired to the project's eBay simulator, for the test programs that link the web layer and the
// simulator (header only: the support library itself needs only core).

#include "EbaySim.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/UiHooks.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/Sites.h"

#include <QDir>
#include <QFile>
#include <QLocale>

// Every eBay host to the simulator, the test's clock and UI hooks, eBay time equal to local time, and a
// transport with short time-outs (owned by owner), which is returned.
inline HttpTransport* WireToSim(const EbaySim& sim, Clock& clock, UiHooks& ui, QObject* owner)
{
    SetHostsOverride(sim.BaseUrl());
    SetCurrentClock(&clock);
    SetUi(&ui);
    auto* transport = new HttpTransport(owner);
    transport->SetTimeouts({3000, 3000, 10});
    SetTransport(transport);
    SetTimeDifferentialSource([] { return 0.0f; });
    return transport;
}

// Undoes WireToSim and leaves no adult sign-in installed.
inline void UnwireFromSim()
{
    SetTransport(nullptr);
    SetHostsOverride(QString());
    SetCurrentClock(nullptr);
    SetUi(nullptr);
    SetAdultSignIn(nullptr);
    SetTimeDifferentialSource({});
}

// The program folder set to folder and emptied of files, and the C locale: each test starts from nothing.
inline void ResetProgramFolder(const QString& folder)
{
    SetProgramFolder(folder);
    const QDir dir(folder);
    for (const QString& f : dir.entryList(QDir::Files))
        QFile::remove(dir.filePath(f));
    QLocale::setDefault(QLocale::c());
}
