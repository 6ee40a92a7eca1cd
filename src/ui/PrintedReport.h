#pragma once

#include "AuctionGrid.h"
#include "core/DateTime.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class QPrinter;

// The printed report of the grid: one line per shown row under a header on every page. The layout is
// reckoned in twips of the printable area (landscape) through ReportSurface, so tests can follow it line by
// line; PrinterSurface draws it on a QPrinter (a printer or a PDF file).

// The page the report is drawn on. Positions and sizes are twips from the top left of the printable area.
class ReportSurface
{
public:
    virtual ~ReportSurface() = default;
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    // The desktop's user-interface font at the size.
    virtual void SetFont(int points, bool bold) = 0;
    virtual double TextWidth(const QString& text) const = 0;
    // Of the current font.
    virtual double LineHeight() const = 0;
    virtual void DrawText(double x, double top, const QString& text) = 0;
    virtual void DrawLine(double x1, double y1, double x2, double y2) = 0;
    // False when the next page could not be started.
    virtual bool NewPage() = 0;
};

// What the report shows.
struct ReportContent
{
    // The open auctions file; the title names its last part.
    QString AuctionsFile;
    DisplayFilter Filter = DisplayFilter::All;
    // The grid's rows as shown: its sort order, filter and texts.
    QList<GridRow> Rows;
    // Local time of printing, for the date line.
    DateTime Printed;
};

// One report column: its heading, the grid column it shows and where its texts start (part of W).
struct ReportColumn
{
    const char16_t* Heading;
    int GridColumn;
    double X; // x / W; the item number starts at the left margin instead
};
const std::array<ReportColumn, 8>& ReportColumns();

class PrintedReport
{
public:
    explicit PrintedReport(ReportSurface& surface) : m_s(surface) {}

    // Prints the whole report; the number of pages. Throws MorvaskError when a page cannot be started.
    int Print(const ReportContent& content);
    // The header of a fresh page: date line, title, rules and column headings; leaves the row font set.
    void PrintHeader(const ReportContent& content);

    // "MORVASK REPORT - {file name}" with the filter's words.
    static QString Title(const QString& auctionsFile, DisplayFilter filter);
    // The system's long date, a blank and the time as "h:m:ss AM/PM".
    static QString DateLine(const DateTime& printed);
    // The eight texts of a row in report order (the description without the notes icon's blanks).
    static std::array<QString, 8> RowTexts(const GridRow& row);

private:
    double M() const { return m_s.Width() / 17.0; }
    double T() const { return m_s.Height() / 22.0; }
    // The top of the line at which a page is full.
    double FullAt() const { return m_s.Height() - 3.0 * T() + 20.0; }
    void PrintPageNumber(int page);

    ReportSurface& m_s;
    double m_y = 0; // the top of the next line
    double m_headerEnd = 0;
};

// Draws on a printer that the caller has set up (orientation, output). Begins the job on the first use.
class PrinterSurface : public ReportSurface
{
public:
    explicit PrinterSurface(QPrinter& printer);
    ~PrinterSurface() override;
    PrinterSurface(const PrinterSurface&) = delete;
    PrinterSurface& operator=(const PrinterSurface&) = delete;

    // False when the printer cannot take the job (no printer, the file cannot be written).
    bool Begin();
    // Ends the job; false when it failed.
    bool End();

    double Width() const override;
    double Height() const override;
    void SetFont(int points, bool bold) override;
    double TextWidth(const QString& text) const override;
    double LineHeight() const override;
    void DrawText(double x, double top, const QString& text) override;
    void DrawLine(double x1, double y1, double x2, double y2) override;
    bool NewPage() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Prints the report in landscape on the printer as it is set up; an empty text, or the reason it failed.
QString PrintReport(QPrinter& printer, const ReportContent& content);

// File > Print: the report on the system's default printer, with the pointer busy meanwhile; the user is
// told "Report sent to printer", or why it failed (also logged). True when it was printed.
bool PrintReportCommand(const ReportContent& content);
// File > Print to PDF: the same report written to a PDF file.
bool PrintReportToPdfCommand(const ReportContent& content, const QString& path);
// How File > Print finds its printer: sets it up and returns an empty text, or the reason there is none.
// The default takes the system's default printer; tests put a PDF file in its place. Empty: the default.
using PrinterSetup = std::function<QString(QPrinter&)>;
void SetPrinterSetup(PrinterSetup setup);

namespace ReportText {
inline constexpr char16_t kPrintContext[] = u"frmAuctions.mnuFilePrint_Click";
inline constexpr char16_t kPdfContext[] = u"frmAuctions.mnuFilePrintPdf_Click";
inline constexpr char16_t kHeaderContext[] = u"frmAuctions.PrintHeader";
inline constexpr char16_t kPrinting[] = u"Printing out auctions...";
inline constexpr char16_t kTitle[] = u"MORVASK REPORT";
inline constexpr char16_t kTitleSeparator[] = u" - ";
inline constexpr char16_t kOpenOnly[] = u" (open items only)";
inline constexpr char16_t kClosedOnly[] = u" (closed items only)";
inline constexpr char16_t kAllItems[] = u" (all items)";
inline constexpr char16_t kPage[] = u"Page ";
inline constexpr char16_t kPagePicture[] = u"###,###,##0";
inline constexpr char16_t kTimePicture[] = u"h:m:ss AM/PM";
inline constexpr char16_t kSentTitle[] = u"Print Confirmation";
inline constexpr char16_t kSent[] = u"Report sent to printer";
inline constexpr char16_t kSavedLead[] = u"Report saved as ";
inline constexpr char16_t kErrorTitle[] = u"Print Error";
inline constexpr char16_t kErrorLead[] = u"The report could not be printed: ";
inline constexpr char16_t kNoPrinter[] = u"no printer is installed";
inline constexpr char16_t kPdfCaption[] = u"Print to PDF";
inline constexpr char16_t kPdfFilter[] = u"PDF Files (*.pdf)";
} // namespace ReportText
