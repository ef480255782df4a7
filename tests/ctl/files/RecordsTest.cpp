/*
 * Checks the records folder on disk: the commissioning.csv station table, station reservation,
 * record files and their rows, and the checks made on a folder before it is used. ReserveStation
 * reads the table, picks a station for the claimed module ID and appends a RESERVED row, so the
 * next reader sees that station as taken. ReadStationTable returns what each ID holds. WriteRecord
 * stores a record in a file of its own, and AppendRecordRow adds its row. RecordsFolderProblem
 * must report every way a folder can fail, including a read-only or full file system. Each test
 * works in its own temporary folder.
 */
#include "ctl/files/Records.h"
#include "tests/ctl/files/FileBytes.h"
#include "tests/ctl/files/RecordFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Vk35Ctl;

namespace {

// The UTF-8 byte-order mark. The tests expect it at the start of a table this code writes, and
// expect a table that already starts with one to keep a single copy.
const QByteArray Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// A table another bench left: module 100 passed at 11 and was later handed 14, module 200
// holds 12 by its reservation alone, module 300 failed at 13.
const QByteArray EarlierTable = "time,id,station,baud,result,failed_channels,record\n"
                                "2026-12-01T08:00:00.000Z,100,11,19200,PASS,,vk35-00100-a.json\n"
                                "2026-12-01T08:05:00.000Z,200,12,,RESERVED,,\n"
                                "2026-12-01T08:06:00.000Z,300,13,19200,FAIL,CH3,vk35-00300-a.json\n"
                                "2026-12-01T09:00:00.000Z,100,14,19200,PASS,,vk35-00100-b.json\n";

// A bench's claim, every field named.
StationClaim Claim(std::uint16_t id, int from, int highest = 247, bool reuse = true, bool newModule = false,
                   std::optional<int> answersAt = std::nullopt)
{
    // The fields go in the declaration order of StationClaim, so this order must follow that
    // struct.
    return {id, from, highest, reuse, newModule, answersAt};
}

// The context of the bench doing the reservation. Its time, operator, port and host are what end
// up in the row it appends.
const RecordContext Bench{QStringLiteral("2026-12-14T01:00:00.000Z"), QStringLiteral("李工"), QStringLiteral("COM1"),
                          QStringLiteral("/dev/pts/9"), QStringLiteral("bench-1")};

}  // namespace

TEST(CommissioningTable, AStationStaysWithItsModuleWhateverItsVerdict)
{
    const struct {
        const char* name;
        std::uint16_t id;
        int from;
        bool reuse;
        int station;
    } cases[] = {
        {"a new module gets the station module 100 gave up", 400, 11, true, 11},
        {"a failed module keeps its station", 300, 11, true, 13},
        {"a reservation alone holds a station", 200, 11, true, 12},
        {"a new module counting from 12 passes every held station", 400, 12, true, 15},
        {"--station counts from its own, past the others", 300, 12, false, 13},
    };
    // Each case runs once on a plain table and once on a table that starts with the byte-order
    // mark, so the mark must not stop the header from being read.
    for (const QByteArray& start : {QByteArray(), Mark}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (start.isEmpty() ? "" : ", the table with a byte-order mark"));
            QTemporaryDir dir;
            FileBytes::Write(dir.filePath("commissioning.csv"), start + EarlierTable);
            const Reservation reserved = ReserveStation(dir.path(), Claim(c.id, c.from, 247, c.reuse), Bench);
            ASSERT_TRUE(reserved.station) << reserved.error;
            EXPECT_EQ(*reserved.station, c.station);
            // The reservation is the table's last row, so the next reader sees it taken.
            const QByteArray after = FileBytes::Read(dir.filePath("commissioning.csv"));
            // The earlier bytes, mark included, are left exactly as they were, so the reservation
            // only appends.
            EXPECT_EQ(after.left(start.size() + EarlierTable.size()), start + EarlierTable);
            // Appending must not add a second mark.
            EXPECT_EQ(after.count(Mark), start.count(Mark));
            EXPECT_EQ(ReadStationTable(dir.path()).byId.at(c.id).Of(std::nullopt).station, c.station);
            // The reserved row has empty baud, failed channels, record and reason, and carries the
            // operator, port and host from Bench.
            EXPECT_TRUE(after.endsWith(QStringLiteral(",%1,%2,,RESERVED,,,李工,COM1,,bench-1\n").arg(c.id).arg(c.station).toUtf8()))
                << after.toStdString();
        }
    }
}

