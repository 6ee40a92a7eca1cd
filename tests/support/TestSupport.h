#pragma once

// Helpers shared by the test programs.

#include "core/Money.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// A money literal of a test ("12.50", point as separator); a malformed one ends the test program.
Money M(const char* text);

// The messages of the program's log in the program folder, without the 52-character time and context header.
QStringList LogMessages();

// Whether every line is a message of the log, in this order; the first one missing goes to *missing.
bool LogHasInOrder(const QStringList& lines, QString* missing);

#define VERIFY_LOG(lines)                                                                                    \
    do {                                                                                                     \
        QString missing_;                                                                                    \
        QVERIFY2(LogHasInOrder(lines, &missing_),                                                            \
                 qPrintable(QStringLiteral("not in the log: \"") + missing_ + QLatin1Char('"')));            \
    } while (false)

// main() of a test program without widgets that reads the settings store: the store lives under
// XDG_CONFIG_HOME, which points at a folder of the run's own before the first QSettings is made.
#define QTEST_GUILESS_MAIN_OWN_STORE(TestObject)                                                             \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QTemporaryDir config;                                                                                \
        if (!config.isValid())                                                                               \
            return 1;                                                                                        \
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));                                        \
        QCoreApplication app(argc, argv);                                                                    \
        TestObject test;                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
