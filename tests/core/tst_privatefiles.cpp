#include "core/Auctions.h"
#include "core/Log.h"
#include "core/PageDump.h"
#include "core/PrivateFiles.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The mode bits of a file or folder; -1 when it is missing.
int Mode(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 0777);
}

bool WriteFile(const QString& path, const QByteArray& bytes, int mode)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() &&
           ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

Auction Listing(const QString& number)
{
    Auction a;
    a.SetAuctionSite(1);
    a.SetNumber(number);
    a.SetDescription(u"Brass telescope"_s);
    return a;
}

} // namespace

// Every file the program writes for itself is its user's alone, whatever the umask, and a folder it makes
// is open to its user only.
class TestPrivateFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void modes_data();
    void modes();
    void foldersMadeArePrivate();
    void dumpNamesStayInTheProgramFolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPrivateFiles::initTestCase()
{
    // The usual umask lets others read: what the program writes must not rely on a stricter one.
    ::umask(022);
}

void TestPrivateFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetProgramFolder(m_dir->path());
}

void TestPrivateFiles::modes_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("existedReadable");
    for (const bool existed : {false, true}) {
        const char* suffix = existed ? " over a readable file" : "";
        for (const char* what : {"log", "log after its trim", "settings", "page dump", "dump entry",
                                 "auctions file", "appended record", "backup", "unreadable copy", "export"}) {
            // A file the user chose to replace by an export keeps what the user gave it.
            if (existed && QByteArrayView(what) == "export")
                continue;
            QTest::newRow((QByteArray(what) + suffix).constData()) << QString::fromLatin1(what) << existed;
        }
    }
}

void TestPrivateFiles::modes()
{
    QFETCH(QString, what);
    QFETCH(bool, existedReadable);
    const QString folder = m_dir->path() + u'/';
    const auto existing = [&](const QString& path, const QByteArray& bytes = "old\r\n") {
        if (existedReadable)
            QVERIFY(WriteFile(path, bytes, 0644));
    };
    QString path;
    if (what == u"log") {
        path = folder + u"MorvaskLog.txt"_s;
        existing(path);
        LogIt(u"Test"_s, u"a line"_s);
    } else if (what == u"log after its trim") {
        path = folder + u"MorvaskLog.txt"_s;
        QVERIFY(WriteFile(path, QByteArray(LogFiles::kTrimAbove + 1000, 'x') + "\r\n", 0644));
        LogIt(u"Test"_s, u"a line"_s);
        QVERIFY(QFile(path).size() < LogFiles::kTrimAbove);
    } else if (what == u"settings") {
        path = SettingsStore::FilePath();
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QVERIFY(QDir(config).removeRecursively());
        if (existedReadable) {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            existing(path, "[Identities]\nEbayID=someone\n");
        }
        QVERIFY(SaveSetting(u"Identities"_s, u"EbayPW"_s, u"scrambled"_s));
        QCOMPARE(GetSetting(u"Identities"_s, u"EbayPW"_s), u"scrambled"_s);
        // The folders the first write made are the user's alone.
        if (!existedReadable) {
            QCOMPARE(Mode(config), 0700);
            QCOMPARE(Mode(QFileInfo(path).path()), 0700);
        }
    } else if (what == u"page dump") {
        path = PageDump::PathFor(u"BidProblem"_s, u"1001"_s, u"yyyy-mm-dd_hh.mm.ss"_s);
        existing(path);
        QVERIFY(PageDump::Write(path, u"<html>page</html>"_s));
        QCOMPARE(QFile(path).size(), qint64(19));
    } else if (what == u"dump entry") {
        path = ProgramFile(u"SignInError.htm"_s);
        existing(path);
        QVERIFY(PageDump::Prepend(path, u"<h3>entry</h3>"_s));
    } else if (what == u"auctions file" || what == u"appended record" || what == u"backup" ||
               what == u"unreadable copy") {
        path = folder + u"Auctions.dat"_s;
        existing(path, QByteArray());
        Auctions list;
        list.SetSaveOnDiscard(false);
        QVERIFY(list.Load(path));
        list.AddLoaded(Listing(u"1001"_s));
        if (what == u"appended record") {
            QVERIFY(list.AppendRecord(list.Item(0)));
        } else {
            QVERIFY(list.Save(path));
        }
        if (what == u"backup") {
            const QString backup = path + u".bak"_s;
            existing(backup);
            QVERIFY(list.BackupBeforeRemoval());
            path = backup;
        } else if (what == u"unreadable copy") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write("no record\r\n");
            f.close();
            // A copy must not take the permissions of a file others could read.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
            const QString copy = path + u".unreadable"_s;
            existing(copy);
            Auctions again;
            again.SetSaveOnDiscard(false);
            QVERIFY(again.Load(path));
            QCOMPARE(again.SkippedOnLoad(), 1);
            // An earlier copy is never written over: the new one has a name of its own.
            path = again.UnreadableCopy();
            QCOMPARE(path, existedReadable ? copy + u"-2"_s : copy);
        }
    } else if (what == u"export") {
        path = folder + u"out.prn"_s;
        Auctions list;
        list.SetSaveOnDiscard(false);
        list.AddLoaded(Listing(u"1001"_s));
        QVERIFY(list.ExportToExcel(path));
    }
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QCOMPARE(Mode(path), 0600);
}

void TestPrivateFiles::foldersMadeArePrivate()
{
    // Every folder made on the way is private; one that was there is left alone.
    const QString base = m_dir->filePath(u"shared"_s);
    QVERIFY(QDir().mkdir(base));
    QVERIFY(::chmod(QFile::encodeName(base).constData(), 0755) == 0);
    const QString deep = base + u"/a/b/c"_s;
    QVERIFY(PrivateFiles::MakeFolder(deep));
    QCOMPARE(Mode(base), 0755);
    QCOMPARE(Mode(base + u"/a"_s), 0700);
    QCOMPARE(Mode(base + u"/a/b"_s), 0700);
    QCOMPARE(Mode(deep), 0700);
    QVERIFY(PrivateFiles::MakeFolder(deep));
}

void TestPrivateFiles::dumpNamesStayInTheProgramFolder()
{
    const QString path = PageDump::PathFor(u"RefreshProblem"_s, u"../../etc/x y"_s, u"YYYYMMDDHHMMNN"_s);
    QCOMPARE(QFileInfo(path).path() + u'/', QDir::fromNativeSeparators(ProgramFolder()));
    QVERIFY(QFileInfo(path).fileName().startsWith(u"RefreshProblem______etc_x_y_"_s));
    QVERIFY(path.endsWith(u".htm"_s));
}

int main(int argc, char** argv)
{
    // The settings store's place is fixed at its first use: the test's own folder from the start.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"config"_s)));
    QCoreApplication app(argc, argv);
    TestPrivateFiles test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_privatefiles.moc"
