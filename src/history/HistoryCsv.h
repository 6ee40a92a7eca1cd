#pragma once

#include "HistoryStore.h"

#include <QStringList>

// The history as comma-separated text (RFC 4180: CR LF line ends, quoted cells where needed), for the
// window's export and morvask-cli. Money with two decimals and a point, whatever the locale.
namespace HistoryCsv {

// One text cell. A text from eBay that a spreadsheet would run as a formula (=, +, -, @ at its start) gets
// an apostrophe in front.
QString TextCell(const QString& text);
// One line of cells already formed, with its CR LF.
QString Line(const QStringList& cells);
QString MoneyCell(Money value);

// The heading and one line per row.
QString Points(const QList<HistoryPoint>& points);

} // namespace HistoryCsv
