#include "ctl/ReportHtml.h"

#include <QJsonArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Vk35Ctl {

namespace {

constexpr double TrendWidth = 240;
constexpr double TrendHeight = 64;
constexpr double TrendMargin = 6;
const QString FailColour = QStringLiteral("#c62828");

const char* const Style =
    "body{font-family:\"Noto Sans CJK SC\",\"Source Han Sans SC\",\"WenQuanYi Zen Hei\",\"Microsoft YaHei\","
    "\"PingFang SC\",SimSun,\"宋体\",sans-serif;margin:2em;color:#222}"
    "table{border-collapse:collapse;margin:0.5em 0}td,th{border:1px solid #bbb;padding:2px 8px;text-align:left}"
    ".PASS{color:#2e7d32;font-weight:bold}.FAIL,.STOPPED{color:#c62828;font-weight:bold}"
    ".DISABLED{color:#777}section{border-top:2px solid #444;margin-top:2em}"
    "svg{background:#fafafa;border:1px solid #ddd}";

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

QString Text(const QJsonValue& value)
{
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 10);
    return value.toString();
}

QString Cell(const QJsonValue& value, const QString& tag = QStringLiteral("td"))
{
    return QStringLiteral("<%1>%2</%1>").arg(tag, Escaped(Text(value)));
}

QString Verdict(const QString& verdict)
{
    static const QSet<QString> known{"PASS", "FAIL", "STOPPED", "DISABLED"};
    const QString css = known.contains(verdict) ? verdict : QStringLiteral("FAIL");
    return QStringLiteral("<span class=\"%1\">%2</span>").arg(css, Escaped(verdict));
}

QString Number(double value)
{
    return QString::number(value, 'f', 1);
}

// The samples as a line between the channel's range (grey band) and the expected value
// (blue band); a fault shows as a red mark at the bottom.
QString Trend(const QJsonObject& channel)
{
    const QJsonArray samples = channel["samples"].toArray();
    const bool failed = channel["verdict"].toString() == QStringLiteral("FAIL");
    std::vector<double> bounds{channel["lower"].toDouble(), channel["upper"].toDouble()};
    const QJsonObject expected = channel["expected"].toObject();
    if (!expected.isEmpty()) {
        bounds.push_back(expected["value"].toDouble() - expected["tolerance"].toDouble());
        bounds.push_back(expected["value"].toDouble() + expected["tolerance"].toDouble());
    }
    for (const QJsonValue& sample : samples)
        if (sample.isDouble())
            bounds.push_back(sample.toDouble());
    double low = *std::min_element(bounds.begin(), bounds.end());
    double high = *std::max_element(bounds.begin(), bounds.end());
    if (high - low < 1e-9) {
        low -= 1;
        high += 1;
    }
    const auto y = [&](double value) {
        return TrendMargin + (high - value) / (high - low) * (TrendHeight - 2 * TrendMargin);
    };
    const auto x = [&](int i) {
        const int last = std::max(1, static_cast<int>(samples.size()) - 1);
        return TrendMargin + i * (TrendWidth - 2 * TrendMargin) / last;
    };
    const auto band = [&](double from, double to, const char* colour) {
        const double top = y(std::max(from, to));
        return QStringLiteral("<rect x=\"0\" y=\"%1\" width=\"%2\" height=\"%3\" fill=\"%4\"/>")
            .arg(Number(top), Number(TrendWidth), Number(std::max(1.0, y(std::min(from, to)) - top)), colour);
    };
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                 "viewBox=\"0 0 %1 %2\" role=\"img\">")
                      .arg(Number(TrendWidth), Number(TrendHeight));
    svg += band(channel["lower"].toDouble(), channel["upper"].toDouble(), "#e8eef3");
    if (!expected.isEmpty()) {
        const double value = expected["value"].toDouble();
        const double tolerance = expected["tolerance"].toDouble();
        svg += band(value - tolerance, value + tolerance, "#cfe3fb");
        svg += QStringLiteral("<line x1=\"0\" x2=\"%1\" y1=\"%2\" y2=\"%2\" stroke=\"#1565c0\" stroke-dasharray=\"4 3\"/>")
                   .arg(Number(TrendWidth), Number(y(value)));
    }
    QStringList points;
    for (int i = 0; i < samples.size(); ++i) {
        if (samples[i].isDouble())
            points << Number(x(i)) + QLatin1Char(',') + Number(y(samples[i].toDouble()));
        else
            svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"3\" fill=\"%3\"/>")
                       .arg(Number(x(i)), Number(TrendHeight - TrendMargin), FailColour);
    }
    if (!points.isEmpty())
        svg += QStringLiteral("<polyline fill=\"none\" stroke-width=\"1.5\" stroke=\"%1\" points=\"%2\"/>")
                   .arg(failed ? FailColour : QStringLiteral("#2e7d32"), points.join(QLatin1Char(' ')));
    svg += QStringLiteral("<text x=\"2\" y=\"10\" font-size=\"9\">%1</text><text x=\"2\" y=\"%2\" font-size=\"9\">%3</text>")
               .arg(Number(high), Number(TrendHeight - 2), Number(low));
    return svg + QStringLiteral("</svg>");
}

