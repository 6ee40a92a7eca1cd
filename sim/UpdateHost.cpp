/*
 * Serves the update host's files from a SimUpdate: a version description, the executable, two text
 * files, two small HTML pages and optional sound files. Named faults in the SimUpdate change what
 * is served. They can move the description, write a non-numeric size, cut the executable short or
 * change one byte of it.
 */
#include "UpdateHost.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace {

constexpr char kMovedIni[] = "/moved/Morvask.ini";

SimResponse FileAnswer(const QByteArray& body, const QByteArray& type)
{
    SimResponse r;
    r.AddHeader("Content-Type", type);
    r.body = body;
    return r;
}

// One key=value line ending in CR LF, the line ending the whole description uses.
QByteArray Line(const QString& key, const QString& value)
{
    return key.toLatin1() + '=' + value.toLatin1() + "\r\n";
}

} // namespace

QByteArray SilentWave()
{
    // 8 kHz, 8-bit mono, 80 samples of silence.
    constexpr quint32 kSamples = 80;
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the fmt chunk
    // and 8 for the data header, 36 in all, plus the samples.
    u32(36 + kSamples);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);    // PCM
    u16(1);    // mono
    u32(8000); // sample rate
    u32(8000); // bytes per second
    u16(1);    // block align
    u16(8);    // bits per sample
    wav.append("data");
    u32(kSamples);
    // 8-bit PCM samples are unsigned with 0x80 as the zero level, so this is silence; 80 samples
    // at 8000 per second last 10 ms.
    wav.append(QByteArray(kSamples, char(0x80)));
    return wav;
}

QByteArray UpdateIniFile(const SimUpdate& u, const QString& base)
{
    const bool moved = u.HasFault("movedini");
    QByteArray ini = "[Application]\r\n";
    ini += Line(QStringLiteral("CurrentVersion"), u.currentVersion);
    ini += Line(QStringLiteral("EarliestCompatible"), u.earliestCompatible);
    // The "badsize" fault writes a non-numeric size. Otherwise the size is the full executable's
    // byte count, even when "short" cuts the download.
    ini += Line(QStringLiteral("ExecutableSize"),
                u.HasFault("badsize") ? QStringLiteral("abc") : QString::number(u.executable.size()));
    // The hash covers the unaltered executable, so bodies served under "short" or "badsignature"
    // no longer match it.
    if (!u.executable.isEmpty())
        ini += Line(QStringLiteral("ExecutableSHA256"),
                    QString::fromLatin1(QCryptographicHash::hash(u.executable, QCryptographicHash::Sha256).toHex()));
    if (!u.executableSignature.isEmpty())
        ini += Line(QStringLiteral("ExecutableSignature"), u.executableSignature);
    if (!u.updateSignature.isEmpty())
        ini += Line(QStringLiteral("UpdateSignature"), u.updateSignature);
    ini += "\r\n[URLs]\r\n";
    ini += Line(QStringLiteral("IniFile"),
                base + (moved ? QLatin1String(kMovedIni) : QLatin1String("/Morvask.ini")));
    ini += Line(QStringLiteral("HelpURL"), base + QStringLiteral("/help"));
    ini += Line(QStringLiteral("UpgradeInstructions"), base + QStringLiteral("/UpgradeInstructions.txt"));
    ini += Line(QStringLiteral("Wave"), base + QStringLiteral("/sounds/"));
    ini += Line(QStringLiteral("Executable"), base + QStringLiteral("/Morvask"));
    ini += Line(QStringLiteral("ReadMe"), base + QStringLiteral("/ReadMe.txt"));
    return ini;
}

std::optional<SimResponse> UpdateHostAnswer(const SimUpdate& u, const QString& base, const QString& path)
{
    if (!u.enabled)
        return std::nullopt;
    // The usual description path is answered even under "movedini"; the moved path is answered
    // only under that fault.
    if (path == QLatin1String("/Morvask.ini") || (u.HasFault("movedini") && path == QLatin1String(kMovedIni)))
        return FileAnswer(UpdateIniFile(u, base), "text/plain");
    if (path == QLatin1String("/Morvask")) {
        QByteArray body = u.executable;
        // With both faults, the flipped byte is the middle of the already halved body; an empty
        // body skips the flip.
        if (u.HasFault("short"))
            body.truncate(body.size() / 2);
        if (u.HasFault("badsignature") && !body.isEmpty())
            body[body.size() / 2] = char(body.at(body.size() / 2) ^ 0x01);
        return FileAnswer(body, "application/octet-stream");
    }
    if (path == QLatin1String("/ReadMe.txt"))
        return FileAnswer(u.readMe.toLatin1(), "text/plain");
    if (path == QLatin1String("/UpgradeInstructions.txt"))
        return FileAnswer(u.upgradeInstructions.toLatin1(), "text/plain");
    if (path == QLatin1String("/help"))
        return FileAnswer("<html><head><title>Morvask Help</title></head><body>Morvask help</body></html>",
                          "text/html; charset=ISO-8859-1");
    if (path == QLatin1String("/Download"))
        return FileAnswer(
            "<html><head><title>Download Morvask</title></head><body>Download Morvask</body></html>",
            "text/html; charset=ISO-8859-1");
    // Sound files exist only when sounds is set; any other path yields nullopt.
    if (u.sounds &&
        (path == QLatin1String("/sounds/alert.wav") || path == QLatin1String("/sounds/woohoo.wav")))
        return FileAnswer(SilentWave(), "audio/wav");
    return std::nullopt;
}
