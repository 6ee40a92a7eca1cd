/*
 * Maps the program's error numbers to their fixed descriptions and writes error entries to the log
 * through LogIt: one entry line, plus a checkpoint line when one is given.
 */
#include "MorvaskError.h"

#include "Log.h"

QString ErrorDescription(long number)
{
    switch (number) {
    case ErrorNumber::kInvalidCall:
        return QStringLiteral("Invalid procedure call or argument");
    case ErrorNumber::kOverflow:
        return QStringLiteral("Overflow");
    case ErrorNumber::kSubscript:
        return QStringLiteral("Subscript out of range");
    case ErrorNumber::kTypeMismatch:
        return QStringLiteral("Type mismatch");
    case ErrorNumber::kFileAccess:
        return QStringLiteral("Path/File access error");
    case ErrorNumber::kObjectNotSet:
        return QStringLiteral("Object variable or With block variable not set");
    case ErrorNumber::kDuplicateKey:
        return QStringLiteral("This key is already associated with an element of this collection");
    case ErrorNumber::kInvalidCategory:
        return QStringLiteral("Invalid Category Code. Must be S or M");
    case ErrorNumber::kKeyNotFound:
        return QStringLiteral("Key not found in MyDictionary object.");
    // Numbers such as kPrinterError and kContinueLoad have no text here and give an empty
    // description.
    default:
        return QString();
    }
}

MorvaskError StandardError(long number, const QString& source)
{
    return MorvaskError(number, source, ErrorDescription(number));
}

QString ErrorEntryText(long number, const QString& description)
{
    return QStringLiteral("ERROR: ") + QString::number(number) + u' ' + description;
}

void LogError(const QString& context, const MorvaskError& error, const QString& checkpoint,
              const QString& checkpointLead)
{
    LogIt(context, ErrorEntryText(error.Number(), error.Description()));
    // The checkpoint line is written only for a non-empty checkpoint, right after the entry line.
    if (!checkpoint.isEmpty())
        LogIt(context, checkpointLead + checkpoint);
}

void LogError(const QString& context, const std::exception& error, const QString& checkpoint,
              const QString& checkpointLead)
{
    // A MorvaskError caught as std::exception keeps its own number and description through this
    // cast.
    if (const auto* e = dynamic_cast<const MorvaskError*>(&error)) {
        LogError(context, *e, checkpoint, checkpointLead);
        return;
    }
    // Any other exception is logged with number 0 and its what() text decoded as local 8-bit.
    LogIt(context, ErrorEntryText(0, QString::fromLocal8Bit(error.what())));
    if (!checkpoint.isEmpty())
        LogIt(context, checkpointLead + checkpoint);
}
