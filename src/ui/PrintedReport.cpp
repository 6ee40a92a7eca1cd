/*
 * Lays out and prints the grid report. PrintedReport works in twips on a ReportSurface: Print
 * draws a header, then each row in ReportColumns order, and when m_y reaches FullAt it prints the
 * page number, starts a new page and redraws the header. PrinterSurface turns those twips into
 * printer pixels through a QPainter at the printer's resolution. PrintReport sets landscape,
 * begins the surface, prints, and aborts the job if printing throws. RunReportCommand wraps that
 * with a busy pointer, logging and a message box; the print and PDF commands differ only in how
 * they set up the QPrinter.
 */
#include "PrintedReport.h"

#include "core/Clock.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Text.h"
#include "core/UiHooks.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

using namespace ReportText;
using namespace Qt::Literals::StringLiterals;

namespace {

PrinterSetup& CurrentPrinterSetup()
{
    // A function-local static holds the chosen setup for the rest of the process; SetPrinterSetup
    // replaces it.
    static PrinterSetup setup;
    return setup;
}

QString DefaultPrinterSetup(QPrinter& printer)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // A null info means there is no default printer; the returned text makes the caller treat this
    // as a failure.
    if (info.isNull())
        return Str(kNoPrinter);
    printer.setPrinterName(info.printerName());
    printer.setOutputFormat(QPrinter::NativeFormat);
    return QString();
}

// The pointer shows the hourglass while the report is made.
class BusyPointer
{
public:
    // The cursor is restored in the destructor, even when printing throws; copying is deleted so
    // the restore cannot run twice.
    BusyPointer() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// Prints and tells the user; the printer is set up by `setUp`.
bool RunReportCommand(const QString& context, const ReportContent& content,
                      const std::function<QString(QPrinter&)>& setUp, const QString& done)
{
    QString failure;
    try {
        LogIt(context, Str(kPrinting));
        BusyPointer busy;
        QPrinter printer(QPrinter::HighResolution);
        // setUp returns an empty text on success, and only then is the report printed. A non-empty
        // text from either step is thrown, so both kinds of failure reach the same catch.
        failure = setUp(printer);
        if (failure.isEmpty())
            failure = PrintReport(printer, content);
        if (!failure.isEmpty())
            throw MorvaskError(ErrorNumber::kPrinterError, u"frmAuctions"_s, failure);
    } catch (const std::exception& e) {
        // The failure is logged first, then shown to the user.
        LogError(context, e);
        // Told, so that a failure is never taken for a printed report.
        Ui().MessageBox(Str(kErrorTitle),
                        Str(kErrorLead) + (failure.isEmpty() ? QString::fromUtf8(e.what()) : failure),
                        UiHooks::Icon::Critical, UiHooks::Buttons::Ok);
        return false;
    }
    // This is reached only without an exception, so the confirmation never follows a failure.
    Ui().MessageBox(Str(kSentTitle), done, UiHooks::Icon::Information, UiHooks::Buttons::Ok);
    return true;
}

} // namespace

const std::array<ReportColumn, 8>& ReportColumns()
{
    // X is a fraction of the page width: on a 15840-twip page, "High Bid" starts at 0.49 × 15840 =
    // 7761.6 twips. The item number's 0.0 is not used; it is drawn at the margin instead.
    static const std::array<ReportColumn, 8> columns{{
        {u"Item #", GridColumn::Number, 0.0},
        {u"Brief Description of Item", GridColumn::Description, 0.15},
        {u"High Bid", GridColumn::HighBid, 0.49},
        {u"Bids", GridColumn::Bids, 0.564},
        {u"Qty", GridColumn::Qty, 0.61},
        {u"Profit", GridColumn::Profit, 0.682},
        {u"My Proxy", GridColumn::MyProxy, 0.7464},
        {u"Time Remaining", GridColumn::TimeRemaining, 0.831},
    }};
    return columns;
}

QString PrintedReport::Title(const QString& auctionsFile, DisplayFilter filter)
{
    // The last part of the path, whichever separator it was written with.
    const qsizetype cut = qMax(auctionsFile.lastIndexOf(u'/'), auctionsFile.lastIndexOf(u'\\'));
    const QString name = auctionsFile.mid(cut + 1);
    QString title = Str(kTitle);
    // An empty name (empty path, or one ending in a separator) leaves the title without the
    // separator.
    if (!name.isEmpty())
        title += Str(kTitleSeparator) + name;
    // All, and any value outside these cases, falls through to the all-items wording.
    switch (filter) {
    case DisplayFilter::Open:
        return title + Str(kOpenOnly);
    case DisplayFilter::Closed:
        return title + Str(kClosedOnly);
    case DisplayFilter::All:
        break;
    }
    return title + Str(kAllItems);
}

