/*
 * Builds the commissioning report as one HTML page. WriteReportPage groups the index into modules
 * and sends the head and summary to the sink: totals, who serves which station, the module table
 * and the files left out. It then loads each module's latest record and sends its section:
 * problems, registers written, configuration read back, channels with their trends, history and
 * signature lines. Text taken from records or files passes through Escaped before it enters
 * markup, and verdicts become spans whose class picks a colour from the style sheet. Writing stops
 * at the first sink failure or record that cannot be loaded.
 */
#include "ctl/files/ReportHtml.h"

#include "ctl/files/ReportSummary.h"
#include "ctl/files/ReportTrend.h"
#include "ctl/files/ShownVerdict.h"
#include "ctl/module/Sampling.h"
#include "ctl/text/Language.h"
#include "ctl/text/Tr.h"
#include "protocol/ReplyValues.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace Vk35Ctl {

namespace {

// The internal marker for a value that was never read. Verdict compares against it and shows its
// own translated text instead.
const QString NotRead = QStringLiteral("not read");

// The font list covers Chinese text. Under print, each module section starts a new A4 page, and
// rows, trend drawings and the signature block are kept from breaking across pages.
const char* const Style =
    "body{font-family:\"Noto Sans CJK SC\",\"Source Han Sans SC\",\"WenQuanYi Zen Hei\",\"Microsoft YaHei\","
    "\"PingFang SC\",SimSun,\"宋体\",sans-serif;margin:2em;color:#222}"
    "table{border-collapse:collapse;margin:0.5em 0}"
    "td,th{border:1px solid #bbb;padding:2px 8px;text-align:left;vertical-align:top}"
    ".PASS{color:#2e7d32;font-weight:bold}.FAIL,.STOPPED,.conflict{color:#c62828;font-weight:bold}"
    ".DISABLED,.notread{color:#777}section.module{border-top:2px solid #444;margin-top:2em}"
    "svg{background:#fafafa;border:1px solid #ddd}"
    ".signature{margin-top:2em;line-height:2.5}"
    ".signature span{display:inline-block;min-width:12em;border-bottom:1px solid #222;margin:0 1.5em 0 0.3em}"
    "@page{size:A4;margin:12mm}"
    "@media print{body{margin:0;font-size:9pt}section.module{break-before:page;border-top:none;margin-top:0}"
    "a{color:inherit;text-decoration:none}tr,svg,.signature{break-inside:avoid}}";

QString Escaped(const QString& text)
{
    // toHtmlEscaped leaves the single quote as it is, so it is escaped too, and the text can stand
    // inside an attribute quoted either way.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

QString Number(double value)
{
    // Uses ten significant digits in 'g' form: 1250 prints as "1250", 0.1 as "0.1", and very small
    // or large values in exponent form.
    return QString::number(value, 'g', 10);
}

QString Text(const QJsonValue& value)
{
    // A JSON value that is neither a number nor a string (missing, null, bool) gives an empty
    // string.
    if (value.isDouble())
        return Number(value.toDouble());
    return value.toString();
}

QString Cell(const QString& text)
{
    return QStringLiteral("<td>%1</td>").arg(Escaped(text));
}

QString Heads(const QStringList& names)
{
    QString row = QStringLiteral("<tr>");
    for (const QString& name : names)
        row += QStringLiteral("<th>%1</th>").arg(Escaped(name));
    return row + QStringLiteral("</tr>");
}

QString Verdict(const QString& verdict)
{
    // Only the known verdicts become their own CSS class. Anything else gets the FAIL class, so an
    // unexpected result shows in red. NotRead gets the grey notread class.
    static const QSet<QString> known{"PASS", "FAIL", "STOPPED", "DISABLED"};
    const QString css = verdict == NotRead ? QStringLiteral("notread")
                        : known.contains(verdict) ? verdict
                                                  : QStringLiteral("FAIL");
    const QString shown = verdict == NotRead ? Tr("report", "not read").q() : ShownVerdict(verdict);
    return QStringLiteral("<span class=\"%1\">%2</span>").arg(css, Escaped(shown));
}

QString Anchor(int id)
{
    // An id of 12 gives "m12". ModuleSection puts this on the section and ModuleLink points to it,
    // so both must use the same form.
    return QStringLiteral("m%1").arg(id);
}

QString ModuleLink(int id)
{
    return QStringLiteral("<a href=\"#%1\">%2</a>").arg(Anchor(id)).arg(id);
}

// Tenths as the window shows them: 1000 is "100".
QString TenthsShown(const QJsonValue& tenths)
{
    // A missing or textual value is passed through Text unchanged, so no scaling is applied.
    if (!tenths.isDouble())
        return Text(tenths);
    return QString::fromStdString(ReplyValues::TenthsText(static_cast<float>(tenths.toDouble())));
}

// "CH3 upper_limit_tenths: 1000 -> 1250" as "CH3 upper limit: 100 -> 125".
QString WrittenShown(const QString& written)
{
    // "CH3 upper_limit_tenths: 1000 -> 1250" captures "CH3 upper_limit", "1000" and "1250". Any
    // entry without the _tenths form is shown as written.
    static const QRegularExpression tenths(QStringLiteral("^(.*)_tenths: (-?\\d+) -> (-?\\d+)$"));
    const QRegularExpressionMatch match = tenths.match(written);
    if (!match.hasMatch())
        return written;
    return match.captured(1).replace(QLatin1Char('_'), QLatin1Char(' ')) + QStringLiteral(": ")
           + TenthsShown(match.captured(2).toDouble()) + QStringLiteral(" -> ")
           + TenthsShown(match.captured(3).toDouble());
}

// "CH3 upper_limit_tenths" asked 1250 as "CH3 upper limit: 125".
QString UnknownShown(const UnknownWrite& write)
{
    static const QString Tenths = QStringLiteral("_tenths");
    QString name = QString::fromStdString(write.field);
    if (!name.endsWith(Tenths))
        return name + QStringLiteral(": ") + AskedText(write);
    // The name loses "_tenths", and the asked value is read as a signed 16-bit register. For
    // example, 65286 becomes -250, shown as -25.
    name.chop(Tenths.size());
    return name.replace(QLatin1Char('_'), QLatin1Char(' ')) + QStringLiteral(": ")
           + TenthsShown(static_cast<std::int16_t>(write.asked));
}

// key names the JSON field. heading is only marked for translation here and is translated in
// Headings. tenths sends the value through TenthsShown.
struct Column {
    const char* key;
    const char* heading;
    bool tenths;
};

// Headings and ConfigRow walk the same array, so the order here sets both the heading order and
// the cell order.
const Column ModuleColumns[] = {
    {"station", QT_TRANSLATE_NOOP("report", "station"), false},
    {"baud", QT_TRANSLATE_NOOP("report", "baud"), false},
    {"stop_bits", QT_TRANSLATE_NOOP("report", "stop bits"), false},
    {"parity", QT_TRANSLATE_NOOP("report", "parity"), false},
    {"sensor_type", QT_TRANSLATE_NOOP("report", "sensor type"), false},
};
const Column ChannelColumns[] = {
    {"channel", QT_TRANSLATE_NOOP("report", "channel"), false},
    {"analog_type", QT_TRANSLATE_NOOP("report", "analog type"), false},
    {"enable", QT_TRANSLATE_NOOP("report", "enable"), false},
    {"lower_limit_tenths", QT_TRANSLATE_NOOP("report", "lower limit"), true},
    {"upper_limit_tenths", QT_TRANSLATE_NOOP("report", "upper limit"), true},
    {"calibration_tenths", QT_TRANSLATE_NOOP("report", "calibration"), true},
};

template <std::size_t N>
QString ConfigRow(const QJsonObject& object, const Column (&columns)[N])
{
    QString row = QStringLiteral("<tr>");
    for (const Column& column : columns) {
        // A key the object lacks yields an undefined value, which prints as an empty cell.
        const QJsonValue value = object[QString::fromLatin1(column.key)];
        row += Cell(column.tenths ? TenthsShown(value) : Text(value));
    }
    return row + QStringLiteral("</tr>");
}

template <std::size_t N>
QStringList Headings(const Column (&columns)[N])
{
    QStringList names;
    for (const Column& column : columns)
        names << QCoreApplication::translate("report", column.heading);
    return names;
}

// The configuration read back at the end: the module's own settings, then a row a channel.
QString ConfigTable(const QJsonObject& config)
{
    // An empty object stands for a configuration that was never read back, because ModuleSection
    // passes an empty object when record.after is absent.
    if (config.isEmpty())
        return QStringLiteral("<p class=\"notread\">%1</p>")
                   .arg(Tr("report", "not read: the configuration could not be read back").q());
    QString html = QStringLiteral("<table>") + Heads(Headings(ModuleColumns)) + ConfigRow(config, ModuleColumns)
                   + QStringLiteral("</table><table>") + Heads(Headings(ChannelColumns));
    // When "channels" is missing or not an array, the channel table keeps only its headings. A
    // non-object entry gives a row of empty cells.
    for (const QJsonValue& channel : config["channels"].toArray())
        html += ConfigRow(channel.toObject(), ChannelColumns);
    return html + QStringLiteral("</table>");
}

QString ChannelRow(const RecordChannel& channel)
{
    // Without the configuration read back, nobody knows whether the channel is on.
    const bool known = channel.settings.has_value();
    QStringList checks;
    for (const RecordCheck& check : channel.checks)
        checks << Verdict(check.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL")) + QLatin1Char(' ')
                      + Escaped(QString::fromStdString(CheckName(check.check.toStdString()))) + QStringLiteral(": ")
                      + Escaped(check.detail);
    // With no expected value a dash is shown. Otherwise value and tolerance are shown together: 4
    // and 0.2 give "4±0.2".
    const QString reference = !channel.expected ? QStringLiteral("—")
                                                : Escaped(Number(channel.expected->value) + QStringLiteral("±")
                                                          + Number(channel.expected->tolerance));
    // The trend is drawn only for a channel known to be enabled that has samples. Otherwise the
    // samples cell stays empty.
    const bool drawn = known && channel.settings->enabled && !channel.samples.empty();
    // The six cells follow the channel headings built in ModuleSection. The second arg fills %2 to
    // %6 in one call.
    return QStringLiteral("<tr><td>CH%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td></tr>")
        .arg(channel.channel)
        .arg(known ? Verdict(channel.verdict) : Verdict(NotRead),
             known ? Escaped(Number(channel.settings->lower) + QStringLiteral("..") + Number(channel.settings->upper))
                   : Tr("report", "not read").q(),
             reference, drawn ? TrendSvg(channel) : QString(), checks.join(QStringLiteral("<br/>")));
}

QString HistoryTable(const ModuleHistory& module)
{
    QString html = QStringLiteral("<table>")
                   + Heads({Tr("report", "time").q(), Tr("report", "result").q(), Tr("report", "station").q(),
                            Tr("report", "line").q(), Tr("report", "operator").q(), Tr("report", "record").q()});
    for (const IndexedRecord* record : module.records)
        html += QStringLiteral("<tr>%1<td>%2</td>%3%4%5%6</tr>")
                    .arg(Cell(LocalTimeText(record->time)), Verdict(record->result),
                         Cell(QString::number(record->station)), Cell(record->line), Cell(record->operatorName),
                         Cell(QFileInfo(record->file).fileName()));
    return html + QStringLiteral("</table>");
}

QString ModuleSection(const ModuleHistory& module, const CommissioningRecord& record)
{
    // The translated heading is put into %2 first. The next args then fill its own %1 to %3, since
    // arg always replaces the lowest placeholder left. The anchor uses module.id, while the
    // heading shows record.id.
    QString html = QStringLiteral("<section class=\"module\" id=\"%1\"><h2>%2</h2>")
                       .arg(Anchor(module.id))
                       .arg(Tr("report", "ID %1 · station %2 · %3").q())
                       .arg(record.id)
                       .arg(record.station)
                       .arg(Verdict(record.result));
    // The single multi-arg call fills %1 to %8 together, so a value containing "%" cannot be taken
    // for a placeholder.
    html += QStringLiteral("<p>%1</p>")
                .arg(Tr("report", "Commissioned %1 by %2 on %3 (%4): line %5, station %6; found at %7, station %8.").q())
                .arg(Escaped(LocalTimeText(record.time)), Escaped(record.operatorName), Escaped(record.port),
                     Escaped(record.device), Escaped(record.line), QString::number(record.station),
                     Escaped(record.lineBefore), QString::number(record.stationBefore));
    if (!record.problems.isEmpty()) {
        html += QStringLiteral("<ul class=\"FAIL\">");
        for (const QString& problem : record.problems)
            html += QStringLiteral("<li>%1</li>").arg(Escaped(problem));
        html += QStringLiteral("</ul>");
    }
    if (!record.written.isEmpty()) {
        // A STOPPED run gets its own heading, because its write list ends where the run was
        // stopped.
        html += record.result == QStringLiteral("STOPPED")
                    ? QStringLiteral("<h3>%1</h3><ul>").arg(Tr("report", "Registers written before the stop").q())
                    : QStringLiteral("<h3>%1</h3><ul>").arg(Tr("report", "Registers written").q());
        for (const QString& entry : record.written)
            html += QStringLiteral("<li>%1</li>").arg(Escaped(WrittenShown(entry)));
        html += QStringLiteral("</ul>");
    }
    // Writes whose outcome is unknown are listed in red. The module may hold either the old value
    // or the asked one.
    if (!record.unknown.empty()) {
        html += QStringLiteral("<h3>%1</h3><ul class=\"FAIL\">")
                    .arg(Tr("report", "Written, but neither the echo nor a read-back came: the module holds the old "
                                      "value or the one asked")
                             .q());
        for (const UnknownWrite& write : record.unknown)
            html += QStringLiteral("<li>%1</li>").arg(Escaped(UnknownShown(write)));
        html += QStringLiteral("</ul>");
    }
    html += QStringLiteral("<h3>%1</h3>").arg(Tr("report", "Configuration read back").q()) + ConfigTable(record.after.value_or(QJsonObject()));
    html += QStringLiteral("<h3>%1</h3><table>").arg(Tr("report", "Channels").q())
            + Heads({Tr("report", "channel").q(), Tr("report", "verdict").q(), Tr("report", "range").q(),
                     Tr("report", "expected").q(), Tr("report", "samples").q(), Tr("report", "checks").q()});
    for (const RecordChannel& channel : record.channels)
        html += ChannelRow(channel);
    html += QStringLiteral("</table>");
    // The history table is shown only for a module with several records; a single record would
    // repeat the section heading.
    if (module.records.size() > 1)
        html += QStringLiteral("<h3>%1</h3>").arg(Tr("report", "History").q()) + HistoryTable(module);
    // The three empty spans become the underlined blanks for name, signature and date, through the
    // .signature rules in Style.
    html += QStringLiteral("<div class=\"signature\"><p>%1</p>%2<span></span>%3<span></span>%4<span></span></div>")
                .arg(Tr("report", "Accepted for the site:").q(), Tr("report", "Name").q(),
                     Tr("report", "Signature").q(), Tr("report", "Date").q());
    return html + QStringLiteral("</section>");
}

QString StationTable(const std::vector<StationHolder>& stations)
{
    if (stations.empty())
        return QStringLiteral("<p>%1</p>").arg(Tr("report", "No module has passed yet.").q());
    QString html = QStringLiteral("<table>")
                   + Heads({Tr("report", "station").q(), Tr("report", "module").q(), Tr("report", "passed").q(),
                            Tr("report", "note").q()});
    // Each row gives the station, a link to the module that passed there and the time of that
    // pass. A later record of the holder adds a note. Each conflicting module adds a red note, and
    // the whole row is then classed as a conflict.
    for (const StationHolder& holder : stations) {
        QStringList notes;
        if (holder.latest)
            notes << Escaped(Tr("report", "since then %1 at station %2, %3")
                                 .q()
                                 .arg(holder.latest->result)
                                 .arg(holder.latest->station)
                                 .arg(LocalTimeText(holder.latest->time)));
        for (const IndexedRecord* other : holder.conflicts)
            notes << QStringLiteral("<span class=\"conflict\">%1</span>")
                         .arg(Tr("report", "conflict: %1 passed here too, %2").q())
                         .arg(ModuleLink(other->id), Escaped(LocalTimeText(other->time)));
        html += QStringLiteral("<tr%1><td>%2</td><td>%3</td>%4<td>%5</td></tr>")
                    .arg(holder.conflicts.empty() ? QString() : QStringLiteral(" class=\"conflict\""))
                    .arg(holder.station)
                    .arg(ModuleLink(holder.pass->id), Cell(LocalTimeText(holder.pass->time)),
                         notes.join(QStringLiteral("<br/>")));
    }
    return html + QStringLiteral("</table>");
}

QString ModuleTable(const std::vector<ModuleHistory>& modules)
{
    QString html = QStringLiteral("<table>")
                   + Heads({Tr("report", "module").q(), Tr("report", "station").q(), Tr("report", "result").q(),
                            Tr("report", "time").q(), Tr("report", "operator").q(), Tr("report", "failed channels").q(),
                            Tr("report", "earlier").q()});
    for (const ModuleHistory& module : modules) {
        const IndexedRecord& latest = module.Latest();
        QStringList earlier;
        // Starts one before the last record, so earlier results are listed newest first and the
        // latest, already in its own cells, is skipped. This needs at least one record per module.
        for (auto record = module.records.rbegin() + 1; record != module.records.rend(); ++record)
            earlier << Verdict((*record)->result) + QLatin1Char(' ') + Escaped(LocalTimeText((*record)->time));
        html += QStringLiteral("<tr><td>%1</td>%2<td>%3</td>%4%5%6<td>%7</td></tr>")
                    .arg(ModuleLink(module.id), Cell(QString::number(latest.station)), Verdict(latest.result),
                         Cell(LocalTimeText(latest.time)), Cell(latest.operatorName),
                         Cell(latest.failedChannels.join(QLatin1Char(' '))), earlier.join(QStringLiteral("<br/>")));
    }
    return html + QStringLiteral("</table>");
}

QString Summary(const RecordIndex& index, const std::vector<ModuleHistory>& modules, const QString& made)
{
    // Only a module's latest result counts. A module that passed once and later failed counts as
    // not passed. For example, 5 modules with 3 latest passes give 3 and 2.
    int passed = 0;
    QStringList operators;
    for (const ModuleHistory& module : modules)
        passed += module.Latest().result == QStringLiteral("PASS");
    // Operators are listed in the order they first appear in the index, each once.
    for (const IndexedRecord& record : index.records)
        if (!operators.contains(record.operatorName))
            operators << record.operatorName;
    QString html = QStringLiteral("<header id=\"summary\"><h1>%1</h1><p>%2</p><table>")
                       .arg(Tr("report", "VK35 commissioning report").q(), Escaped(made))
                   + Heads({Tr("report", "modules").q(), Tr("report", "passed").q(), Tr("report", "not passed").q(),
                            Tr("report", "records").q(), Tr("report", "from").q(), Tr("report", "to").q(),
                            Tr("report", "operators").q()});
    html += QStringLiteral("<tr>%1%2%3%4%5%6%7</tr></table>")
                .arg(Cell(QString::number(modules.size())), Cell(QString::number(passed)),
                     Cell(QString::number(static_cast<int>(modules.size()) - passed)),
                     Cell(QString::number(index.records.size())),
                     Cell(index.records.empty() ? QString() : LocalTimeText(index.records.front().time)),
                     Cell(index.records.empty() ? QString() : LocalTimeText(index.records.back().time)),
                     Cell(operators.join(QStringLiteral(", "))));
    html += QStringLiteral("<h2>%1</h2>").arg(Tr("report", "Who serves which station").q()) + StationTable(StationsOf(modules));
    html += QStringLiteral("<h2>%1</h2>").arg(Tr("report", "Modules").q()) + ModuleTable(modules);
    if (!index.leftOut.empty()) {
        html += QStringLiteral("<h2>%1</h2><ul>").arg(Tr("report", "Files left out").q());
        // Foreign files are listed plainly. The others are red, since a record may have been lost
        // in them.
        for (const LeftOut& file : index.leftOut)
            html += QStringLiteral("<li%1>%2</li>")
                        .arg(file.foreign ? QString() : QStringLiteral(" class=\"FAIL\""),
                             Escaped(QString::fromStdString(file.why.shown)));
        html += QStringLiteral("</ul>");
    }
    return html + QStringLiteral("</header>");
}

}  // namespace

// Returns empty when the whole page reached the sink, else why not. The sink gets the head with
// the summary, then one section per module, then the closing tags. Anything already sent stays
// with the sink when a later step fails.
std::string WriteReportPage(const RecordIndex& index, const QString& made, const RecordLoader& load,
                            const PageSink& sink)
{
    const std::vector<ModuleHistory> modules = ModulesOf(index);
    const QString head = QStringLiteral("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"%1\">"
                                        "<head><meta charset=\"utf-8\"/><title>%2</title><style>")
                             .arg(QString::fromLatin1(HtmlLanguage()), Tr("report", "VK35 commissioning report").q())
                         + QString::fromUtf8(Style) + QStringLiteral("</style></head><body>");
    if (!sink((head + Summary(index, modules, made)).toUtf8()))
        return Tr("report", "the page could not be written");
    for (const ModuleHistory& module : modules) {
        std::string why;
        // When load gives no record it fills why, which is returned unchanged and ends the page
        // there.
        const std::optional<CommissioningRecord> record = load(module.Latest(), why);
        if (!record)
            return why;
        if (!sink(ModuleSection(module, *record).toUtf8()))
            return Tr("report", "the page could not be written");
    }
    if (!sink(QByteArrayLiteral("</body></html>\n")))
        return Tr("report", "the page could not be written");
    return {};
}

}  // namespace Vk35Ctl
