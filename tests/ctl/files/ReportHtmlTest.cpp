/*
 * Checks the HTML report built from an index of records. Every text taken from a record, and every
 * translated title, must come out escaped, and when a record can no longer be loaded the page
 * stops with the reason. Page and ShownText from ReportPage build the page and pull out the text a
 * reader would see. A custom QTranslator puts markup into a trend title. WriteReportPage is driven
 * with its own loader and sink. The last test checks that memory stays bounded and that huge texts
 * are cut.
 */
#include "ctl/files/RecordIndex.h"
#include "ctl/files/ReportHtml.h"
#include "tests/ctl/files/RecordFixture.h"
#include "tests/ctl/files/ReportPage.h"
#include "tests/support/ResidentSize.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace Vk35Ctl;
using ReportPage::Page;

TEST(ReportPage, EveryTextFromARecordIsEscaped)
{
    QTemporaryDir dir;
    // Carries a tag, an ampersand and quotes, so any part of the text left unescaped would show
    // up.
    const QString hostile = QStringLiteral("<script>alert('x')</script> & \"李工\"");
    RecordFixture::ModuleRun run;
    run.operatorName = hostile;
    run.problems = QJsonArray{"a <b> problem"};
    run.written = QJsonArray{"CH1 <i>upper_limit_tenths</i>: 1 -> 2"};
    ASSERT_FALSE(RecordFixture::Write(dir.path(), run).isEmpty());
    const QString html = QString::fromUtf8(Page(IndexRecords(dir.path())));
    // Checked on the raw HTML: none of the markup from the record may reach the page as tags.
    EXPECT_FALSE(html.contains("<script"));
    EXPECT_FALSE(html.contains("<b>"));
    EXPECT_FALSE(html.contains("<i>"));
    const QString shown = ReportPage::ShownText(html);
    // The reader still sees the texts as typed, so they are escaped rather than dropped.
    for (const QString& text : {hostile, QStringLiteral("a <b> problem")})
        EXPECT_TRUE(shown.contains(text)) << text.toStdString();
}

// A trend's title is a text of the run's language, and a translation may hold anything.
class MarkupInTrendTitles : public QTranslator {
public:
    // Reports itself as not empty so that Qt asks it for translations.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Only the trend title of the report context gets markup. Returning an empty string for
        // every other text leaves those untranslated.
        if (QByteArrayView(context) == "report" && QByteArrayView(source) == "CH%1: %2 samples, %3 points drawn")
            return QStringLiteral("<b>CH%1</b> & \"%2\" <%3>");
        return QString();
    }
};

TEST(ReportPage, ATrendsTitleIsEscapedInItsSvg)
{
    int argc = 1;
    char name[] = "ctl_files_tests";
    char* argv[] = {name, nullptr};
    // installTranslator works through a QCoreApplication, so one exists for the length of the
    // test.
    const QCoreApplication app(argc, argv);
    MarkupInTrendTitles translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    QTemporaryDir dir;
    RecordFixture::ModuleRun run;
    run.samples = 10;
    ASSERT_FALSE(RecordFixture::Write(dir.path(), run).isEmpty());
    const QString html = QString::fromUtf8(Page(IndexRecords(dir.path())));
    // Removed as soon as the page is built, while the translator on the stack still exists.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_FALSE(html.contains("<b>"));
    // Ten samples, each a stretch of its own, so ten points drawn.
    EXPECT_TRUE(ReportPage::ShownText(html).contains(QStringLiteral("<b>CH1</b> & \"10\" <10>")));
}

TEST(ReportPage, ARecordThatCannotBeReadAgainEndsThePageWithWhy)
{
    QTemporaryDir dir;
    for (int id : {1, 2, 3})
        ASSERT_FALSE(RecordFixture::Write(dir.path(), RecordFixture::Module(id, QStringLiteral("2026-12-14T0%1:00:00.000Z").arg(id), id, "PASS"))
                         .isEmpty());
    const RecordIndex index = IndexRecords(dir.path());
    int loads = 0;
    // Fails on the second load with a made-up reason and passes the other loads to LoadIndexed.
    const auto secondGone = [&](const IndexedRecord& entry, std::string& why) -> std::optional<CommissioningRecord> {
        if (++loads == 2) {
            why = entry.file.toStdString() + ": gone";
            return std::nullopt;
        }
        return LoadIndexed(entry, why);
    };
    QByteArray page;
    // The sink returns true for each piece, so it is the failed load, not the sink, that stops the
    // page.
    const std::string why = WriteReportPage(index, QStringLiteral("made"), secondGone, [&](const QByteArray& piece) {
        page += piece;
        return true;
    });
    EXPECT_NE(why.find(": gone"), std::string::npos) << why;
    // A page cut off by a failed load is never closed, so it cannot pass for a complete report.
    EXPECT_FALSE(page.contains("</html>"));
}

