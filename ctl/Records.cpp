#include "ctl/Records.h"

#include "ctl/ConfigFile.h"
#include "ctl/RegularFile.h"
#include "ctl/Table.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Vk35Ctl {

namespace {

const QString FormatName = QStringLiteral("vk35ctl commissioning record 1");
const QString CsvName = QStringLiteral("commissioning.csv");
constexpr int MostNameTries = 1000;

QJsonValue ConfigJson(const std::optional<ModuleConfig>& config)
{
    if (!config)
        return QJsonValue::Null;
    return QJsonDocument::fromJson(ConfigToJson(*config)).object();
}

QJsonArray Texts(const std::vector<std::string>& texts)
{
    QJsonArray array;
    for (const std::string& text : texts)
        array.append(QString::fromStdString(text));
    return array;
}

QJsonObject ChannelJson(const CommissionOutcome& outcome, const CommissionRequest& request, int ch)
{
    QJsonObject channel{{"channel", ch + 1}, {"verdict", QString::fromStdString(VerdictText(outcome.proofs[ch].verdict))}};
    if (outcome.after) {
        const ChannelSettings settings = SettingsOf(*outcome.after, ch);
        channel["enabled"] = settings.enabled;
        channel["lower"] = settings.lower;
        channel["upper"] = settings.upper;
    }
    if (const auto& expected = request.expectations[ch])
        channel["expected"] = QJsonObject{{"value", expected->value}, {"tolerance", expected->tolerance}};
    // A sample is its value, or the fault's text in its place.
    QJsonArray samples;
    for (const Reading& reading : outcome.readings[ch])
        samples.append(reading.value ? QJsonValue(*reading.value) : QJsonValue(QString::fromStdString(reading.text)));
    channel["samples"] = samples;
    QJsonArray checks;
    for (const Check& check : outcome.proofs[ch].checks)
        checks.append(QJsonObject{{"check", QString::fromStdString(check.what)},
                                  {"verdict", check.passed ? "PASS" : "FAIL"},
                                  {"detail", QString::fromStdString(check.detail)}});
    channel["checks"] = checks;
    return channel;
}

std::string Errno(const char* what, const QString& path)
{
    return std::string("cannot ") + what + " " + path.toStdString() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t wrote = ::write(fd, data.constData() + done, static_cast<std::size_t>(data.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

// Makes the rename of a file in it last through a power cut.
void SyncFolder(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString RecordBaseName(const QJsonObject& record)
{
    QString time = record["time"].toString();
    time.remove(QLatin1Char('-')).remove(QLatin1Char(':'));
    time = time.left(time.indexOf(QLatin1Char('.')));
    return QStringLiteral("vk35-%1-%2").arg(record["id"].toInt(), 5, 10, QLatin1Char('0')).arg(time);
}

}  // namespace

QString ResultText(ModuleResult result)
{
    switch (result) {
    case ModuleResult::Pass: return QStringLiteral("PASS");
    case ModuleResult::Fail: return QStringLiteral("FAIL");
    case ModuleResult::Stopped: return QStringLiteral("STOPPED");
    }
    return {};
}

QJsonObject MakeRecord(const CommissionOutcome& outcome, const CommissionRequest& request, const RecordContext& context)
{
    QJsonArray channels;
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        channels.append(ChannelJson(outcome, request, ch));
    QJsonArray failed;
    for (const int ch : outcome.FailedChannels())
        failed.append(QStringLiteral("CH%1").arg(ch));
    return QJsonObject{
        {"format", FormatName},
        {"id", outcome.before && outcome.before->id ? *outcome.before->id : 0},
        {"time", context.time},
        {"operator", context.operatorName},
        {"port", context.port},
        {"device", context.device},
        {"line_before", QString::fromStdString(DescribeLine(outcome.foundAt.line))},
        {"station_before", outcome.foundAt.station},
        {"line", QString::fromStdString(DescribeLine(outcome.endedAt.line))},
        {"station", outcome.endedAt.station},
        {"before", ConfigJson(outcome.before)},
        {"after", ConfigJson(outcome.after)},
        {"written", Texts(outcome.written)},
        {"problems", Texts(outcome.problems)},
        {"retries", outcome.retries},
        {"samples_asked", request.samples},
        {"channels", channels},
        {"failed_channels", failed},
        {"result", ResultText(outcome.Result())},
    };
}

WrittenRecord WriteRecord(const QString& dir, const QJsonObject& record)
{
    if (!QDir().mkpath(dir))
        return {{}, "cannot make the folder " + dir.toStdString()};
    const QByteArray data = QJsonDocument(record).toJson(QJsonDocument::Indented);
    const QString base = QDir(dir).filePath(RecordBaseName(record));
    QByteArray temporary = QFile::encodeName(base + QStringLiteral(".XXXXXX.tmp"));
    const int fd = ::mkstemps(temporary.data(), 4);
    if (fd < 0)
        return {{}, Errno("write into", dir)};
    std::string why = WriteAll(fd, data) && ::fsync(fd) == 0 ? std::string() : Errno("write", QFile::decodeName(temporary));
    if (::close(fd) != 0 && why.empty())
        why = Errno("write", QFile::decodeName(temporary));
    if (!why.empty()) {
        ::unlink(temporary.constData());
        return {{}, why};
    }
    // A hard link, unlike a rename, refuses a name that is taken, so no record is ever replaced.
    for (int n = 1; n <= MostNameTries; ++n) {
        const QString path = base + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".json");
        if (::link(temporary.constData(), QFile::encodeName(path).constData()) == 0) {
            ::unlink(temporary.constData());
            SyncFolder(dir);
            return {path, {}};
        }
        if (errno != EEXIST) {
            const std::string why = Errno("name", path);
            ::unlink(temporary.constData());
            return {{}, why};
        }
    }
    ::unlink(temporary.constData());
    return {{}, "no free name for " + base.toStdString() + ".json"};
}

std::string AppendRecordRow(const QString& dir, const QJsonObject& record, const QString& recordPath)
{
    const QString path = QDir(dir).filePath(CsvName);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Errno("open", path);
    struct stat status {};
    std::string text;
    if (::fstat(fd, &status) == 0 && status.st_size == 0)
        text = CsvLine({"time", "id", "station", "baud", "result", "failed_channels", "record"}) + "\n";
    QStringList failed;
    for (const QJsonValue& ch : record["failed_channels"].toArray())
        failed.append(ch.toString());
    text += CsvLine({record["time"].toString().toStdString(), std::to_string(record["id"].toInt()),
                     std::to_string(record["station"].toInt()),
                     record["line"].toString().section(QLatin1Char(' '), 0, 0).toStdString(),
                     record["result"].toString().toStdString(), failed.join(QLatin1Char(' ')).toStdString(),
                     QFileInfo(recordPath).fileName().toStdString()})
            + "\n";
    // One write: an appended row is never interleaved with another program's.
    const bool whole = WriteAll(fd, QByteArray::fromStdString(text)) && ::fsync(fd) == 0;
    const std::string why = whole ? std::string() : Errno("append to", path);
    ::close(fd);
    return why;
}

RecordFile ReadRecord(const QString& path)
{
    const std::string name = path.toStdString();
    if (QFileInfo(path).isSymLink())
        return {std::nullopt, name + ": a link, not a record"};
    const FileBytes file = ReadRegularFile(name, LargestRecordBytes, "a record");
    if (!file.bytes)
        return {std::nullopt, file.error};
    QJsonParseError parsed{};
    const QJsonDocument document = QJsonDocument::fromJson(*file.bytes, &parsed);
    if (parsed.error == QJsonParseError::IllegalUTF8String)
        return {std::nullopt, name + ": not UTF-8 text (byte " + std::to_string(parsed.offset) + ")"};
    if (document.isNull())
        return {std::nullopt, name + ": not JSON (" + parsed.errorString().toStdString() + " at byte "
                                  + std::to_string(parsed.offset) + ")"};
    if (document.object()["format"].toString() != FormatName)
        return {std::nullopt, name + ": not a commissioning record", true};
    return {document.object(), {}};
}

}  // namespace Vk35Ctl
