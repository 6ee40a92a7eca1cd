// The desktop's default browser, found as the freedesktop associations and desktop entries name it.

#include "ui/DesktopBrowser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestDesktopBrowser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void expandExec_data();
    void expandExec();
    void defaultBrowser();

private:
    void Write(const QString& path, const QByteArray& text);
    QTemporaryDir m_dir;
};

void TestDesktopBrowser::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Points every XDG configuration and data location into the temporary folder. Only the files
    // this test writes are then searched, and $BROWSER starts unset.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(u"config"_s)));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir.filePath(u"etc"_s)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(u"data"_s)));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir.filePath(u"share"_s)));
    qunsetenv("BROWSER");
}

void TestDesktopBrowser::Write(const QString& path, const QByteArray& text)
{
    // Creates any missing parent folders, then writes the file from scratch.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

void TestDesktopBrowser::expandExec_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("command");
    const QString url = u"http://www.ebay.com/itm/3011111111"_s;
    // The URL takes the place of %u. In the next row a quoted program path keeps its space as one
    // argument, and %U works as %u does.
    QTest::newRow("%u") << u"firefox-esr %u"_s << QStringList{u"firefox-esr"_s, url};
    QTest::newRow("quoted program, %U") << u"\"/opt/My Browser/br\" --new-window %U"_s
                                        << QStringList{u"/opt/My Browser/br"_s, u"--new-window"_s, url};
    // With no field code in the line, the URL is appended as the last argument.
    QTest::newRow("no field code") << u"chromium --incognito"_s
                                   << QStringList{u"chromium"_s, u"--incognito"_s, url};
    // %i, %c, %k and %f expand to nothing. The URL is still appended because the line has no %u or
    // %U.
    QTest::newRow("other codes dropped") << u"app %i %c %k %f"_s << QStringList{u"app"_s, url};
    // Inside quotes, a backslash-quote yields a plain quote. Outside them, %% yields a single %.
    QTest::newRow("escaped quote and percent")
        << u"sh \"a\\\"b\" 100%% %u"_s << QStringList{u"sh"_s, u"a\"b"_s, u"100%"_s, url};
    // An empty Exec line yields an empty command, without even the URL.
    QTest::newRow("empty") << QString() << QStringList();
}

void TestDesktopBrowser::expandExec()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, command);
    QCOMPARE(DesktopEntry::ExpandExec(exec, u"http://www.ebay.com/itm/3011111111"_s), command);
}

void TestDesktopBrowser::defaultBrowser()
{
    DesktopBrowser browser;
    const QString url = u"https://www.ebay.com/itm/3011111111"_s;
    // Nothing is installed and no $BROWSER is set, so no command is found.
    QCOMPARE(browser.DefaultBrowserCommand(url), QStringList());

    // $BROWSER when the desktop names none.
    qputenv("BROWSER", "lynx:w3m");
    // Only the first entry of the colon-separated list is used, with the URL appended.
    QCOMPARE(browser.DefaultBrowserCommand(url), (QStringList{u"lynx"_s, url}));

    // The user's associations win; an entry that is not installed is passed over.
    Write(m_dir.filePath(u"share/applications/webby.desktop"_s),
          "[Desktop Entry]\nName=Webby\nExec=/usr/bin/webby --new-window %u\n[Desktop Action x]\nExec=no\n");
    // The default list names gone.desktop first. That entry is not installed, so webby.desktop is
    // chosen, and the Added Associations entry does not compete with it. No scheme other than
    // https gets a handler.
    Write(m_dir.filePath(u"config/mimeapps.list"_s),
          "[Added Associations]\nx-scheme-handler/https=other.desktop\n"
          "[Default Applications]\nx-scheme-handler/https=gone.desktop;webby.desktop;\n");
    QCOMPARE(DesktopEntry::DefaultHandler(u"https"_s), u"webby.desktop"_s);
    QCOMPARE(DesktopEntry::DefaultHandler(u"http"_s), QString());
    // $BROWSER is still set at this point, so the desktop's handler takes precedence over it. The
    // command comes from the Exec line of the main entry group, not from the action group's
    // "Exec=no".
    QCOMPARE(browser.DefaultBrowserCommand(url), (QStringList{u"/usr/bin/webby"_s, u"--new-window"_s, url}));
    // Restores the environment so that later runs start without $BROWSER.
    qunsetenv("BROWSER");
}

QTEST_GUILESS_MAIN(TestDesktopBrowser)
#include "tst_desktopbrowser.moc"
