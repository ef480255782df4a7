#include "ctl/files/ReportTrend.h"

#include "ctl/text/Tr.h"

#include <QStringList>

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
    const int pieces = std::min(count, stretches);
    for (int piece = 0; piece < pieces; ++piece) {
        const int from = static_cast<int>(static_cast<long long>(piece) * count / pieces);
        const int to = static_cast<int>(static_cast<long long>(piece + 1) * count / pieces);
        int low = -1;
        int high = -1;
        int fault = -1;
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
    const double pad = std::max((high - low) * 0.1, (LeastSpan - (high - low)) / 2);
    low -= pad;
    high += pad;
    const auto y = [&](double value) {
        return Margin + (high - std::clamp(value, low, high)) / (high - low) * (Height - 2 * Margin);
    };
    const auto x = [&](int sample) {
        return Margin + sample * (Width - 2 * Margin) / std::max(1, trend.samples - 1);
    };
    // A band wholly outside the view draws nothing; one that spans it fills it.
    const auto band = [&](double from, double to, const char* colour) {
        if (std::max(from, to) < low || std::min(from, to) > high)
            return QString();
        const double top = y(std::max(from, to));
        return QStringLiteral("<rect x=\"0\" y=\"%1\" width=\"%2\" height=\"%3\" fill=\"%4\"/>")
            .arg(Number(top), Number(Width), Number(std::max(1.0, y(std::min(from, to)) - top)), colour);
    };
    const bool failed = channel.verdict == QStringLiteral("FAIL");
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"trend\" width=\"%1\" height=\"%2\" "
                                 "viewBox=\"0 0 %1 %2\" role=\"img\"><title>%3</title>")
                      .arg(Number(Width), Number(Height))
                      .arg(Tr("report", "CH%1: %2 samples, %3 points drawn").q())
                      .arg(channel.channel)
                      .arg(trend.samples)
                      .arg(trend.points.size());
    if (channel.settings)
        svg += band(channel.settings->lower, channel.settings->upper, "#e8eef3");
    if (channel.expected) {
        const double value = channel.expected->value;
        const double tolerance = channel.expected->tolerance;
        svg += band(value - tolerance, value + tolerance, "#cfe3fb");
        if (value >= low && value <= high)
            svg += QStringLiteral("<line x1=\"0\" x2=\"%1\" y1=\"%2\" y2=\"%2\" stroke=\"#1565c0\" "
                                  "stroke-dasharray=\"4 3\"/>")
                       .arg(Number(Width), Number(y(value)));
    }
    QStringList points;
    for (const TrendPoint& point : trend.points)
        points << Number(x(point.sample)) + QLatin1Char(',') + Number(y(point.value));
    if (points.size() == 1)
        svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"2\"/>")
                   .arg(Number(x(trend.points.front().sample)), Number(y(trend.points.front().value)));
    else if (!points.isEmpty())
        svg += QStringLiteral("<polyline fill=\"none\" stroke-width=\"1.5\" stroke=\"%1\" points=\"%2\"/>")
                   .arg(failed ? FailColour : QStringLiteral("#2e7d32"), points.join(QLatin1Char(' ')));
    for (const int fault : trend.faults)
        svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"3\" fill=\"%3\"/>")
                   .arg(Number(x(fault)), Number(Height - Margin), FailColour);
    if (!trend.points.empty())
        svg += QStringLiteral("<text x=\"2\" y=\"10\" font-size=\"9\">%1</text>"
                              "<text x=\"2\" y=\"%2\" font-size=\"9\">%3</text>")
                   .arg(Number(highest), Number(Height - 2), Number(lowest));
    return svg + QStringLiteral("</svg>");
}

}  // namespace Vk35Ctl
