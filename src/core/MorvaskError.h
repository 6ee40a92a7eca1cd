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

// Writes the one error entry: "ERROR: {number} {description}" under the procedure's qualified name,
// followed by the checkpoint line when a checkpoint text is given.
void LogError(const QString& context, const MorvaskError& error, const QString& checkpoint = QString(),
              const QString& checkpointLead = QStringLiteral("  Checkpoint = "));
// The same for an unexpected C++ exception (number 0 when it carries none).
void LogError(const QString& context, const std::exception& error, const QString& checkpoint = QString(),
              const QString& checkpointLead = QStringLiteral("  Checkpoint = "));
// The message text of an error entry.
QString ErrorEntryText(long number, const QString& description);
