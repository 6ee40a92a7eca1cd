// Where the program keeps its files and finds the files shipped with it. The installed program itself is
// tried by tests/install.

#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class tst_programfolder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void folderRule_data();
    void folderRule();
    void shippedFileLookup_data();
    void shippedFileLookup();
    void missingHomeIsMadeOrSaid();

private:
    QString Path(const QString& relative) const { return QDir::cleanPath(m_dir.filePath(relative)); }
    void MakeFile(const QString& relative) const;

    QTemporaryDir m_dir;
};

void tst_programfolder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char* folder :
         {"portable", "usr/bin", "usr/share/morvask", "locked", "data/morvask/help", "home"})
        QVERIFY(QDir().mkpath(Path(QString::fromLatin1(folder))));
}

void tst_programfolder::cleanup()
{
    SetProgramFolder(QString());
    QFile::setPermissions(Path(u"locked"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void tst_programfolder::MakeFile(const QString& relative) const
{
    QFile f(Path(relative));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
}

void tst_programfolder::folderRule_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("executableFolder");
    QTest::addColumn<QString>("expected"); // "user" for the per-user data folder
    QTest::newRow("portable copy") << QString() << u"portable"_s << u"portable"_s;
    QTest::newRow("installed, even where it may write") << QString() << u"usr/bin"_s << u"user"_s;
    QTest::newRow("read-only folder") << QString() << u"locked"_s << u"user"_s;
    QTest::newRow("MORVASK_HOME over a portable copy") << u"home"_s << u"portable"_s << u"home"_s;
    QTest::newRow("MORVASK_HOME over an installed one") << u"home"_s << u"usr/bin"_s << u"home"_s;
}

void tst_programfolder::folderRule()
{
    QFETCH(QString, home);
    QFETCH(QString, executableFolder);
    QFETCH(QString, expected);
    if (executableFolder == u"locked") {
        QVERIFY(QFile::setPermissions(Path(u"locked"_s), QFile::ReadOwner | QFile::ExeOwner));
        if (QFileInfo(Path(u"locked"_s)).isWritable())
            QSKIP("this user may write in any folder");
    }
    const QString userData = Path(u"data/Morvask"_s);
    const QString chosen =
        ProgramFolders::Choose(home.isEmpty() ? QString() : Path(home), Path(executableFolder), userData);
    const QString want = expected == u"user" ? userData : Path(expected);
    QCOMPARE(chosen, QDir::toNativeSeparators(want) + QDir::separator());
    QVERIFY(!QFileInfo::exists(userData)); // choosing creates nothing
}

void tst_programfolder::shippedFileLookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the program folder's own copy first") << u"alert.wav"_s << u"portable/alert.wav"_s;
    QTest::newRow("then the system's data folders")
        << u"help/index.html"_s << u"data/morvask/help/index.html"_s;
    QTest::newRow("nowhere: where a download would go") << u"woohoo.wav"_s << u"portable/woohoo.wav"_s;
}

void tst_programfolder::shippedFileLookup()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    MakeFile(u"portable/alert.wav"_s);
    MakeFile(u"data/morvask/alert.wav"_s);
    MakeFile(u"data/morvask/help/index.html"_s);
    qputenv("XDG_DATA_DIRS", Path(u"data"_s).toLocal8Bit());
    SetProgramFolder(Path(u"portable"_s));
    QCOMPARE(QDir::cleanPath(ShippedFile(name)), Path(expected));
}

void tst_programfolder::missingHomeIsMadeOrSaid()
{
    // A MORVASK_HOME that does not exist yet is made, for its owner only, so the log has somewhere to go.
    const QString home = Path(u"new/home"_s);
    qputenv("MORVASK_HOME", QFile::encodeName(home));
    const auto restore = qScopeGuard([] { qunsetenv("MORVASK_HOME"); });
    QCOMPARE(QDir::cleanPath(ProgramFolder()), home);
    QVERIFY(QFileInfo(home).isDir());
    QCOMPARE(QFileInfo(home).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther |
                                               QFile::ExeGroup | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    // One that cannot be made (below a file) is said, not left silent.
    MakeFile(u"plain-file"_s);
    const QString impossible = Path(u"plain-file/home"_s);
    qputenv("MORVASK_HOME", QFile::encodeName(impossible));
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(u"morvask: the program folder "_s + impossible +
                                    u" (MORVASK_HOME) does not exist and cannot be made; no log or page dump "
                                    u"is written"_s));
    ProgramFolder();
    QVERIFY(!QFileInfo::exists(impossible));
}

QTEST_GUILESS_MAIN(tst_programfolder)
#include "tst_programfolder.moc"
