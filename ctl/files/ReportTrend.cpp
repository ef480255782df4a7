/*
 * Draws a channel's samples as a small SVG trend. Thin cuts the samples into equal stretches and
 * keeps each stretch's lowest and highest value plus its first NaN. TrendSvg then scales a padded
 * view to the kept values and writes, in this order, the range band, the expected band and line,
 * the trace, the fault marks and two value labels, each later element painting over the earlier
 * ones.
 */
#include "ctl/files/ReportTrend.h"

#include "ctl/text/Tr.h"

#include <QStringList>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace Vk35Ctl {

namespace {

constexpr double Width = 240;
constexpr double Height = 64;
constexpr double Margin = 6;
// A trend of one repeated value still spans a tenth, the module's own resolution, each side.
constexpr double LeastSpan = 0.2;
const QString FailColour = QStringLiteral("#c62828");
const QString SvgNamespace = QStringLiteral("http://www.w3.org/2000/svg");

// Every coordinate and label is written with one decimal.
QString Number(double value)
{
    return QString::number(value, 'f', 1);
}

}  // namespace

ThinnedTrend Thin(const std::vector<double>& samples, int stretches)
{
    ThinnedTrend trend;
    trend.samples = static_cast<int>(samples.size());
    const int count = trend.samples;
    // There are never more stretches than samples, so no stretch is empty. No samples gives no
    // stretches and an empty trend.
    const int pieces = std::min(count, stretches);
    for (int piece = 0; piece < pieces; ++piece) {
        // The bounds are computed in 64 bits, so piece times count cannot overflow. Example: 10
        // samples in 4 stretches split at 0, 2, 5, 7 and 10.
        const int from = static_cast<int>(static_cast<long long>(piece) * count / pieces);
        const int to = static_cast<int>(static_cast<long long>(piece + 1) * count / pieces);
        int low = -1;
        int high = -1;
        int fault = -1;
        // Strict comparisons keep the first of equal lows or highs. A NaN is only noted as a
        // fault, so a stretch holding nothing but NaN adds no point.
        for (int i = from; i < to; ++i) {
            if (std::isnan(samples[i])) {
                fault = fault < 0 ? i : fault;
                continue;
            }
            const double value = samples[i];
            if (low < 0 || value < samples[low])
                low = i;
            if (high < 0 || value > samples[high])
                high = i;
        }
        if (fault >= 0)
            trend.faults.push_back(fault);
        if (low < 0)
            continue;
        // Low and high are added in sample order, and when they are the same sample it is kept
        // once, so a stretch adds one or two points.
        for (const int i : {std::min(low, high), std::max(low, high)})
            if (trend.points.empty() || trend.points.back().sample != i)
                trend.points.push_back({i, samples[i]});
    }
    return trend;
}

