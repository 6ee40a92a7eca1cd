#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class Auction;
class Auctions;
class InstanceChannel;

// The commands that change an auctions file (morvask-cli's snipe, add, bid and cancel) as changes made to a
// list. The command runs them itself when it can lock the file; while another program holds the file (the
// window, or a watch: think of a client and its daemon) it sends the change over the file's channel
// (InstanceChannel::NameForFile) and that program makes it, saves, and answers with the outcome, which the
// command prints as its own.
namespace FileChanges {

// What a change came to: the command's exit code and what it prints on standard output and error.
struct Outcome
{
    int ExitCode = 0;
    QString Out;
    QString Err;
    bool Changed = false; // the list changed and is to be saved
};

// How a bid is placed now: the caller's road (the engine of the holder, or PlaceBid in the command's own
// run). Returns the result code.
using PlaceBidNow = std::function<int(Auction& bid)>;

// Makes the change on the list (the JSON form the commands send: "command" and its values). Never throws.
Outcome Apply(Auctions& list, const QJsonObject& change, const PlaceBidNow& placeBid);

// The changes, as the commands build them.
QJsonObject Snipe(const QString& item, const QString& amount, int quantity, const QString& user,
                  const QString& password, const QString& at, double beforeSecs, const QString& group);
QJsonObject Add(const QStringList& items);
QJsonObject Bid(const QString& item, const QString& amount, int quantity, const QString& user,
                const QString& password);
QJsonObject Cancel(const QString& item);

// The command's end: sends the change to the program that holds the file and waits for its outcome;
// nullopt when no program of this user answers on the file's channel.
std::optional<Outcome> SendToHolder(const QString& auctionsFile, const QJsonObject& change, int timeoutMs);

// The line forms of a change and an outcome.
inline constexpr char kChangeVerb[] = "CHANGE";
QByteArray EncodeChange(const QJsonObject& change);
QString EncodeOutcome(const Outcome& outcome);
std::optional<Outcome> DecodeOutcome(const QString& line);

} // namespace FileChanges

// What the program that holds a file lends to the changes others send it.
class HeldFileHost
{
public:
    virtual ~HeldFileHost() = default;
    // The list of the held file; nullptr when none is held now.
    virtual Auctions* HeldList() = 0;
    // Nothing walks the list now (a refresh, a rebuild, an open dialog): a change may be made.
    virtual bool ListFree() const = 0;
    // A change was made: the snipes re-armed, the grid rebuilt, the file saved.
    virtual void ListChanged() = 0;
    // Places a bid now through the program's own engine, waiting with events running.
    virtual int PlaceBidNow(Auction& bid) = 0;
};

// A host made of plain functions, for a holder that wires its own members in.
class HeldFileFunctions : public HeldFileHost
{
public:
    std::function<Auctions*()> List;
    std::function<bool()> Free;
    std::function<void()> Changed;
    std::function<int(Auction&)> Bid;

    Auctions* HeldList() override { return List(); }
    bool ListFree() const override { return Free(); }
    void ListChanged() override { Changed(); }
    int PlaceBidNow(Auction& bid) override { return Bid(bid); }
};

// The holder's end of the file's channel: changes queue up and are made one at a time, each once the list is
// free; the asker gets the outcome.
class HeldFileChannel : public QObject
{
    Q_OBJECT
public:
    HeldFileChannel(HeldFileHost& host, const QString& auctionsFile, QObject* parent = nullptr);
    ~HeldFileChannel() override;
    // Takes the file's channel; false when it cannot be had.
    bool Listen();
    // Takes no more changes (the program is closing); those waiting are refused.
    void Close();

private:
    struct Pending;
    void TakeNext();

    HeldFileHost& m_host;
    std::unique_ptr<InstanceChannel> m_channel;
    std::deque<std::shared_ptr<Pending>> m_queue;
    bool m_busy = false;
};
