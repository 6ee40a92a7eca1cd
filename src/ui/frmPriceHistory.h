#pragma once

#include "history/PriceChart.h"
#include "history/SimilarListings.h"

#include <QColor>
#include <QDialog>

class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QPushButton;

// What the Price History window shows of one listing.
struct PriceHistoryInput
{
    QString Number;
    QString Title;
    QString Currency;
    std::optional<PendingSnipe> Snipe;
    QString HistoryFile;   // the history of the auctions file the listing is in
    QStringList Histories; // every history, for similar listings
    DateTime EbayNow;
};

// The colours of the charts, readable on the desktop's light or dark theme.
struct ChartColors
{
    bool Dark = false;
    QColor Price;
    QColor NewBid;
    QColor Snipe;
    QColor Bars;
};
ChartColors ChartColorsFor(const QPalette& palette);

// The Price History window: the listing's price over eBay time as a step line with a mark at each new bid and
// the pending snipe's amount and moment, and a histogram of what similar listings sold for. Both charts are
// described in words beside them (and to a screen reader); the price chart exports as PNG, its readings as
// CSV.
class frmPriceHistory : public QDialog
{
    Q_OBJECT
public:
    explicit frmPriceHistory(PriceHistoryInput input, QWidget* parent = nullptr);
    ~frmPriceHistory() override;

    const PriceChart& Chart() const { return m_chart; }
    const QList<HistoryPoint>& Points() const { return m_points; }
    const QList<EndedListing>& Similar() const { return m_similar; }
    QChartView* PriceView() const { return m_chtPriceHistory; }
    QChartView* SimilarView() const { return m_chtSimilar; }
    const ChartColors& Colors() const { return m_colors; }

    // The handlers, public so that they can be driven like the controls.
    void cmdSearch_Click();
    void cmdExportPng_Click();
    void cmdExportCsv_Click();

private:
    void BuildControls();
    void BuildPriceChart();
    void ShowSimilar();

    PriceHistoryInput m_input;
    QList<HistoryPoint> m_points;
    PriceChart m_chart;
    QList<EndedListing> m_similar;
    ChartColors m_colors;

    QLabel* m_lblListing = nullptr;
    QChartView* m_chtPriceHistory = nullptr;
    QLabel* m_lblPriceSummary = nullptr;
    QLineEdit* m_txtSimilarWords = nullptr;
    QPushButton* m_cmdSearch = nullptr;
    QChartView* m_chtSimilar = nullptr;
    QLabel* m_lblSimilarSummary = nullptr;
    QPushButton* m_cmdExportPng = nullptr;
    QPushButton* m_cmdExportCsv = nullptr;
    QPushButton* m_cmdClose = nullptr;
};

namespace PriceHistoryText {
inline constexpr char16_t kCaption[] = u"Price History";
inline constexpr char16_t kListing[] = u"Item {number} - {title}";
inline constexpr char16_t kPriceChartName[] = u"Price history chart";
inline constexpr char16_t kSimilarChartName[] = u"Similar listings chart";
inline constexpr char16_t kPriceSeries[] = u"Price";
inline constexpr char16_t kNewBidSeries[] = u"New bid";
inline constexpr char16_t kSnipeSeries[] = u"My snipe";
inline constexpr char16_t kSoldSeries[] = u"Similar listings sold";
inline constexpr char16_t kTimeAxis[] = u"eBay time (US Pacific)";
inline constexpr char16_t kPriceAxis[] = u"Price ({currency})";
inline constexpr char16_t kSoldAxis[] = u"Final price ({currency})";
inline constexpr char16_t kCountAxis[] = u"Listings";
inline constexpr char16_t kSimilarWords[] = u"Similar &listings, by words of the title:";
inline constexpr char16_t kSearch[] = u"&Search";
inline constexpr char16_t kNoSimilar[] = u"No similar listing you tracked has sold yet.";
inline constexpr char16_t kExportPng[] = u"Export &PNG...";
inline constexpr char16_t kExportCsv[] = u"Export &CSV...";
inline constexpr char16_t kClose[] = u"&Close";
inline constexpr char16_t kPngCaption[] = u"Export Price Chart";
inline constexpr char16_t kPngFilter[] = u"PNG Images (*.png);;All Files (*.*)";
inline constexpr char16_t kCsvCaption[] = u"Export Price History";
inline constexpr char16_t kCsvFilter[] = u"CSV Files (*.csv);;All Files (*.*)";
inline constexpr char16_t kExportFailedTitle[] = u"Export Error";
inline constexpr char16_t kExportFailed[] = u"The file {file} could not be written.";
inline constexpr char16_t kContext[] = u"frmPriceHistory";
} // namespace PriceHistoryText