TEST(CommissioningTable, NoStationLeftIsSaid)
{
    QTemporaryDir dir;
    FileBytes::Write(dir.filePath("commissioning.csv"), EarlierTable);
    // Counting from 12 to a highest of 14 finds 12, 13 and 14 all held by other modules, so no
    // station is returned.
    const Reservation none = ReserveStation(dir.path(), Claim(400, 12, 14), Bench);
    EXPECT_FALSE(none.station);
    EXPECT_NE(none.error.find("no station from 12 to 14"), std::string::npos) << none.error;
}

TEST(CommissioningTable, ABenchCountsOnFromATemplateInTheReservedStations)
{
    const struct {
        int first;
        std::vector<std::optional<int>> handedOut;  // to three new modules in turn
    } cases[] = {
        {1, {1, 2, 3}},
        {247, {247, std::nullopt, std::nullopt}},
        {248, {248, 249, 250}},
        {250, {250, 251, 252}},
        {255, {255, std::nullopt, std::nullopt}},
    };
    // Each case starts with an empty folder, so its three new IDs compete only with one another.
    for (const auto& c : cases) {
        SCOPED_TRACE("from station " + std::to_string(c.first));
        QTemporaryDir dir;
        // The upper end comes from LastStationFrom. From 247 and from 255 the range is that single
        // station, so only the first module gets one.
        const int last = LastStationFrom(c.first);
        for (std::size_t module = 0; module < c.handedOut.size(); ++module) {
            const Reservation reserved =
                ReserveStation(dir.path(), Claim(static_cast<std::uint16_t>(500 + module), c.first, last), Bench);
            EXPECT_EQ(reserved.station, c.handedOut[module]) << reserved.error;
            if (!reserved.station) {
                // When the range is empty, the error names the range as running from first to
                // first, which means LastStationFrom returned first itself.
                EXPECT_NE(reserved.error.find(QStringLiteral("no station from %1 to %1 is free").arg(c.first).toStdString()),
                          std::string::npos)
                    << reserved.error;
            }
        }
    }
}

// Module 100's ID is held on another computer; --new-module gives a second module with that
// ID a station of its own, and each module then finds its own by where it answers.
TEST(CommissioningTable, ModulesSharingAnIdEachHoldAStation)
{
    QTemporaryDir dir;
    const QString table = dir.filePath("commissioning.csv");
    // Another bench, since hosts were kept, appends to the earlier table.
    FileBytes::Write(table, EarlierTable
                                + "2026-12-02T10:00:00.000Z,100,14,19200,PASS,,vk35-00100-c.json,张工,COM4,,bench-2\n");
    const auto reserve = [&](const StationClaim& claim) {
        const Reservation reserved = ReserveStation(dir.path(), claim, Bench);
        EXPECT_TRUE(reserved.station) << reserved.error;
        return reserved;
    };

    // Without --new-module, module 100 is taken to be the same module and keeps 14, and sameModule
    // names the bench and time of that row.
    const Reservation same = reserve(Claim(100, 11));
    EXPECT_EQ(same.station, 14);
    ASSERT_TRUE(same.sameModule);
    EXPECT_EQ(same.sameModule->host, QStringLiteral("bench-2"));
    EXPECT_EQ(same.sameModule->time, QStringLiteral("2026-12-02T10:00:00.000Z"));
    // A row from before hosts were kept names none.
    const Reservation unnamed = reserve(Claim(300, 11));
    ASSERT_TRUE(unnamed.sameModule);
    EXPECT_TRUE(unnamed.sameModule->host.isEmpty());

    // The first free station: 11, which module 100 gave up for 14.
    const Reservation other = reserve(Claim(100, 11, 247, true, true, 1));
    EXPECT_EQ(other.station, 11);
    EXPECT_FALSE(other.sameModule);
    // heldBefore lists what the ID already held elsewhere, here the 14 on bench-2.
    ASSERT_EQ(other.heldBefore.size(), 1u);
    EXPECT_EQ(other.heldBefore[0].station, 14);
    // A second module with an ID already held is reserved as RESERVED ALSO, which lets the table
    // keep both stations.
    EXPECT_TRUE(FileBytes::Read(table).endsWith(",100,11,,RESERVED ALSO,,,李工,COM1,,bench-1\n"));
    EXPECT_EQ(ReadStationTable(dir.path()).byId.at(100).held.size(), 2u);

    // Each module of the ID keeps the station it answers at; one at neither, the last one's.
    EXPECT_EQ(reserve(Claim(100, 11, 247, true, false, 14)).station, 14);
    EXPECT_EQ(reserve(Claim(100, 11, 247, true, false, 11)).station, 11);
    EXPECT_EQ(reserve(Claim(100, 11, 247, true, false, 1)).station, 11);
    // Neither station is handed to another module, and one of them moving on leaves the other held.
    EXPECT_EQ(reserve(Claim(400, 11)).station, 15);
    // Moving the module that answers at 11 to 20 replaces only that holding, so 14 stays held, and
    // 20, as the latest, is what Of returns without an answer.
    EXPECT_EQ(reserve(Claim(100, 20, 247, false, false, 11)).station, 20);
    const IdStations held = ReadStationTable(dir.path()).byId.at(100);
    EXPECT_TRUE(std::any_of(held.held.begin(), held.held.end(), [](const HeldStation& h) { return h.station == 14; }));
    EXPECT_EQ(held.Of(std::nullopt).station, 20);
}

