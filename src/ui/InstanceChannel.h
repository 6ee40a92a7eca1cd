#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLocalServer;

// The per-user channel by which copies of the program find each other. The first copy that starts owns it
// and answers every caller with its main window's caption; another copy asks it. The caption stays the
// identity: a copy counts as running when its caption has the form "Morvask v* - *.*".
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    // caption: the main window's current caption, asked at each call.
    explicit InstanceChannel(std::function<QString()> caption, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The channel's name: one per user and settings store, in the user's runtime folder.
    static QString DefaultName();
    // Tests: another name for the rest of the run; empty goes back to the default.
    static void SetNameOverride(const QString& name);
    static QString Name();

    // The captions of the running copies that answered (none when no copy owns the channel or it did not
    // answer in time). Never asks this copy itself.
    QStringList RunningCaptions(int timeoutMs = 3000);
    // Becomes the owner when no other copy is; true when this copy answers callers now.
    bool Listen();
    bool IsListening() const;

    // What the owner does when asked to close (the updater asks): the window's own close, questions
    // included; true when the window closes (now or once a running operation ends).
    void SetCloseAction(std::function<bool()> close) { m_close = std::move(close); }
    // Asks the copy that owns the channel to close and waits for its answer, letting events run: true when
    // it closes, false when it stays (the user kept it), nullopt when no copy answered.
    std::optional<bool> AskToClose(int timeoutMs);

    // What a copy sends and what the owner answers to it.
    static constexpr char kAskCaption[] = "CAPTION\n";
    static constexpr char kAskClose[] = "CLOSE\n";
    static constexpr char kClosed[] = "CLOSED\n";
    static constexpr char kKept[] = "KEPT\n";

private:
    void OnNewConnection();

    std::function<QString()> m_caption;
    std::function<bool()> m_close;
    QLocalServer* m_server = nullptr;
};

// Whether a window caption marks a running copy of the program: "Morvask v* - *.*", "*" any run of
// characters.
bool IsInstanceCaption(const QString& caption);
