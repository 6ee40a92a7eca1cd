/*
 * Builds the Price History window for one listing. The listing's recorded points are read from its
 * history store and turned into a PriceChart. That chart is drawn as a price line with new-bid
 * dots and, when there is one, a dashed snipe line. Below it, a word search over every history
 * fills a histogram of what similar listings sold for. Each chart is rebuilt as a new QChart and
 * swapped into its view, and its summary goes both to a label and to the view's accessible
 * description. The export buttons write the price view as PNG or the points as CSV through one
 * writer that reports failure.
 */
#include "frmPriceHistory.h"

#include "DialogSeam.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/PrivateFiles.h"
#include "core/Text.h"
#include "history/HistoryCsv.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace PriceHistoryText;

namespace {

QLabel* PlainLabel(const QString& name, QWidget* parent)
{
    // Titles, currencies and bidders come from eBay's pages: they are shown, never read as markup.
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QPushButton* Button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Drops the mnemonic and the ellipsis, so "Export &PNG..." is read as "Export PNG".
    b->setAccessibleName(QString(caption).remove(u'&').remove(u"..."_s));
    b->setAutoDefault(false);
    return b;
}

QChartView* ChartView(const QString& name, const QString& accessibleName, QWidget* parent)
{
    auto* view = new QChartView(parent);
    view->setObjectName(name);
    view->setAccessibleName(accessibleName);
    view->setRenderHint(QPainter::Antialiasing);
    // Reachable from the keyboard, so that a screen reader reads its name and description.
    view->setFocusPolicy(Qt::StrongFocus);
    return view;
}

QChart* NewChart(const ChartColors& colors)
{
    auto* chart = new QChart;
    chart->setTheme(colors.Dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// The legend shows each series as it is drawn: a line, a dot, a dashed line.
void LegendAsDrawn(QChart* chart)
{
    // A series gets a marker only once it is added to the chart, so both callers run this after
    // addSeries.
    for (QLegendMarker* marker : chart->legend()->markers())
        marker->setShape(QLegend::MarkerShapeFromSeries);
}

// The view owns its new chart and lets go of the old one, which goes.
void ReplaceChart(QChartView* view, QChart* chart)
{
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

QString Amount(Money m)
{
    return Formats::FormatMoney(m, u"0.00"_s);
}

bool WriteExport(QWidget* parent, const QString& path, const std::function<bool(QFile&)>& write)
{
    QFile file(path);
    // The checks short-circuit: a file that does not open is never written, and a failed write is
    // not flushed. The QFile closes when it leaves scope.
    if (PrivateFiles::Open(file, QIODevice::WriteOnly | QIODevice::Truncate) && write(file) && file.flush())
        return true;
    // The log also gets QFile's error text; the user sees only the file name.
    LogIt(Str(kContext), Fill(kExportFailed, {{u"file"_s, path}}) + u' ' + file.errorString());
    DialogSeam::MessageBox(parent, Str(kExportFailedTitle), Fill(kExportFailed, {{u"file"_s, path}}),
                           UiHooks::Icon::Warning, UiHooks::Buttons::Ok);
    return false;
}

} // namespace

ChartColors ChartColorsFor(const QPalette& palette)
{
    ChartColors c;
    // QColor lightness runs from 0 to 255, so a window colour of lightness 127 or less picks the
    // first set of colours. For example, 30 counts as dark and 240 as light.
    c.Dark = palette.color(QPalette::Window).lightness() < 128;
    if (c.Dark) {
        c.Price = QColor(0x6C, 0xB4, 0xFF);
        c.NewBid = QColor(0xFF, 0x9A, 0x3C);
        c.Snipe = QColor(0x5C, 0xD6, 0x5C);
        c.Bars = QColor(0x6C, 0xB4, 0xFF);
    } else {
        c.Price = QColor(0x1F, 0x5F, 0xBF);
        c.NewBid = QColor(0xD0, 0x30, 0x00);
        c.Snipe = QColor(0x00, 0x80, 0x00);
        c.Bars = QColor(0x1F, 0x5F, 0xBF);
    }
    return c;
}

frmPriceHistory::frmPriceHistory(PriceHistoryInput input, QWidget* parent)
    : QDialog(parent), m_input(std::move(input)), m_colors(ChartColorsFor(palette()))
{
    setObjectName(u"frmPriceHistory"_s);
    setWindowTitle(Str(kCaption));
    HistoryStore store(m_input.HistoryFile);
    // If the history cannot be opened as an existing file, m_points stays empty. The chart is
    // still built, from no points, and Export CSV is disabled in BuildControls.
    if (store.Open(HistoryStore::OpenMode::Existing))
        m_points = store.Points(m_input.Number);
    // The leading :: calls the free BuildPriceChart that returns a PriceChart, not the member of
    // the same name that draws it.
    m_chart = ::BuildPriceChart(m_input.Number, m_input.Title, m_points, m_input.Snipe, m_input.EbayNow);
    // The order matters. BuildControls reads m_points and creates the views, BuildPriceChart draws
    // into m_chtPriceHistory, and the first search reads the word box, which starts as the full
    // title.
    BuildControls();
    BuildPriceChart();
    cmdSearch_Click();
}

frmPriceHistory::~frmPriceHistory() = default;

void frmPriceHistory::BuildControls()
{
    m_lblListing = PlainLabel(u"lblListing"_s, this);
    m_lblListing->setText(Fill(kListing, {{u"number"_s, m_input.Number}, {u"title"_s, m_input.Title}}));
    QFont bold = m_lblListing->font();
    bold.setBold(true);
    m_lblListing->setFont(bold);

    m_chtPriceHistory = ChartView(u"chtPriceHistory"_s, Str(kPriceChartName), this);
    m_chtPriceHistory->setMinimumSize(560, 300);
    m_lblPriceSummary = PlainLabel(u"lblPriceSummary"_s, this);

    auto* lblSimilarWords = new QLabel(Str(kSimilarWords), this);
    lblSimilarWords->setObjectName(u"lblSimilarWords"_s);
    m_txtSimilarWords = new QLineEdit(m_input.Title, this);
    m_txtSimilarWords->setObjectName(u"txtSimilarWords"_s);
    // The screen reader gets the caption without its ampersand; as the buddy, the label's Alt+L
    // moves the focus to the box.
    m_txtSimilarWords->setAccessibleName(QString(Str(kSimilarWords)).remove(u'&'));
    lblSimilarWords->setBuddy(m_txtSimilarWords);
    m_cmdSearch = Button(u"cmdSearch"_s, Str(kSearch), this);
    m_chtSimilar = ChartView(u"chtSimilar"_s, Str(kSimilarChartName), this);
    m_chtSimilar->setMinimumSize(560, 220);
    m_lblSimilarSummary = PlainLabel(u"lblSimilarSummary"_s, this);

    m_cmdExportPng = Button(u"cmdExportPng"_s, Str(kExportPng), this);
    m_cmdExportCsv = Button(u"cmdExportCsv"_s, Str(kExportCsv), this);
    m_cmdClose = Button(u"cmdClose"_s, Str(kClose), this);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_txtSimilarWords, 1);
    searchRow->addWidget(m_cmdSearch);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdExportPng);
    buttons->addWidget(m_cmdExportCsv);
    buttons->addStretch();
    buttons->addWidget(m_cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblListing);
    // Stretch 3 against 2 gives the price chart three fifths of the spare height.
    layout->addWidget(m_chtPriceHistory, 3);
    layout->addWidget(m_lblPriceSummary);
    layout->addSpacing(8);
    layout->addWidget(lblSimilarWords);
    layout->addLayout(searchRow);
    layout->addWidget(m_chtSimilar, 2);
    layout->addWidget(m_lblSimilarSummary);
    layout->addLayout(buttons);

    setTabOrder(m_chtPriceHistory, m_txtSimilarWords);
    setTabOrder(m_txtSimilarWords, m_cmdSearch);
    setTabOrder(m_cmdSearch, m_chtSimilar);
    setTabOrder(m_chtSimilar, m_cmdExportPng);
    setTabOrder(m_cmdExportPng, m_cmdExportCsv);
    setTabOrder(m_cmdExportCsv, m_cmdClose);

    connect(m_cmdSearch, &QPushButton::clicked, this, &frmPriceHistory::cmdSearch_Click);
    // Return in the word box runs the same search as the button.
    connect(m_txtSimilarWords, &QLineEdit::returnPressed, this, &frmPriceHistory::cmdSearch_Click);
    connect(m_cmdExportPng, &QPushButton::clicked, this, &frmPriceHistory::cmdExportPng_Click);
    connect(m_cmdExportCsv, &QPushButton::clicked, this, &frmPriceHistory::cmdExportCsv_Click);
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    m_cmdExportCsv->setEnabled(!m_points.isEmpty());
    resize(760, 720);
}

void frmPriceHistory::BuildPriceChart()
{
    QChart* chart = NewChart(m_colors);
    auto* price = new QLineSeries(chart);
    price->setName(Str(kPriceSeries));
    price->setPen(QPen(m_colors.Price, 3));
    price->replace(m_chart.Price);
    auto* bids = new QScatterSeries(chart);
    bids->setName(Str(kNewBidSeries));
    bids->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    bids->setMarkerSize(13);
    bids->setColor(m_colors.NewBid);
    bids->setBorderColor(m_colors.NewBid);
    bids->replace(m_chart.NewBids);
    QList<QAbstractSeries*> series{price, bids};
    // The snipe series exists only when the PriceChart has snipe points, so the legend has two or
    // three entries.
    if (!m_chart.Snipe.isEmpty()) {
        auto* snipe = new QLineSeries(chart);
        snipe->setName(Str(kSnipeSeries));
        snipe->setPen(QPen(m_colors.Snipe, 2, Qt::DashLine));
        snipe->replace(m_chart.Snipe);
        series << snipe;
    }
    for (QAbstractSeries* s : series)
        chart->addSeries(s);

    auto* time = new QCategoryAxis(chart);
    time->setTitleText(Str(kTimeAxis));
    time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    time->setStartValue(0);
    for (const auto& [x, label] : m_chart.Ticks) {
        // A label the axis has already (all readings within one minute) is not repeated.
        if (!time->categoriesLabels().contains(label))
            time->append(label, x);
    }
    time->setRange(0, m_chart.XMax);
    auto* money = new QValueAxis(chart);
    // The chart's own currency is used; the listing's currency fills in when the chart has none.
    money->setTitleText(Fill(kPriceAxis, {{u"currency"_s, m_chart.Currency.isEmpty() ? m_input.Currency : m_chart.Currency}}));
    money->setLabelFormat(u"%.2f"_s);
    money->setRange(m_chart.YMin, m_chart.YMax);
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(money, Qt::AlignLeft);
    // Axes are attached only after addAxis, since a series can attach only to an axis the chart
    // already holds.
    for (QAbstractSeries* s : series) {
        s->attachAxis(time);
        s->attachAxis(money);
    }
    LegendAsDrawn(chart);
    ReplaceChart(m_chtPriceHistory, chart);
    m_chtPriceHistory->setAccessibleDescription(m_chart.Summary);
    m_lblPriceSummary->setText(m_chart.Summary);
}

void frmPriceHistory::cmdSearch_Click()
{
    m_similar = SimilarListings::Search(m_input.Histories, m_txtSimilarWords->text(), m_input.Number);
    ShowSimilar();
}

void frmPriceHistory::ShowSimilar()
{
    // The listing's own currency when similar listings sold in it, else the one most of them sold in.
    const QStringList currencies = SimilarListings::Currencies(m_similar);
    // For example, with the listing in "USD" and sales in "EUR" and "USD", the histogram is in
    // USD. With sales only in "EUR" and "GBP" it is in EUR, and with no sales it stays in USD.
    const QString currency = currencies.contains(m_input.Currency.trimmed()) || currencies.isEmpty()
                                 ? m_input.Currency.trimmed()
                                 : currencies.first();
    // Only prices in the chosen currency go into the bars; sales in other currencies appear only
    // in the sentences below.
    const QList<Money> prices = SimilarListings::PricesIn(m_similar, currency);
    QChart* chart = NewChart(m_colors);
    auto* bars = new QBarSet(Str(kSoldSeries));
    bars->setColor(m_colors.Bars);
    bars->setBorderColor(m_colors.Bars);
    QStringList ranges;
    for (const HistogramBin& bin : Histogram(prices)) {
        *bars << bin.Count;
        // A bin covering a single amount is labelled with that amount alone; otherwise it shows
        // "from-to", both formatted to two decimals by Amount.
        ranges << (bin.From == bin.To ? Amount(bin.From) : Amount(bin.From) + u'-' + Amount(bin.To));
    }
    auto* series = new QBarSeries(chart);
    series->append(bars);
    series->setBarWidth(0.95);
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis(chart);
    axisX->append(ranges);
    axisX->setTitleText(Fill(kSoldAxis, {{u"currency"_s, currency}}));
    auto* axisY = new QValueAxis(chart);
    axisY->setTitleText(Str(kCountAxis));
    axisY->setLabelFormat(u"%d"_s);
    // Starting at 1 keeps the range at 0 to 1 when there are no bins. With a tallest bar of 3, the
    // axis runs from 0 to 3 with 4 ticks. The tick count never exceeds 6.
    int most = 1;
    for (int i = 0; i < bars->count(); ++i)
        most = std::max(most, int(bars->at(i)));
    axisY->setRange(0, most);
    axisY->setTickCount(std::min(most, 5) + 1);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    LegendAsDrawn(chart);
    ReplaceChart(m_chtSimilar, chart);

    QStringList sentences;
    // The chosen currency's sentence comes first, then one for each other currency in the order
    // Currencies gives. A currency whose Summarise yields nothing adds no sentence.
    if (const auto summary = Summarise(prices))
        sentences << SimilarListings::SummaryText(*summary, currency);
    for (const QString& other : currencies) {
        if (other == currency)
            continue;
        if (const auto summary = Summarise(SimilarListings::PricesIn(m_similar, other)))
            sentences << SimilarListings::SummaryText(*summary, other);
    }
    // The same text serves the label and the screen reader, and falls back to kNoSimilar when
    // there are no sentences.
    const QString text = sentences.isEmpty() ? Str(kNoSimilar) : sentences.join(u' ');
    m_lblSimilarSummary->setText(text);
    m_chtSimilar->setAccessibleDescription(text);
}

void frmPriceHistory::cmdExportPng_Click()
{
    const QString path = DialogSeam::GetSaveFileName(this, Str(kPngCaption), Str(kPngFilter), true);
    // An empty path means the save dialog was cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    // grab renders the view at its current size on screen, so the PNG matches what is shown.
    const QImage image = m_chtPriceHistory->grab().toImage();
    WriteExport(this, path, [&](QFile& file) { return image.save(&file, "PNG"); });
}

void frmPriceHistory::cmdExportCsv_Click()
{
    const QString path = DialogSeam::GetSaveFileName(this, Str(kCsvCaption), Str(kCsvFilter), true);
    if (path.isEmpty())
        return;
    // The CSV is built and encoded as UTF-8 before the file is opened, and the export succeeds
    // only if every byte is written.
    const QByteArray csv = HistoryCsv::Points(m_points).toUtf8();
    WriteExport(this, path, [&](QFile& file) { return file.write(csv) == csv.size(); });
}