TEST(CommissioningTable, AWriteOfUnknownResultIsInTheRowsReason)
{
    namespace Reg = RegisterMap::Register;
    QTemporaryDir dir;
    CommissioningRecord record = RecordFixture::Record(RecordFixture::Module(7, "2026-12-14T01:00:00.000Z", 7, "FAIL"));
    record.problems = QStringList{"apply: no reply"};
    // One write to a channel limit and one to the parity register. Neither was confirmed, so the
    // reason has to keep both.
    record.unknown = {{"CH2 upper_limit_tenths", RegisterMap::ChannelRegister(Reg::UpperLimit, 1), 801},
                      {"parity", Reg::Parity, 2}};
    const WrittenRecord written = WriteRecord(dir.path(), record);
    ASSERT_FALSE(written.path.isEmpty()) << written.error;
    // Station 7 is passed for the row, and an empty string means the row was appended.
    ASSERT_TRUE(AppendRecordRow(dir.path(), record, written.path, 7).empty());
    const QStringList rows =
        QString::fromUtf8(FileBytes::Read(dir.filePath("commissioning.csv"))).split('\n', Qt::SkipEmptyParts);
    // One header row plus this record's row, because split drops the empty text after the final
    // newline.
    ASSERT_EQ(rows.size(), 2);
    // The reason joins the problems and each unknown write with "; ". The parity value is shown by
    // name rather than as the number asked, and the trailing comma leaves the last field, the
    // host, empty.
    EXPECT_TRUE(rows[1].endsWith(",apply: no reply; unknown whether written: CH2 upper_limit_tenths = 801; unknown "
                                 "whether written: parity = EVEN,"))
        << rows[1].toStdString();
}

