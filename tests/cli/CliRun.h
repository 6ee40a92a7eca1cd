#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of morvask-cli as a user would start it, with nothing typed at it.
struct CliRun
{
    int exitCode = -1; // -1: it crashed or did not end in time
    QString out;
    QString err;
};

inline CliRun RunCli(const QStringList& args, const QProcessEnvironment& env, int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MORVASK_CLI), args);
    p.closeWriteChannel();
    CliRun r;
    if (!p.waitForFinished(timeoutMs))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