QString PrintedReport::DateLine(const DateTime& printed)
{
    return QLocale().toString(printed.Date(), QLocale::LongFormat) + u' ' +
           Formats::FormatDate(printed, Str(kTimePicture));
}

std::array<QString, 8> PrintedReport::RowTexts(const GridRow& row)
{
    std::array<QString, 8> texts;
    for (size_t i = 0; i < texts.size(); ++i) {
        const int column = ReportColumns()[i].GridColumn;
        // Texts are picked by grid column, so report order does not depend on grid order; only the
        // description is trimmed.
        texts[i] = column == GridColumn::Description ? row.Text[column].trimmed() : row.Text[column];
    }
    return texts;
}

void PrintedReport::PrintHeader(const ReportContent& content)
{
    // Header errors are logged, not thrown, so the page still gets its rows; the row font and
    // m_headerEnd are set after the catch either way.
    try {
        const double w = m_s.Width();
        m_s.SetFont(10, true);
        const QString date = DateLine(content.Printed);
        // The date line starts 1.5 T from the top, right-aligned at the margin. With a height of
        // 12240, T is about 556.4 and the date's top is about 834.5.
        m_y = 1.5 * T();
        m_s.DrawText(w - M() - m_s.TextWidth(date), m_y, date);
        m_y += m_s.LineHeight();

        m_s.SetFont(11, true);
        const QString title = Title(content.AuctionsFile, content.Filter);
        m_s.DrawText((w - m_s.TextWidth(title)) / 2.0, m_y, title);
        m_y += m_s.LineHeight();

        // This leaves a blank line; the rules are drawn 20 and 40 twips below the tops of the
        // lines they follow.
        m_y += m_s.LineHeight();
        m_s.DrawLine(M(), m_y + 20.0, w - M(), m_y + 20.0);
        m_s.SetFont(10, true);
        for (const ReportColumn& c : ReportColumns())
            m_s.DrawText(c.GridColumn == GridColumn::Number ? M() : c.X * w, m_y, Str(c.Heading));
        m_y += m_s.LineHeight();
        m_s.DrawLine(M(), m_y + 40.0, w - M(), m_y + 40.0);
    } catch (const std::exception& e) {
        LogError(Str(kHeaderContext), e);
    }
    m_s.SetFont(8, false);
    // Rows start here, and Print uses this to place the last page's number.
    m_headerEnd = m_y;
}

void PrintedReport::PrintPageNumber(int page)
{
    // The number's text starts at the page centre; it is not centred on it.
    m_s.DrawText(m_s.Width() / 2.0, m_y, Str(kPage) + Formats::FormatNumber(qint64(page), Str(kPagePicture)));
}

int PrintedReport::Print(const ReportContent& content)
{
    int pages = 0;
    m_y = 0;
    PrintHeader(content);
    const double w = m_s.Width();
    for (const GridRow& row : content.Rows) {
        // Fullness is checked before each row is drawn, so a page takes rows until m_y reaches
        // FullAt. With no rows at all, only the final page number is printed.
        if (m_y >= FullAt()) {
            ++pages;
            m_y += m_s.LineHeight();
            PrintPageNumber(pages);
            // If a new page cannot be started, the throw reaches PrintReport, which aborts the
            // job.
            if (!m_s.NewPage())
                throw MorvaskError(ErrorNumber::kPrinterError, u"frmAuctions"_s,
                                   u"the printer could not start a new page"_s);
            m_y = 0;
            PrintHeader(content);
        }
        const std::array<QString, 8> texts = RowTexts(row);
        for (size_t i = 0; i < texts.size(); ++i) {
            const ReportColumn& c = ReportColumns()[i];
            m_s.DrawText(c.GridColumn == GridColumn::Number ? M() : c.X * w, m_y, texts[i]);
        }
        m_y += m_s.LineHeight();
    }
    // The last page carries its number too, where a full page has it.
    const double line = m_s.LineHeight();
    double foot = m_headerEnd;
    while (line > 0 && foot < FullAt())
        foot += line;
    // qMax covers rows that ran past that point; the extra line matches the gap left before the
    // number on full pages.
    m_y = qMax(foot, m_y) + line;
    PrintPageNumber(++pages);
    return pages;
}

// --- On a printer ---

struct PrinterSurface::Private
{
    explicit Private(QPrinter& p) : printer(p) {}
    QPrinter& printer;
    QPainter painter;
    QFont font;
    // This value is used until Begin reads the printer's resolution.
    double dpi = 1200;