// Every way a folder can fail to keep a record shows before a module is touched.
TEST(RecordsFolder, OnlyAFolderThatCanKeepARecordAndReadItsTableIsTaken)
{
    const struct {
        const char* name;
        std::function<void(const QString& records)> make;
        const char* problem;  // empty: taken
    } cases[] = {
        {"a folder still to be made", [](const QString&) {}, ""},
        {"a file", [](const QString& records) { FileBytes::Write(records, "x"); }, "is not a folder"},
        {"a file where a folder above it belongs",
         [](const QString& records) {
             // The parent folder bench is replaced by a plain file, so making records under it
             // fails.
             const QString bench = QFileInfo(records).path();
             QDir(bench).removeRecursively();
             FileBytes::Write(bench, "x");
         },
         "cannot make the records folder"},
        {"its table a FIFO",
         [](const QString& records) {
             // Makes the folder, so the check reaches the table and finds it is a FIFO.
             QDir().mkpath(records);
             ::mkfifo(QFile::encodeName(records + "/commissioning.csv").constData(), 0666);
         },
         "commissioning.csv is not a regular file"},
        {"its table a link to /dev/zero",
         [](const QString& records) {
             QDir().mkpath(records);
             // A link to a device file must be refused as not a regular file rather than followed
             // and read.
             QFile::link("/dev/zero", records + "/commissioning.csv");
         },
         "commissioning.csv is not a regular file"},
        {"its table a folder", [](const QString& records) { QDir().mkpath(records + "/commissioning.csv"); },
         "commissioning.csv is not a regular file"},
        {"its table far larger than a table can be",
         [](const QString& records) {
             QDir().mkpath(records);
             QFile table(records + "/commissioning.csv");
             table.open(QIODevice::WriteOnly);
             // Resizing to 17 MiB gives a table larger than the limit without writing 17 MiB of
             // data.
             table.resize(17 * 1024 * 1024);
         },
         "commissioning.csv is larger than a commissioning table can be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Records sits one level under bench, so a case can break the parent folder as well as the
        // folder itself.
        const QString records = dir.filePath("bench/records");
        QDir().mkpath(dir.filePath("bench"));
        c.make(records);
        const std::string problem = RecordsFolderProblem(records, 10);
        // An empty problem text means the folder is accepted. In that case it must now exist and
        // be empty, so whatever the check tried out has to be removed afterwards.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
            EXPECT_TRUE(QFileInfo(records).isDir());
            EXPECT_TRUE(QDir(records).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

// Root writes past every permission, so only a file system that refuses shows these.
TEST(RecordsFolder, AReadOnlyOrFullFileSystemIsRefused)
{
    // The mounts go into a private mount namespace so they stay within this process. Where that is
    // not allowed, the test is skipped rather than failed.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace of its own here";
    QTemporaryDir readOnly;
    QTemporaryDir full;
    // A read-only tmpfs and a 64 KiB tmpfs are mounted over the two temporary folders.
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(readOnly.path()).constData(), "tmpfs", MS_RDONLY, "size=1m"), 0);
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(full.path()).constData(), "tmpfs", 0, "size=64k"), 0);
    // Unmounts before the temporary folders are removed, so their removal works on the original
    // folders.
    const auto unmount = qScopeGuard([&] {
        ::umount(QFile::encodeName(readOnly.path()).constData());
        ::umount(QFile::encodeName(full.path()).constData());
    });
    QFile filler(full.filePath("filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(512, 'x');
    // Writes unbuffered 512-byte blocks until one falls short, which leaves the small tmpfs full.
    while (filler.write(block) == block.size()) {
    }
    filler.close();

    EXPECT_NE(RecordsFolderProblem(readOnly.path(), 10).find("Read-only file system"), std::string::npos);
    // When a folder cannot be made on a read-only file system, the exact path and the system's
    // reason are expected.
    EXPECT_EQ(RecordsFolderProblem(readOnly.filePath("bench/records"), 10),
              "cannot make the records folder " + readOnly.filePath("bench/records").toStdString()
                  + ": Read-only file system");
    EXPECT_NE(RecordsFolderProblem(full.path(), 10).find("No space left on device"), std::string::npos);
    // After finding the disk full, the check must leave nothing behind but the filler.
    EXPECT_EQ(QDir(full.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
}

TEST(Records, AFileThatIsNoRecordIsNamedWithWhy)
{
    QTemporaryDir dir;
    const QByteArray record = QJsonDocument(RecordToJson(RecordFixture::Record({}))).toJson();
    FileBytes::Write(dir.filePath("good.json"), record);
    QByteArray latin1 = record;
    // The operator text replaced with Latin-1 bytes.
    latin1.replace("李工", "M\xFCller");
    FileBytes::Write(dir.filePath("latin1.json"), latin1);
    QByteArray overlong = record;
    // Overlong bytes that a strict UTF-8 decoder must refuse.
    overlong.replace("李工", "\xC0\xAF");
    FileBytes::Write(dir.filePath("overlong.json"), overlong);
    // 20 bytes is too few for the JSON to be complete.
    FileBytes::Write(dir.filePath("cut.json"), record.left(20));

    const RecordFile read = ReadRecord(dir.filePath("good.json"));
    ASSERT_TRUE(read.record) << read.error.english;
    EXPECT_EQ(read.record->operatorName, QStringLiteral("李工"));
    const struct {
        const char* name;
        const char* why;
    } refused[] = {{"cut.json", "cut.json: not JSON"},
                   {"latin1.json", "latin1.json: not UTF-8"},
                   {"overlong.json", "overlong.json: not UTF-8"}};
    for (const auto& file : refused) {
        const RecordFile one = ReadRecord(dir.filePath(file.name));
        EXPECT_FALSE(one.record) << file.name;
        EXPECT_NE(one.error.english.find(file.why), std::string::npos) << one.error.english;
    }
}

TEST(Records, ARecordIsNeverOverwrittenAndEachGetsARowAndBothFollowTheUmask)
{
    QTemporaryDir dir;
    // Sets umask 002 so that files the code creates with mode 0666 should come out as 0664. It is
    // restored afterwards so the other tests are not affected.
    const mode_t umaskBefore = ::umask(002);
    const auto restore = qScopeGuard([&] { ::umask(umaskBefore); });
    CommissioningRecord record;
    record.id = 4711;
    record.time = QStringLiteral("2026-12-14T01:02:03.456Z");
    record.station = 1;
    record.line = QStringLiteral("19200 8 N 1");
    record.result = QStringLiteral("FAIL");
    record.operatorName = QStringLiteral("李工");
    record.port = QStringLiteral("COM3");
    record.host = QStringLiteral("bench-1");
    record.failedChannels = QStringList{"CH2", "CH5"};
    RecordChannel open;
    open.channel = 2;
    open.checks.push_back({QStringLiteral("status"), false, QStringLiteral("开路 in 3 of 3")});
    record.channels.push_back(open);
    // CH2 carries a failed check, which gives the row its reason text.
    const WrittenRecord first = WriteRecord(dir.path(), record);
    ASSERT_FALSE(first.path.isEmpty()) << first.error;
    CommissioningRecord second = record;
    second.result = QStringLiteral("PASS");
    second.failedChannels.clear();
    // Same ID and time as the first record. The second file must still get a path of its own, so
    // the first record is kept.
    const WrittenRecord again = WriteRecord(dir.path(), second);
    ASSERT_FALSE(again.path.isEmpty()) << again.error;
    EXPECT_NE(first.path, again.path);
    // The row is given station 11 while the record says 1, and the row must keep the 11.
    ASSERT_TRUE(AppendRecordRow(dir.path(), record, first.path, 11).empty());
    ASSERT_TRUE(AppendRecordRow(dir.path(), second, again.path, 11).empty());

    for (const QString& path : {first.path, again.path})
        EXPECT_TRUE(ReadRecord(path).record) << ReadRecord(path).error.english;
    // No .tmp files may be left beside the records after a write.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.tmp"}, QDir::Files).size(), 0);
    QFile csv(dir.filePath("commissioning.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The table starts with the byte-order mark, followed directly by the header.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFtime,")) << bytes.left(8).toHex().toStdString();
    const QStringList rows = QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], "time,id,station,baud,result,failed_channels,record,operator,port,reason,host");
    // The station it was handed, not the one it answers at after failing.
    EXPECT_EQ(rows[1], "2026-12-14T01:02:03.456Z,4711,11,19200,FAIL,CH2 CH5," + QFileInfo(first.path).fileName()
                           + QStringLiteral(",李工,COM3,CH2 status: 开路 in 3 of 3,bench-1"));
    EXPECT_TRUE(rows[2].contains(",PASS,,"));
    for (const QString& path : {first.path, again.path, csv.fileName()}) {
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        // The two records and the table all show 0664, the permissions the umask allows.
        EXPECT_EQ(status.st_mode & 0777, 0664u) << path.toStdString();
    }

    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // A plain file given as the folder must be refused with an error and no path.
    const WrittenRecord refused = WriteRecord(blocker.fileName(), record);
    EXPECT_TRUE(refused.path.isEmpty());
    EXPECT_FALSE(refused.error.empty());
}
