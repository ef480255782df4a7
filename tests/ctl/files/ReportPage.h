#pragma once

#include "ctl/files/RecordIndex.h"
#include "ctl/files/Records.h"
#include "ctl/files/ReportHtml.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

// The report's page as the tests of this folder write and read it.
namespace ReportPage {

inline QByteArray Page(const Vk35Ctl::RecordIndex& index)
{
    QByteArray page;
    const std::string why =
        Vk35Ctl::WriteReportPage(index, QStringLiteral("made"), Vk35Ctl::LoadIndexed, [&](const QByteArray& piece) {
            page += piece;
            return true;
        });
    EXPECT_EQ(why, "");
    return page;
}

// The text a reader of the page sees; empty, with a failure, when the page is no sound XHTML.
inline QString ShownText(const QString& page)
{
    QXmlStreamReader xml(page);
    QString shown;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::Characters)
            shown += xml.text();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    return xml.hasError() ? QString() : shown;
}

}  // namespace ReportPage