    // A twip is 1/1440 inch, so at 600 dpi, 1440 twips are 600 pixels.
    double ToPixels(double twips) const { return twips * dpi / 1440.0; }
    double ToTwips(double pixels) const { return pixels * 1440.0 / dpi; }
};

PrinterSurface::PrinterSurface(QPrinter& printer) : d(std::make_unique<Private>(printer)) {}

PrinterSurface::~PrinterSurface()
{
    // A job still open (for example when Print threw before End) is ended here.
    if (d->painter.isActive())
        d->painter.end();
}

bool PrinterSurface::Begin()
{
    if (!d->painter.begin(&d->printer))
        return false;
    // A resolution of zero or less falls back to 1200.
    d->dpi = d->printer.resolution() > 0 ? d->printer.resolution() : 1200;
    d->font = QGuiApplication::font();
    d->painter.setFont(d->font);
    return true;
}

bool PrinterSurface::End()
{
    return d->painter.end();
}

double PrinterSurface::Width() const
{
    // The printer's width is in device pixels; it is returned in twips like every other surface
    // measure.
    return d->ToTwips(d->printer.width());
}

double PrinterSurface::Height() const
{
    return d->ToTwips(d->printer.height());
}

void PrinterSurface::SetFont(int points, bool bold)
{
    d->font = QGuiApplication::font();
    d->font.setPointSize(points);
    d->font.setBold(bold);
    // Without ligatures, so the words of a saved report can be searched and copied as they were written.
    d->font.setStyleStrategy(QFont::PreferNoShaping);
    d->painter.setFont(d->font);
}

double PrinterSurface::TextWidth(const QString& text) const
{
    // Metrics are taken on the printer device so widths match the printed output, then converted
    // to twips.
    return d->ToTwips(QFontMetricsF(d->font, &d->printer).horizontalAdvance(text));
}

double PrinterSurface::LineHeight() const
{
    return d->ToTwips(QFontMetricsF(d->font, &d->printer).height());
}

void PrinterSurface::DrawText(double x, double top, const QString& text)
{
    // DrawText receives the line's top, but QPainter draws at the baseline, so the ascent (already
    // in device pixels) is added after the top is converted.
    const double ascent = QFontMetricsF(d->font, &d->printer).ascent();
    d->painter.drawText(QPointF(d->ToPixels(x), d->ToPixels(top) + ascent), text);
}

void PrinterSurface::DrawLine(double x1, double y1, double x2, double y2)
{
    d->painter.drawLine(QPointF(d->ToPixels(x1), d->ToPixels(y1)), QPointF(d->ToPixels(x2), d->ToPixels(y2)));
}

bool PrinterSurface::NewPage()
{
    return d->printer.newPage();
}

QString PrintReport(QPrinter& printer, const ReportContent& content)
{
    // Landscape is set before Begin, so Width and Height already reflect it.
    printer.setPageOrientation(QPageLayout::Landscape);
    PrinterSurface surface(printer);
    if (!surface.Begin()) {
        // The failure wording depends on whether output goes to a PDF file or to a printer.
        return printer.outputFormat() == QPrinter::PdfFormat
                   ? u"the file "_s + printer.outputFileName() + u" could not be written"_s
                   : u"the printer "_s + printer.printerName() + u" could not take the report"_s;
    }
    PrintedReport report(surface);
    try {
        report.Print(content);
    } catch (...) {
        // Nothing half-printed comes out.
        printer.abort();
        // The exception is rethrown so RunReportCommand logs it and tells the user.
        throw;
    }
    // A failed End is returned as a reason, which RunReportCommand reports like any other failure.
    if (!surface.End())
        return u"the print job failed"_s;
    return QString();
}

void SetPrinterSetup(PrinterSetup setup)
{
    CurrentPrinterSetup() = std::move(setup);
}

bool PrintReportCommand(const ReportContent& content)
{
    const PrinterSetup& setup = CurrentPrinterSetup();
    // An empty std::function counts as false, so the default printer setup is used.
    return RunReportCommand(Str(kPrintContext), content, setup ? setup : PrinterSetup(DefaultPrinterSetup),
                            Str(kSent));
}

bool PrintReportToPdfCommand(const ReportContent& content, const QString& path)
{
    // The lambda captures path by reference; it is used only within this call.
    const auto toFile = [&path](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return QString();
    };
    // The success message names the file that was written.
    return RunReportCommand(Str(kPdfContext), content, toFile, Str(kSavedLead) + path);
}
