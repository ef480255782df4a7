#include "ctl/files/Records.h"

#include "ctl/files/CsvFile.h"
#include "ctl/files/RegularFile.h"
#include "ctl/text/ErrnoText.h"
#include "ctl/text/Tr.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>

namespace Vk35Ctl {

namespace {

const QString CsvName = QStringLiteral("commissioning.csv");
const QString LockName = QStringLiteral("commissioning.lock");
// A row is some 200 bytes: room for tens of thousands of modules.
constexpr std::size_t LargestTable = 16 * 1024 * 1024;
constexpr int MostNameTries = 1000;

// A row of commissioning.csv.
struct TableRow {
    std::string time, id, station, baud, result, failedChannels, record, operatorName, port, reason, host;
};
// Each column once, in the table's order: its header and its field.
const struct {
    const char* header;
    std::string TableRow::*field;
} Columns[] = {
    {"time", &TableRow::time},
    {"id", &TableRow::id},
    {"station", &TableRow::station},
    {"baud", &TableRow::baud},
    {"result", &TableRow::result},
    {"failed_channels", &TableRow::failedChannels},
    {"record", &TableRow::record},
    {"operator", &TableRow::operatorName},
    {"port", &TableRow::port},
    {"reason", &TableRow::reason},
    // Last, so that a table begun before it reads as it did: its rows simply lack it.
    {"host", &TableRow::host},
};
const std::string ReservedMark = "RESERVED";
// A station the ID holds besides those it held: for another module with the same ID, or for
// one of several such modules moving on, since the table cannot tell which one gave its up.
const std::string ReservedAlsoMark = "RESERVED ALSO";
// The lock is held for a read and an append; one held longer belongs to a program that hangs.
constexpr auto LongestLockWait = std::chrono::seconds(10);
constexpr auto LockRetry = std::chrono::milliseconds(10);

// A failed call's sentence, with the path as %1 and the system's words for errno as %2.
const char* const CannotLock = QT_TRANSLATE_NOOP("files", "cannot lock %1: %2");
const char* const CannotWriteRecordInto = QT_TRANSLATE_NOOP("files", "cannot write a record into %1: %2");
const char* const CannotMakeRecordsFolder = QT_TRANSLATE_NOOP("files", "cannot make the records folder %1: %2");

std::string Errno(const char* sentence, const QString& path)
{
    const int error = errno;
    return Tr("files", sentence).arg(path).arg(ErrnoText(error));
}

// Makes `dir` and the folders above it that are missing; false with errno set when it cannot,
// so that the message can say why (a read-only disk, no permission, a file in the way).
bool MakeFolder(const QString& dir)
{
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(QDir::cleanPath(dir)).toStdString(), error);
    if (!error)
        return true;
    errno = error.value();
    return false;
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

// A record's size, generously: the configurations and checks, and each sample as text.
std::size_t RecordBytes(int samples)
{
    constexpr std::size_t Fixed = 32 * 1024;
    constexpr std::size_t PerSample = 32;
    return Fixed + static_cast<std::size_t>(std::max(samples, 0)) * RegisterMap::ChannelCount * PerSample;
}

// A new file in `dir` under a name of its own (`name`), made with the user's umask: the
// descriptor, or -1 with errno.
int MakeFileInside(const QString& dir, const QString& prefix, QByteArray& name)
{
    for (int n = 0; n < MostNameTries; ++n) {
        name = QFile::encodeName(QDir(dir).filePath(
            QStringLiteral("%1.%2.tmp")
                .arg(prefix)
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// An advisory lock on dir/commissioning.lock for as long as it lives; `error` says why none.
// Between machines it holds only where the file system carries locks between them.
class FolderLock {
public:
    explicit FolderLock(const QString& dir)
    {
        const QString path = QDir(dir).filePath(LockName);
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                      0666);
        struct stat status {};
        if (m_fd < 0 || ::fstat(m_fd, &status) != 0) {
            error = Errno(CannotLock, path);
            return;
        }
        if (!S_ISREG(status.st_mode)) {
            error = Tr("files", "cannot lock %1: it is not a regular file").arg(path);
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + LongestLockWait;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                error = Errno(CannotLock, path);
                return;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                error = Tr("files", "cannot lock %1: another program has held it for %2 s")
                            .arg(path)
                            .arg(LongestLockWait.count());
                return;
            }
            std::this_thread::sleep_for(LockRetry);
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    std::string error;

private:
    int m_fd = -1;
};

// Appends one row to dir/commissioning.csv, on the disk when this returns; the caller holds
// the folder's lock. Empty, or why not.
std::string AppendRow(const QString& dir, const TableRow& row)
{
    std::vector<std::string> header;
    std::vector<std::string> cells;
    for (const auto& [name, field] : Columns) {
        header.push_back(name);
        cells.push_back(row.*field);
    }
    CsvAppendFile csv;
    if (std::string why = csv.Open(QDir(dir).filePath(CsvName), header); !why.empty())
        return why;
    return csv.Append(cells, CsvAppendFile::Durability::Synced);
}

// The place of a field's column in the table.
std::size_t ColumnOf(std::string TableRow::*field)
{
    std::size_t column = 0;
    while (Columns[column].field != field)
        ++column;
    return column;
}

// Why the module did not pass, in a line: what kept it from passing, else the first failed
// check of each failed channel.
std::string ReasonText(const CommissioningRecord& record)
{
    QStringList reasons = record.problems;
    if (reasons.isEmpty()) {
        for (const RecordChannel& channel : record.channels) {
            const auto failed = std::find_if(channel.checks.begin(), channel.checks.end(),
                                             [](const RecordCheck& check) { return !check.passed; });
            if (failed != channel.checks.end())
                reasons.append(QStringLiteral("CH%1 %2: %3").arg(channel.channel).arg(failed->check, failed->detail));
        }
    }
    for (const UnknownWrite& write : record.unknown)
        reasons.append(QStringLiteral("unknown whether written: %1 = %2")
                           .arg(QString::fromStdString(write.field))
                           .arg(AskedText(write)));
    return reasons.join(QStringLiteral("; ")).toStdString();
}

QString RecordBaseName(const CommissioningRecord& record)
{
    QString time = record.time;
    time.remove(QLatin1Char('-')).remove(QLatin1Char(':'));
    time = time.left(time.indexOf(QLatin1Char('.')));
    return QStringLiteral("vk35-%1-%2").arg(record.id, 5, 10, QLatin1Char('0')).arg(time);
}

}  // namespace

std::string RecordsFolderProblem(const QString& dir, int samples)
{
    struct stat status {};
    if (::stat(QFile::encodeName(dir).constData(), &status) == 0 && !S_ISDIR(status.st_mode))
        return Tr("files", "the records folder %1 is not a folder").arg(dir);
    if (!MakeFolder(dir))
        return Errno(CannotMakeRecordsFolder, dir);
    // A record of this size, written for real, proves the folder writable and not full
    // where permissions say nothing (root, a read-only mount) and free space is shared.
    const QByteArray probe(static_cast<qsizetype>(RecordBytes(samples)), ' ');
    QByteArray name;
    const int fd = MakeFileInside(dir, QStringLiteral(".vk35-probe"), name);
    if (fd < 0)
        return Errno(CannotWriteRecordInto, dir);
    std::string why = WriteAll(fd, probe) && ::fsync(fd) == 0 ? std::string() : Errno(CannotWriteRecordInto, dir);
    if (::close(fd) != 0 && why.empty())
        why = Errno(CannotWriteRecordInto, dir);
    ::unlink(name.constData());
    if (!why.empty())
        return why;
    return ReadStationTable(dir).error;
}

WrittenRecord WriteRecord(const QString& dir, const CommissioningRecord& record)
{
    if (!MakeFolder(dir))
        return {{}, Errno(QT_TRANSLATE_NOOP("files", "cannot make the folder %1: %2"), dir)};
    const QByteArray data = QJsonDocument(RecordToJson(record)).toJson(QJsonDocument::Indented);
    const QString base = QDir(dir).filePath(RecordBaseName(record));
    QByteArray temporary;
    const int fd = MakeFileInside(dir, RecordBaseName(record), temporary);
    if (fd < 0)
        return {{}, Errno(QT_TRANSLATE_NOOP("files", "cannot write into %1: %2"), dir)};
    // Named as the record it was to become: the temporary file is gone when this is read.
    const QString intended = base + QStringLiteral(".json");
    std::string why = WriteAll(fd, data) && ::fsync(fd) == 0 ? std::string() : CannotWrite(intended, errno);
    if (::close(fd) != 0 && why.empty())
        why = CannotWrite(intended, errno);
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
            const std::string why = Errno(QT_TRANSLATE_NOOP("files", "cannot name %1: %2"), path);
            ::unlink(temporary.constData());
            return {{}, why};
        }
    }
    ::unlink(temporary.constData());
    return {{}, Tr("files", "no free name for %1.json").arg(base)};
}

namespace {

// The table's row for `id` at `row.station`, read in order.
void Note(IdStations& stations, const HeldStation& row, bool also)
{
    const auto same = std::find_if(stations.held.begin(), stations.held.end(),
                                   [&](const HeldStation& held) { return held.station == row.station; });
    if (same != stations.held.end()) {
        *same = row;
        stations.last = static_cast<std::size_t>(same - stations.held.begin());
    } else if (also || stations.held.empty()) {
        stations.held.push_back(row);
        stations.last = stations.held.size() - 1;
    } else {
        // The module moved on (--station): the station it held is free again.
        stations.held[stations.last] = row;
    }
}

// The station for the claim: the module's own when it keeps it, else the first from `from`
// up to `highest` that no other module holds; nothing when none is left.
std::optional<int> ChooseStation(const StationTable& table, const StationClaim& claim, const HeldStation* own)
{
    if (own && claim.reuse)
        return own->station;
    std::set<int> taken;
    for (const auto& [id, stations] : table.byId)
        for (const HeldStation& held : stations.held)
            if (&held != own)
                taken.insert(held.station);
    for (int station = claim.from; station <= claim.highest; ++station)
        if (!taken.count(station))
            return station;
    return std::nullopt;
}

}  // namespace

const HeldStation& IdStations::Of(std::optional<int> answersAt) const
{
    const auto there = std::find_if(held.begin(), held.end(),
                                    [&](const HeldStation& station) { return station.station == answersAt; });
    return there != held.end() ? *there : held.at(last);
}

StationTable ReadStationTable(const QString& dir)
{
    const QString path = QDir(dir).filePath(CsvName);
    StationTable table;
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return table;
    const FileBytes file = ReadRegularFile(path.toStdString(), LargestTable, FileKind::CommissioningTable);
    if (!file.bytes) {
        table.error = file.error.shown;
        return table;
    }
    const auto rows = CsvRows(*file.bytes);
    const std::size_t hostColumn = ColumnOf(&TableRow::host);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (row.size() <= ColumnOf(&TableRow::result))
            continue;
        bool idRead = false;
        bool stationRead = false;
        const uint id = row[ColumnOf(&TableRow::id)].toUInt(&idRead);
        const int station = row[ColumnOf(&TableRow::station)].toInt(&stationRead);
        if (!idRead || !stationRead || id > 0xFFFF)
            continue;
        const QString host = row.size() > hostColumn ? row[hostColumn] : QString();
        Note(table.byId[static_cast<std::uint16_t>(id)], {station, host, row[ColumnOf(&TableRow::time)]},
             row[ColumnOf(&TableRow::result)].toStdString() == ReservedAlsoMark);
    }
    return table;
}

int LastStationFrom(int first)
{
    constexpr int LastModbusStation = 247;
    constexpr int LastModuleStation = 255;
    return first <= LastModbusStation ? LastModbusStation : LastModuleStation;
}

Reservation ReserveStation(const QString& dir, const StationClaim& claim, const RecordContext& context)
{
    const FolderLock lock(dir);
    if (!lock.error.empty())
        return {std::nullopt, lock.error, {}, {}};
    const StationTable table = ReadStationTable(dir);
    if (!table.error.empty())
        return {std::nullopt, table.error, {}, {}};
    Reservation reservation;
    const HeldStation* own = nullptr;
    bool also = claim.newModule;
    if (const auto id = table.byId.find(claim.id); id != table.byId.end()) {
        reservation.heldBefore = id->second.held;
        if (!claim.newModule) {
            own = &id->second.Of(claim.answersAt);
            reservation.sameModule = *own;
            // Which of several modules of one ID gave its station up, the table could not tell.
            also = !claim.reuse && id->second.held.size() > 1;
        }
    }
    reservation.station = ChooseStation(table, claim, own);
    if (!reservation.station)
        return {std::nullopt,
                Tr("files", "no station from %1 to %2 is free in %3")
                    .arg(claim.from)
                    .arg(claim.highest)
                    .arg(QDir(dir).filePath(CsvName)),
                reservation.heldBefore, reservation.sameModule};
    TableRow row;
    row.time = context.time.toStdString();
    row.id = std::to_string(claim.id);
    row.station = std::to_string(*reservation.station);
    row.result = also ? ReservedAlsoMark : ReservedMark;
    row.operatorName = context.operatorName.toStdString();
    row.port = context.port.toStdString();
    row.host = context.host.toStdString();
    if (std::string why = AppendRow(dir, row); !why.empty())
        return {std::nullopt, std::move(why), reservation.heldBefore, reservation.sameModule};
    return reservation;
}

std::string AppendRecordRow(const QString& dir, const CommissioningRecord& record, const QString& recordPath,
                            int station)
{
    const FolderLock lock(dir);
    if (!lock.error.empty())
        return lock.error;
    TableRow row;
    row.time = record.time.toStdString();
    row.id = std::to_string(record.id);
    row.station = std::to_string(station);
    row.baud = record.line.section(QLatin1Char(' '), 0, 0).toStdString();
    row.result = record.result.toStdString();
    row.failedChannels = record.failedChannels.join(QLatin1Char(' ')).toStdString();
    row.record = QFileInfo(recordPath).fileName().toStdString();
    row.operatorName = record.operatorName.toStdString();
    row.port = record.port.toStdString();
    row.reason = ReasonText(record);
    row.host = record.host.toStdString();
    return AppendRow(dir, row);
}

RecordFile ReadRecord(const QString& path)
{
    const std::string name = path.toStdString();
    if (QFileInfo(path).isSymLink())
        return {std::nullopt, InBoth([&] { return Tr("files", "%1: a link, not a record").arg(name).str(); })};
    const FileBytes file = ReadRegularFile(name, LargestRecordBytes, FileKind::Record);
    if (!file.bytes)
        return {std::nullopt, file.error};
    QJsonParseError parsed{};
    const QJsonDocument document = QJsonDocument::fromJson(*file.bytes, &parsed);
    if (parsed.error == QJsonParseError::IllegalUTF8String)
        return {std::nullopt, InBoth([&] {
                    return Tr("files", "%1: not UTF-8 text (byte %2)").arg(name).arg(parsed.offset).str();
                })};
    if (document.isNull())
        return {std::nullopt, InBoth([&] {
                    return Tr("files", "%1: not JSON (%2 at byte %3)")
                        .arg(name)
                        .arg(parsed.errorString())
                        .arg(parsed.offset)
                        .str();
                })};
    std::optional<CommissioningRecord> record = RecordFromJson(document.object());
    if (!record)
        return {std::nullopt,
                InBoth([&] { return Tr("files", "%1: not a commissioning record").arg(name).str(); }), true};
    return {std::move(record), {}};
}

}  // namespace Vk35Ctl
