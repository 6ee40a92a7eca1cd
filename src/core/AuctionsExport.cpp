/*
 * Writes the listing to a tab-separated Windows-1252 text file for Excel, and runs the menu
 * command around that export. RunExportCommand checks the chosen name against the open auctions
 * file and asks before replacing an existing file. It then calls Auctions::ExportToExcel and
 * reports the result through Ui().MessageBox. ExportToExcel writes the header row, then one line
 * per item, each built by ExportLine from the Auction's fields with money, dates and the Buy It
 * Now text reformatted. Each failure inside the export is thrown as MorvaskError, logged, and
 * returned as false.
 */
#include "AuctionsExport.h"

#include "Auctions.h"
#include "Formats.h"
#include "Log.h"
#include "MorvaskError.h"
#include "PrivateFiles.h"
#include "TextFile.h"
#include "UiHooks.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

// Turns the NUL-terminated UTF-16 constants of ExportText into QString values.
QString Str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

const QStringList& Headers()
{
    // Built once on the first call and then shared; the column order must match the order of the
    // fields ExportLine builds, with Notes last.
    static const QStringList headers{
        QStringLiteral("Item Number"), QStringLiteral("Description"), QStringLiteral("Reserve Status"),
        QStringLiteral("High Bid"),    QStringLiteral("Buy It Now"),  QStringLiteral("Bids"),
        QStringLiteral("Qty"),         QStringLiteral("High Bidder"), QStringLiteral("Seller"),
        QStringLiteral("Profit"),      QStringLiteral("My Proxy"),    QStringLiteral("End Time"),
        QStringLiteral("Notes"),
    };
    return headers;
}

// "$###,###,###.00" for dollars, "{code} ###,###,###.00" for any other currency. The code is put in front
// of the formatted amount rather than into the picture, so no character of it is read as a digit place.
QString ExportMoney(Money value, const QString& currency)
{
    // Both "USD" and "$" print as a bare dollar sign; any other code is followed by a blank, so
    // "GBP" gives the prefix "GBP ".
    const QString prefix = currency == u"USD" || currency == u"$" ? QStringLiteral("$") : currency + u' ';
    const QString amount = Formats::FormatMoney(value, QStringLiteral("###,###,###.00"));
    // When the formatted amount starts with '-', the sign is moved ahead of the prefix, so -12.5
    // in USD becomes "-$12.50" rather than "$-12.50".
    return amount.startsWith(u'-') ? u'-' + prefix + amount.mid(1) : prefix + amount;
}

// The Buy It Now text as a number when it reads as one in the user's regional settings.
std::optional<Money> ReadNumber(const QString& text)
{
    // Money::Parse with the locale's decimal separator is tried first; QLocale's own number
    // reading of the trimmed text is used only when that yields nothing.
    if (auto m = Money::Parse(text, LocaleDecimalSeparator()))
        return m;
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    // A text that neither reader accepts gives nullopt, and ExportLine then exports the Buy It Now
    // text unchanged.
    return ok ? std::optional<Money>(Money::FromDouble(value)) : std::nullopt;
}

QString ExportLine(Auction& a)
{
    // A blank status exports as "no reserve"; otherwise each "RESERVE" is removed and the rest
    // lowercased, so "RESERVE NOT MET" becomes " not met" with its leading blank kept.
    const QString reserve = a.ReserveStatus().trimmed().isEmpty()
                                ? QStringLiteral("no reserve")
                                : QString(a.ReserveStatus()).remove(QStringLiteral("RESERVE")).toLower();
    const auto bin = ReadNumber(a.BuyItNowPrice());
    // When the end time cannot be read as a date, the raw text is exported as it is.
    const auto end = DateTime::FromText(a.EndTime().trimmed());
    // Fields follow the Headers() order. Bids prints "N/A" for a negative count, Profit prints
    // "N/A" unless it is tracked, and My Proxy prints "N/A" unless it is above zero; Profit and My
    // Proxy carry no currency prefix.
    QStringList fields{
        a.Number(),
        a.Description(),
        reserve,
        ExportMoney(a.CurrentPrice(), a.AuctionCurrency()),
        bin ? ExportMoney(*bin, a.AuctionCurrency()) : a.BuyItNowPrice(),
        a.Bids() < 0 ? QStringLiteral("N/A") : QString::number(a.Bids()),
        QString::number(a.Quantity()),
        a.HighBidder().trimmed(),
        a.Seller().trimmed(),
        a.TrackingProfit() ? Formats::FormatMoney(a.CurrentProfit(), QStringLiteral("###,###,###,###.00"))
                           : QStringLiteral("N/A"),
        a.MyBidAmount() > Money() ? Formats::FormatMoney(a.MyBidAmount(), QStringLiteral("###,###,###.00"))
                                  : QStringLiteral("N/A"),
        end ? Formats::FormatDate(*end, QStringLiteral("yyyy-mm-dd hh:mm:ss")) : a.EndTime(),
    };
    // Notes is appended only when it is not blank, so such a row has one field fewer than the
    // header; each "&!" in it becomes two blanks.
    const QString notes = a.Notes().trimmed();
    if (!notes.isEmpty())
        fields << QString(notes).replace(QStringLiteral("&!"), QStringLiteral("  "));
    // A tab or a line break inside a text from eBay (a title, a seller's name) would shift the columns or
    // start a row of its own: each becomes a blank.
    for (QString& field : fields) {
        for (QChar& c : field) {
            if (c == u'\t' || c == u'\r' || c == u'\n')
                c = u' ';
        }
    }
    // No field is quoted: the blanking above is what keeps each listing on one tab-separated line.
    return fields.join(u'\t');
}

} // namespace

