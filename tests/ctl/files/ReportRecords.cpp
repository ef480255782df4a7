// Usage: report_records DIR COUNT [SAMPLES]
// Fills DIR with COUNT commissioning records for the report's benchmark and screenshot: one
// module a record, at stations 1 to 247 in turn, a FAIL every 10th and a STOPPED every 50th,
// and every 20th module commissioned a second time, SAMPLES samples a channel (10).
#include "tests/ctl/files/RecordFixture.h"

#include <QDateTime>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: report_records DIR COUNT [SAMPLES]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    const int samples = argc == 4 ? std::atoi(argv[3]) : 10;
    const QDateTime start(QDate(2026, 12, 14), QTime(1, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        RecordFixture::ModuleRun run;
        const bool again = i % 20 == 19;
        run.id = again ? 1000 + i - 19 : 1000 + i;
        run.time = start.addSecs(90LL * i).toString(Qt::ISODateWithMs);
        run.station = 1 + (again ? i - 19 : i) % 247;
        run.result = i % 50 == 14 ? "STOPPED" : i % 10 == 9 ? "FAIL" : "PASS";
        if (run.result == QStringLiteral("STOPPED"))
            run.written = QJsonArray{"CH1 upper_limit_tenths: 1000 -> 1250", "CH1 enable: 关闭 -> 开启"};
        run.operatorName = i % 2 ? QStringLiteral("李工") : QStringLiteral("王工");
        run.samples = samples;
        run.spikeAt = samples > 100 ? samples / 3 : -1;
        if (RecordFixture::Write(dir, run).isEmpty()) {
            std::fprintf(stderr, "report_records: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
