#pragma once

#include "SimTypes.h"
#include "UserListPages.h"

#include <QHash>
#include <optional>

// A served file of the scenario (the update host's files, for example).
struct SimFile
{
    QByteArray content;
    QByteArray contentType = "text/plain";
};

// The maker's update host: the version description file "/Morvask.ini" written from these values with the
// simulator's own address, the new executable "/Morvask", "/ReadMe.txt", "/UpgradeInstructions.txt", the
// help page "/help", the download page "/Download" and the two sounds under "/sounds/".
struct SimUpdate
{
    bool enabled = false;
    QString currentVersion = QStringLiteral("1.0.0");
    QString earliestCompatible = QStringLiteral("1.0.0");
    QByteArray executable;
    QString executableSignature; // base64, written as Application/ExecutableSignature when not empty
    // base64, written as Application/UpdateSignature when not empty: the maker's signature of the release's
    // manifest (version, size, the SHA-256 digest the file names, its own address). The digest is always
    // that of `executable` as given, whatever a fault serves.
    QString updateSignature;
    QString readMe = QStringLiteral("Morvask read-me");
    QString upgradeInstructions = QStringLiteral("Uninstall this version, then install the new one.");
    bool sounds = true; // serve "/sounds/alert.wav" and "/sounds/woohoo.wav"
    // "short": the executable is served cut to half its size; "badsize": ExecutableSize is "abc";
    // "movedini": "/Morvask.ini" names "/moved/Morvask.ini" as its own address, which serves the file;
    // "badsignature": the executable is served with one byte changed (same size).
    QStringList faults;

    bool HasFault(const char* name) const
    {
        return faults.contains(QLatin1String(name), Qt::CaseInsensitive);
    }
};

// What a scenario file holds. Keys (all optional but "listings" items need "item"):
//   "now": "2004-02-09 17:00:00"      eBay time at start (absent: the present US Pacific time)
//   "clockRunning": true               the clock runs on in real time (tests usually keep it still)
//   "users": [{"id", "password", "adult": true, "confirmed": true}]
//   "listings": [{"item", "title", "seller", "kind", "currency", "price", "startPrice", "bids", "highBidder",
//                 "quantity", "reserve", "buyItNow", "ends" | "endsInSecs", "starts", "usdPrice",
//                 "reserveMet", "endedWording", "pageVariant" (text with commas or array), "minimumBid",
//                 "description", "highBidderMax", "winners": [{"id","quantity","bid"}], "history":
//                 [{"user","amount","time"}], "sold", "boughtNow", "blockedBidders": [...], "sellerFeedback",
//                 "bidRequestAnswers": [...], "confirmAnswers": [...], "apiUnavailable": false}]
//   "faults": [{"path", "kind", "count", "delayMs", "location", "status", "reason"}]
//   "timePage": {"form": "tone"|"official", "zone": "auto"|"PDT"|"PST", "offsetSecs", "delaysMs": [...]}
//   "signInAnswers": [...], "adultLoginAnswers": [...]
//   "files": {"/Morvask.ini": "text" | {"content": "text" | "base64": "...", "type": "text/plain"}}
//   "update": {"currentVersion", "earliestCompatible", "executable": "text" | "executableBase64",
//              "executableSignature", "updateSignature", "readMe", "upgradeInstructions", "sounds": true, "faults": [...]}
//   "sellerLists", "bidderLists", "watchLists", "watchHeading": see UserListPages.h
//   "apiClients": [{"id", "secret"}]   the developer keys the token endpoint accepts (default sim-client)
//   "apiDailyLimit": 5000              Browse calls per eBay day before 429 (0: no limit)
//   "apiTokenLifetimeSecs": 7200       how long an application token lives, in the simulator's time
struct SimScenario
{
    std::optional<DateTime> now;
    std::optional<bool> clockRunning;
    QList<SimUser> users;
    QList<SimListing> listings;
    QList<SimFault> faults;
    std::optional<SimTimePage> timePage;
    QStringList signInAnswers;
    QStringList adultLoginAnswers;
    QHash<QString, SimFile> files;
    std::optional<SimUpdate> update;
    SimUserLists lists;
    std::optional<SimApiConfig> api;
};

// Reads a scenario. Listing times given relative ("endsInSecs") are reckoned from "now", or from
// fallbackNow when the scenario has none. Returns false with a message on the first fault found.
bool ParseScenario(const QByteArray& json, const DateTime& fallbackNow, SimScenario& out, QString* error);

// Fault kinds by name: "delay", "stall", "empty", "close", "notfound", "firewall", "servererror",
// "falseended", "redirect", "wrongpassword".
std::optional<SimFaultKind> FaultKindFromName(const QString& name);
QString FaultKindName(SimFaultKind kind);

// Fills the bid history of a listing that has bids but no rows, so the history page agrees with the count.
void FillHistory(SimListing& listing, const DateTime& now);
