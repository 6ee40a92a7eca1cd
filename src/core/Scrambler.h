#pragma once

#include <QChar>
#include <QString>

// Stored passwords (settings and auctions files) are kept out of plain sight by a fixed substitution of the
// 94 printable ASCII characters "!".."~". It has no key and is not encryption; it only stops reading at a
// glance. Every build that shares settings or auctions files must keep the same table.
QString Scramble(const QString& text);
QString UnScramble(const QString& text);
// Characters outside "!".."~" pass through unchanged (and are reported in the log, see the .cpp).
QChar ScrambleChar(QChar c);
QChar UnScrambleChar(QChar c);

// Forget how many unscramblable characters were reported this run (tests).
void ResetScrambleReportCount();
