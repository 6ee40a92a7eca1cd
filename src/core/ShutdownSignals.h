#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (a desktop logout, Ctrl+C in a terminal) into a Qt signal delivered by the event
// loop, so that the program ends through its ordinary close instead of dying on the spot. One object at a
// time; the handlers that were installed before it come back when it goes.
class ShutdownSignals : public QObject
{
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

    // False when the handlers could not be installed (the program then dies on the signal as before).
    bool IsActive() const { return m_notifier != nullptr; }

signals:
    void Requested(int signalNumber);

private:
    static void OnSignal(int signalNumber);
    void Drain();

    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_oldTerm
    {
    };
    struct sigaction m_oldInt
    {
    };
};
