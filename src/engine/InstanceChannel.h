#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

// The per-user channel by which copies of the program find each other. The first copy that starts owns it
// and answers every caller with its main window's caption; another copy asks it. The caption stays the
// identity: a copy counts as running when its caption has the form "Morvask v* - *.*".
//
// The channel lives in the user's private runtime folder, and either end believes only a peer running
// under the same user id, so another user on the machine can neither answer for a copy of the program nor
// ask one anything: at worst the channel is not used, and the program still starts.
//
// The protocol is one request line, answered with one line: "CAPTION" asks for the caption, "CLOSE" asks the
// owner to close (the updater asks); further requests are added with AddRequest, and requests that carry an
// argument and are answered later with AddCommand.
//
// The same channel, under a name of each auctions file (NameForFile), joins a program that changes a file to
// the program that holds it (the window or a watch), which makes the change and answers with its outcome.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    // caption: the main window's current caption, asked at each call.
    explicit InstanceChannel(std::function<QString()> caption, QObject* parent = nullptr);
    // A channel under a name of its own (NameForFile), answering only the requests added to it.
    InstanceChannel(const QString& name, QObject* parent);
    ~InstanceChannel() override;

    // The channel of the program that holds an auctions file: one per file and user, in the user's private
    // runtime folder.
    static QString NameForFile(const QString& auctionsFile);

    // The channel's name: one per user and settings store, in the user's private runtime folder.
    static QString DefaultName();
    // Tests: another name for the rest of the run; empty goes back to the default.
    static void SetNameOverride(const QString& name);
    static QString Name();

    // How the user id of the process at the other end of a connection is learned (the kernel's peer
    // credentials). Tests put a reader of their own here; nullptr restores the kernel's.
    using PeerUidReader = std::function<std::optional<uid_t>(qintptr socketDescriptor)>;
    static void SetPeerUidReader(PeerUidReader reader);

    // The captions of the running copies that answered (none when no copy of this user owns the channel or
    // it did not answer in time). Never asks this copy itself.
    QStringList RunningCaptions(int timeoutMs = 3000);
    // Sends one request line (without its line end) to the owner; its one-line answer, or nullopt when no
    // copy of this user answered in time. Never asks this copy itself.
    std::optional<QString> Ask(const QByteArray& request, int timeoutMs = 3000);
    // The same with a long wait for the answer (a change the owner makes first); *reached tells whether a
    // copy of this user took the request at all.
    std::optional<QString> Ask(const QByteArray& request, int connectMs, int answerMs, bool* reached);
    // Becomes the owner when no other copy of this user is: a socket left by a copy that ended, or one
    // that another user put in its place, is removed. True when this copy answers callers now.
    bool Listen();
    bool IsListening() const;

    // The owner answers the request line (without its line end) with the handler's text.
    void AddRequest(const QByteArray& request, std::function<QString()> handler);
    // A request line "VERB argument": the handler gets the argument and answers through reply, now or later
    // (the asker waits); a reply to an asker that has gone is dropped.
    using Reply = std::function<void(const QString& answer)>;
    void AddCommand(const QByteArray& verb, std::function<void(const QByteArray& argument, Reply reply)> handler);

    // What the owner does when asked to close (the updater asks): the window's own close, questions
    // included; true when the window closes (now or once a running operation ends).
    void SetCloseAction(std::function<bool()> close);
    // Asks the copy that owns the channel to close and waits for its answer, letting events run: true when
    // it closes, false when it stays (the user kept it), nullopt when no copy of this user answered.
    std::optional<bool> AskToClose(int timeoutMs);

    // What a copy sends and what the owner answers to it.
    static constexpr char kAskCaption[] = "CAPTION\n";
    static constexpr char kAskClose[] = "CLOSE\n";
    static constexpr char kClosed[] = "CLOSED\n";
    static constexpr char kKept[] = "KEPT\n";

private:
    void OnNewConnection();
    void Answer(QLocalSocket* socket);
    // One request and its one-line answer; events run while waiting when runEvents is set.
    std::optional<QString> Exchange(const QByteArray& request, int connectMs, int answerMs, bool runEvents,
                                    bool* reached = nullptr);

    QString ChannelName() const;

    QString m_name; // empty: the program's own channel (Name())
    QLocalServer* m_server = nullptr;
    QList<std::pair<QByteArray, std::function<QString()>>> m_requests;
    QList<std::pair<QByteArray, std::function<void(const QByteArray&, Reply)>>> m_commands;
};

// Whether a window caption marks a running copy of the program: "Morvask v* - *.*", "*" any run of
// characters.
bool IsInstanceCaption(const QString& caption);
