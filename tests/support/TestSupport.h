#pragma once

// Helpers shared by the test programs.

#include "core/Money.h"

#include <QStringList>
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
        QVERIFY2(LogHasInOrder(lines, &missing_), qPrintable(QStringLiteral("not in the log: \"") + missing_ + \
                                                             QLatin1Char('"')));                             \
    } while (false)
