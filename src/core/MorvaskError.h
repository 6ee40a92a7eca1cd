#pragma once

#include <QString>
#include <exception>

// A raised error: number, source and description, as every procedure logs them.
class MorvaskError : public std::exception
{
public:
    MorvaskError(long number, QString source, QString description)
        : m_number(number), m_source(std::move(source)), m_description(std::move(description)),
          m_what(m_description.toUtf8())
    {
    }
    long Number() const { return m_number; }
    const QString& Source() const { return m_source; }
    const QString& Description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    long m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};

// The error numbers the program raises, in one table; ErrorDescription gives the text each carries.
namespace ErrorNumber {
inline constexpr long kInvalidCall = 5;
inline constexpr long kOverflow = 6;
inline constexpr long kSubscript = 9;
inline constexpr long kTypeMismatch = 13;
inline constexpr long kFileAccess = 75;
inline constexpr long kObjectNotSet = 91;
inline constexpr long kDuplicateKey = 457;
inline constexpr long kPrinterError = 482;
inline constexpr long kInvalidCategory = 4096;
// A start-up step that failed with this number lets the load go on with the next step.
inline constexpr long kContinueLoad = 50003;
inline constexpr long kKeyNotFound = -2147221404;
} // namespace ErrorNumber

// The description an error of the table carries ("Type mismatch"); empty for any other number.
QString ErrorDescription(long number);
// An error of the table with its own description.
MorvaskError StandardError(long number, const QString& source);

// Writes the one error entry: "ERROR: {number} {description}" under the procedure's qualified name,
// followed by the checkpoint line when a checkpoint text is given.
void LogError(const QString& context, const MorvaskError& error, const QString& checkpoint = QString(),
              const QString& checkpointLead = QStringLiteral("  Checkpoint = "));
// The same for an unexpected C++ exception (number 0 when it carries none).
void LogError(const QString& context, const std::exception& error, const QString& checkpoint = QString(),
              const QString& checkpointLead = QStringLiteral("  Checkpoint = "));
// The message text of an error entry.
QString ErrorEntryText(long number, const QString& description);

// Runs one handler of the program; an error it raises is logged under context (the procedure's qualified
// name, "frmAuctions.mnuFileNew_Click") and goes no further. True when the handler ran through.
template <typename Handler> bool RunLogged(const QString& context, Handler&& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        LogError(context, e);
    }
    return false;
}