QString ChannelRow(const QJsonObject& channel)
{
    QStringList checks;
    for (const QJsonValue& value : channel["checks"].toArray()) {
        const QJsonObject check = value.toObject();
        checks << Verdict(check["verdict"].toString()) + QLatin1Char(' ') + Escaped(check["check"].toString())
                      + QStringLiteral(": ") + Escaped(check["detail"].toString());
    }
    const QJsonObject expected = channel["expected"].toObject();
    const QString reference = expected.isEmpty() ? QStringLiteral("—")
                                                 : Escaped(Text(expected["value"]) + QStringLiteral("±")
                                                           + Text(expected["tolerance"]));
    return QStringLiteral("<tr><td>CH%1</td><td>%2</td><td>%3..%4</td><td>%5</td><td>%6</td><td>%7</td></tr>")
        .arg(channel["channel"].toInt())
        .arg(Verdict(channel["verdict"].toString()), Escaped(Text(channel["lower"])), Escaped(Text(channel["upper"])),
             reference, channel["samples"].toArray().isEmpty() ? QString() : Trend(channel),
             checks.join(QStringLiteral("<br/>")));
}

// The configuration read back: the module's own settings, then a row a channel.
QString ConfigTable(const QJsonObject& config)
{
    if (config.isEmpty())
        return QStringLiteral("<p>No configuration could be read back.</p>");
    QString html = QStringLiteral("<table><tr>");
    for (const char* key : {"station", "baud", "stop_bits", "parity", "sensor_type"})
        html += Cell(QString::fromLatin1(key), QStringLiteral("th"));
    html += QStringLiteral("</tr><tr>");
    for (const char* key : {"station", "baud", "stop_bits", "parity", "sensor_type"})
        html += Cell(config[QString::fromLatin1(key)]);
    html += QStringLiteral("</tr></table><table><tr>");
    const char* const channelKeys[] = {"channel", "analog_type", "enable", "lower_limit_tenths", "upper_limit_tenths",
                                       "calibration_tenths"};
    for (const char* key : channelKeys)
        html += Cell(QString::fromLatin1(key), QStringLiteral("th"));
    html += QStringLiteral("</tr>");
    for (const QJsonValue& value : config["channels"].toArray()) {
        html += QStringLiteral("<tr>");
        for (const char* key : channelKeys)
            html += Cell(value.toObject()[QString::fromLatin1(key)]);
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString ModuleSection(const QJsonObject& record)
{
    QString html = QStringLiteral("<section><h2>ID %1 · station %2 · %3</h2>")
                       .arg(Escaped(Text(record["id"])), Escaped(Text(record["station"])),
                            Verdict(record["result"].toString()));
    html += QStringLiteral("<p>%1 · %2 (%3) · line %4, station %5 (found at %6, station %7) · operator %8</p>")
                .arg(Escaped(record["time"].toString()), Escaped(record["port"].toString()),
                     Escaped(record["device"].toString()), Escaped(record["line"].toString()),
                     Escaped(Text(record["station"])), Escaped(record["line_before"].toString()),
                     Escaped(Text(record["station_before"])), Escaped(record["operator"].toString()));
    const QJsonArray problems = record["problems"].toArray();
    if (!problems.isEmpty()) {
        html += QStringLiteral("<ul class=\"FAIL\">");
        for (const QJsonValue& problem : problems)
            html += QStringLiteral("<li>%1</li>").arg(Escaped(problem.toString()));
        html += QStringLiteral("</ul>");
    }
    html += QStringLiteral("<h3>Configuration</h3>") + ConfigTable(record["after"].toObject());
    html += QStringLiteral("<h3>Channels</h3><table><tr><th>channel</th><th>verdict</th><th>range</th>"
                           "<th>expected</th><th>samples</th><th>checks</th></tr>");
    for (const QJsonValue& channel : record["channels"].toArray())
        html += ChannelRow(channel.toObject());
    return html + QStringLiteral("</table></section>");
}

}  // namespace

QJsonObject ReportSummary(const std::vector<QJsonObject>& records)
{
    int passed = 0;
    QStringList operators;
    QJsonArray modules;
    for (const QJsonObject& record : records) {
        passed += record["result"].toString() == QStringLiteral("PASS");
        if (const QString name = record["operator"].toString(); !operators.contains(name))
            operators << name;
        modules.append(QJsonObject{{"id", record["id"]},
                                   {"time", record["time"]},
                                   {"station", record["station"]},
                                   {"line", record["line"]},
                                   {"result", record["result"]},
                                   {"failed_channels", record["failed_channels"]}});
    }
    return QJsonObject{
        {"modules", static_cast<int>(records.size())},
        {"passed", passed},
        {"failed", static_cast<int>(records.size()) - passed},
        {"first", records.empty() ? QJsonValue() : records.front()["time"]},
        {"last", records.empty() ? QJsonValue() : records.back()["time"]},
        {"operators", QJsonArray::fromStringList(operators)},
        {"records", modules},
    };
}

QByteArray ReportHtml(const std::vector<QJsonObject>& records)
{
    const QJsonObject summary = ReportSummary(records);
    QString html = QStringLiteral("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"zh-CN\">"
                                  "<head><meta charset=\"utf-8\"/><title>VK35 commissioning report</title><style>")
                   + QString::fromUtf8(Style) + QStringLiteral("</style></head><body><h1>VK35 commissioning report</h1>");
    html += QStringLiteral("<table><tr><th>modules</th><th>passed</th><th>failed</th><th>from</th><th>to</th>"
                           "<th>by</th></tr><tr>%1%2%3%4%5%6</tr></table>")
                .arg(Cell(summary["modules"]), Cell(summary["passed"]), Cell(summary["failed"]), Cell(summary["first"]),
                     Cell(summary["last"]),
                     Cell(summary["operators"].toVariant().toStringList().join(QStringLiteral(", "))));
    html += QStringLiteral("<table><tr><th>ID</th><th>station</th><th>line</th><th>result</th><th>failed channels</th>"
                           "</tr>");
    for (const QJsonObject& record : records) {
        QStringList failed;
        for (const QJsonValue& ch : record["failed_channels"].toArray())
            failed << ch.toString();
        html += QStringLiteral("<tr>%1%2%3<td>%4</td>%5</tr>")
                    .arg(Cell(record["id"]), Cell(record["station"]), Cell(record["line"]),
                         Verdict(record["result"].toString()), Cell(failed.join(QLatin1Char(' '))));
    }
    html += QStringLiteral("</table>");
    for (const QJsonObject& record : records)
        html += ModuleSection(record);
    return (html + QStringLiteral("</body></html>\n")).toUtf8();
}

}  // namespace Vk35Ctl