// Returns false instead of throwing, after LogError has recorded the cause; the file is not
// removed, so lines written before an error stay in it.
bool Auctions::ExportToExcel(const QString& path)
{
    const QString ctx = Str(ExportText::kContext);
    try {
        LogIt(ctx, Str(ExportText::kExporting) + path);
        QFile file(path);
        // A new export is the user's alone, like every file the program writes; a file the user chose to
        // replace keeps the permissions the user gave it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, PrivateFiles::kFile))
            throw MorvaskError(
                75, ctx, QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
        // Each line is converted to Windows-1252 and ended with CRLF; a short write throws, so no
        // later line is written after a lost one.
        const auto writeLine = [&](const QString& line) {
            const QByteArray bytes = TextFile::ToWindows1252(line) + "\r\n";
            if (file.write(bytes) != bytes.size())
                throw MorvaskError(75, ctx,
                                   QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                                       file.errorString());
        };
        writeLine(Headers().join(u'\t'));
        // Counts item lines only, not the header, for the closing log message.
        qint64 count = 0;
        for (const auto& item : m_items) {
            writeLine(ExportLine(*item));
            ++count;
        }
        // Buffered data may fail to reach the file only here, after every write call has reported
        // success.
        if (!file.flush())
            throw MorvaskError(
                75, ctx, QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
        file.close();
        // A count of 1234 is logged as "1,234".
        LogIt(ctx, Str(ExportText::kFinished) + Formats::FormatNumber(count, QStringLiteral("###,###,##0")) +
                       Str(ExportText::kRecordsWritten));
        return true;
    } catch (const std::exception& e) {
        LogError(ctx, e);
        return false;
    }
}

// Returns a distinct outcome for each way the command can end; any exception, including one from a
// message box, is shown, logged, and returned as Failed.
ExportOutcome RunExportCommand(Auctions& list, const QString& chosenName, const QString& currentAuctionsFile)
{
    try {
        const QString name = chosenName.trimmed();
        if (name.isEmpty())
            return ExportOutcome::NoFileName;
        // The same file under another spelling of its path would be overwritten just as well.
        const QString canonical = QFileInfo(name).canonicalFilePath();
        if (name == currentAuctionsFile ||
            (!canonical.isEmpty() && canonical == QFileInfo(currentAuctionsFile).canonicalFilePath())) {
            Ui().MessageBox(Str(ExportText::kSameFileTitle), Str(ExportText::kSameFileText),
                            UiHooks::Icon::Critical, UiHooks::Buttons::Ok);
            return ExportOutcome::SameAsOpenFile;
        }
        // Tested after the same-file check, so the open auctions file is refused before any
        // overwrite question.
        if (QFileInfo::exists(name)) {
            const auto answer =
                Ui().MessageBox(Str(ExportText::kOverwriteTitle),
                                Str(ExportText::kOverwriteLead) + name + Str(ExportText::kOverwriteTail),
                                UiHooks::Icon::Warning, UiHooks::Buttons::YesNo);
            // Any answer other than Yes keeps the existing file.
            if (answer != UiHooks::Answer::Yes)
                return ExportOutcome::NotReplaced;
        }
        if (list.ExportToExcel(name)) {
            Ui().MessageBox(Str(ExportText::kExportedTitle), Str(ExportText::kExportedText),
                            UiHooks::Icon::Information, UiHooks::Buttons::Ok);
            return ExportOutcome::Exported;
        }
        Ui().MessageBox(Str(ExportText::kFailedTitle), Str(ExportText::kFailedText), UiHooks::Icon::Critical,
                        UiHooks::Buttons::Ok);
        return ExportOutcome::Failed;
    } catch (const std::exception& e) {
        // This box has no title and no icon, only the exception's text.
        Ui().MessageBox(QString(), QString::fromUtf8(e.what()), UiHooks::Icon::None, UiHooks::Buttons::Ok);
        LogError(Str(ExportText::kCommandContext), e);
        return ExportOutcome::Failed;
    }
}
