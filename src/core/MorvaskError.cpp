#include "MorvaskError.h"

#include "Log.h"

QString ErrorEntryText(long number, const QString& description)
{
    return QStringLiteral("ERROR: ") + QString::number(number) + u' ' + description;
}

void LogError(const QString& context, const MorvaskError& error, const QString& checkpoint,
              const QString& checkpointLead)
{
    LogIt(context, ErrorEntryText(error.Number(), error.Description()));
    if (!checkpoint.isEmpty())
        LogIt(context, checkpointLead + checkpoint);
}

void LogError(const QString& context, const std::exception& error, const QString& checkpoint,
              const QString& checkpointLead)
{
    if (const auto* e = dynamic_cast<const MorvaskError*>(&error)) {
        LogError(context, *e, checkpoint, checkpointLead);
        return;
    }
    LogIt(context, ErrorEntryText(0, QString::fromLocal8Bit(error.what())));
    if (!checkpoint.isEmpty())
        LogIt(context, checkpointLead + checkpoint);
}