TEST(ReportPage, AWriteOfUnknownResultIsShownWithTheValueAsked)
{
    namespace Reg = RegisterMap::Register;
    QTemporaryDir dir;
    CommissioningRecord record = RecordFixture::Record(RecordFixture::Module(7, "2026-12-14T01:00:00.000Z", 7, "FAIL"));
    record.unknown = {{"CH2 upper_limit_tenths", RegisterMap::ChannelRegister(Reg::UpperLimit, 1), 801},
                      {"CH3 lower_limit_tenths", RegisterMap::ChannelRegister(Reg::LowerLimit, 2),
                       static_cast<std::uint16_t>(-125)},
                      {"station", Reg::StationAddress, 250}};
    ASSERT_FALSE(WriteRecord(dir.path(), record).path.isEmpty());
    const QString shown = ReportPage::ShownText(QString::fromUtf8(Page(IndexRecords(dir.path()))));
    EXPECT_TRUE(shown.contains("neither the echo nor a read-back came")) << shown.toStdString();
    // The values asked are shown in the field's unit: 801 tenths appear as 80.1, and -125 tenths
    // as -12.5.
    EXPECT_TRUE(shown.contains("CH2 upper limit: 80.1")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("CH3 lower limit: -12.5")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("station: 250")) << shown.toStdString();
}

// A field filled with a whole file costs the report no more than its cut: the page shows the
// record with the field cut and marked, and memory does not grow with each such record.
TEST(ReportPage, AHugeTextIsCutAndMarkedAndTheReportStaysBounded)
{
    constexpr int Records = 8;
    // Each operator text is 8 MiB less 64 KiB of characters, so eight records together are far
    // larger than the 100 MiB limit below.
    constexpr qsizetype Huge = 8 * 1024 * 1024 - 64 * 1024;
    QTemporaryDir dir;
    for (int id = 1; id <= Records; ++id) {
        RecordFixture::ModuleRun run =
            RecordFixture::Module(id, QStringLiteral("2026-12-14T0%1:00:00.000Z").arg(id), id, "PASS");
        run.operatorName = QString(Huge, QLatin1Char('x'));
        ASSERT_FALSE(RecordFixture::Write(dir.path(), run).isEmpty());
    }
    // The peak resident size is reset, so that PeakResidentKb measures only the indexing and the
    // page.
    if (!ForgetPeakResident())
        GTEST_SKIP() << "the kernel does not let a process start its peak again";
    const long before = ResidentKb();
    const RecordIndex index = IndexRecords(dir.path());
    ASSERT_EQ(index.records.size(), std::size_t{Records});
    const QByteArray page = Page(index);
    const long grown = PeakResidentKb() - before;
    // One record read at a time: its bytes, its parse and its texts, some 40 MiB; held all at
    // once, the eight would take ten times that.
    EXPECT_LT(grown, 100 * 1024) << grown << " kB";

    const QString shown = ReportPage::ShownText(QString::fromUtf8(page));
    // The cut text is LongestReportText characters, then an ellipsis and the full length. For
    // example, a text of 8,323,072 characters ends with "… [8323072 characters in all]".
    const QString cut = QString(LongestReportText, QLatin1Char('x')) + QStringLiteral("… [%1 characters in all]").arg(Huge);
    EXPECT_TRUE(shown.contains(cut));
    // One character more than the cut must not appear anywhere, so the text is cut at exactly
    // LongestReportText.
    EXPECT_FALSE(shown.contains(QString(LongestReportText + 1, QLatin1Char('x'))));
    // Each record is still shown by its ID and station despite its cut field.
    for (int id = 1; id <= Records; ++id)
        EXPECT_TRUE(shown.contains(QStringLiteral("ID %1 · station %1").arg(id))) << id;
}