QString TrendSvg(const RecordChannel& channel)
{
    const ThinnedTrend trend = Thin(channel.samples);
    double low = 0;
    double high = 0;
    // Each stretch's extremes are kept, so these are the lowest and highest non-NaN samples
    // overall. With no points, both stay zero.
    if (!trend.points.empty()) {
        const auto [least, most] = std::minmax_element(trend.points.begin(), trend.points.end(),
                                                       [](const TrendPoint& a, const TrendPoint& b) {
                                                           return a.value < b.value;
                                                       });
        low = least->value;
        high = most->value;
    }
    const double lowest = low;
    const double highest = high;
    // The view spans at least LeastSpan and at least 1.2 times the data's span, so high - low in y
    // is never zero. Example: all samples 5.0 give pad 0.1 and a view of 4.9 to 5.1; samples from
    // 10 to 12 give pad 0.2 and a view of 9.8 to 12.2.
    const double pad = std::max((high - low) * 0.1, (LeastSpan - (high - low)) / 2);
    low -= pad;
    high += pad;
    const auto y = [&](double value) {
        // Higher values sit higher on the image: high maps to Margin and low to Height - Margin,
        // and values out of view are clamped to the edge.
        return Margin + (high - std::clamp(value, low, high)) / (high - low) * (Height - 2 * Margin);
    };
    const auto x = [&](int sample) {
        // With one sample the divisor is one, and the point sits at the left margin.
        return Margin + sample * (Width - 2 * Margin) / std::max(1, trend.samples - 1);
    };

    QString svg;
    QXmlStreamWriter xml(&svg);
    // A band wholly outside the view draws nothing; one that spans it fills it.
    const auto band = [&](double from, double to, const QString& colour) {
        if (std::max(from, to) < low || std::min(from, to) > high)
            return;
        const double top = y(std::max(from, to));
        xml.writeEmptyElement(SvgNamespace, "rect");
        xml.writeAttribute("x", "0");
        xml.writeAttribute("y", Number(top));
        xml.writeAttribute("width", Number(Width));
        // The rect is clipped to the view by y's clamp and is at least one pixel high, so a band
        // of zero width still shows.
        xml.writeAttribute("height", Number(std::max(1.0, y(std::min(from, to)) - top)));
        xml.writeAttribute("fill", colour);
    };
    const auto label = [&](const QString& atY, double value) {
        xml.writeStartElement(SvgNamespace, "text");
        xml.writeAttribute("x", "2");
        xml.writeAttribute("y", atY);
        xml.writeAttribute("font-size", "9");
        xml.writeCharacters(Number(value));
        xml.writeEndElement();
    };

    // The default namespace is declared before the root, so the SVG elements carry no prefix.
    xml.writeDefaultNamespace(SvgNamespace);
    xml.writeStartElement(SvgNamespace, "svg");
    xml.writeAttribute("class", "trend");
    xml.writeAttribute("width", Number(Width));
    xml.writeAttribute("height", Number(Height));
    xml.writeAttribute("viewBox", QStringLiteral("0 0 %1 %2").arg(Number(Width), Number(Height)));
    xml.writeAttribute("role", "img");
    xml.writeTextElement(SvgNamespace, "title",
                         Tr("report", "CH%1: %2 samples, %3 points drawn")
                             .arg(channel.channel)
                             .arg(trend.samples)
                             .arg(trend.points.size())
                             .q());
    if (channel.settings)
        band(channel.settings->lower, channel.settings->upper, "#e8eef3");
    if (channel.expected) {
        const double value = channel.expected->value;
        const double tolerance = channel.expected->tolerance;
        band(value - tolerance, value + tolerance, "#cfe3fb");
        if (value >= low && value <= high) {
            xml.writeEmptyElement(SvgNamespace, "line");
            xml.writeAttribute("x1", "0");
            xml.writeAttribute("x2", Number(Width));
            xml.writeAttribute("y1", Number(y(value)));
            xml.writeAttribute("y2", Number(y(value)));
            xml.writeAttribute("stroke", "#1565c0");
            xml.writeAttribute("stroke-dasharray", "4 3");
        }
    }
    // A single point becomes a dot, since a polyline of one point draws no line.
    if (trend.points.size() == 1) {
        xml.writeEmptyElement(SvgNamespace, "circle");
        xml.writeAttribute("cx", Number(x(trend.points.front().sample)));
        xml.writeAttribute("cy", Number(y(trend.points.front().value)));
        xml.writeAttribute("r", "2");
    } else if (!trend.points.empty()) {
        QStringList points;
        for (const TrendPoint& point : trend.points)
            points << Number(x(point.sample)) + QLatin1Char(',') + Number(y(point.value));
        xml.writeEmptyElement(SvgNamespace, "polyline");
        xml.writeAttribute("fill", "none");
        xml.writeAttribute("stroke-width", "1.5");
        xml.writeAttribute("stroke", channel.verdict == QStringLiteral("FAIL") ? FailColour : QStringLiteral("#2e7d32"));
        xml.writeAttribute("points", points.join(QLatin1Char(' ')));
    }
    for (const int fault : trend.faults) {
        xml.writeEmptyElement(SvgNamespace, "circle");
        xml.writeAttribute("cx", Number(x(fault)));
        // Faults sit on the bottom margin, at their sample's x.
        xml.writeAttribute("cy", Number(Height - Margin));
        xml.writeAttribute("r", "3");
        xml.writeAttribute("fill", FailColour);
    }
    if (!trend.points.empty()) {
        // The labels use the unpadded extremes, the highest near the top and the lowest near the
        // bottom.
        label("10", highest);
        label(Number(Height - 2), lowest);
    }
    xml.writeEndElement();
    return svg;
}

}  // namespace Vk35Ctl
