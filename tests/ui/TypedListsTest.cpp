// The editable lists of the real window, typed into with real key presses and input-method
// commits (and the list's own inline completion): what a set button writes and what an AD
// reply is converted by is the entry the box shows, or nothing at all.

#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

QByteArray Wire(const QString& hex)
{
    const Module1::Bytes frame = Module1::AppendCrc(*Module1::HexTextToBytes(hex.toStdString()));
    return QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
}

// Text typed as a user types it: ASCII by key presses, anything else (Chinese, full-width
// forms) committed by the input method, as a Chinese input method delivers it.
void TypeText(QLineEdit* edit, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(edit, ch.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(edit, &commit);
        }
    }
}

const QString ChooseFirst = "请先选择\r\n";

}  // namespace

class TypedListsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempSettings> settings;
    std::unique_ptr<WindowHarness> h;
    Pty* line = nullptr;

    // Empties the list's box and types into it, committing with Enter when asked.
    void Type(QComboBox* list, const QString& text, bool enter)
    {
        QLineEdit* edit = list->lineEdit();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        TypeText(edit, text);
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
    }

    // A mouse click where a user can reach the button; the hidden groups' buttons are pressed
    // in code.
    void Press(const QString& name)
    {
        QPushButton* button = h->Button(name.toLatin1());
        if (button->isVisibleTo(h->window.get()))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            button->click();
    }

private slots:
    void initTestCase() { settings = std::make_unique<TempSettings>(); }

    void init()
    {
        WindowHarness::ClearSettings();
        h = std::make_unique<WindowHarness>();
        line = &h->MapPort(1);
        h->Create();
        h->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h->window.get()));
        h->Open("COM1", "9600");
        h->Find<QLineEdit>("Slaveaddr")->setText("1");
        h->List("CHx")->setCurrentIndex(0);
    }

    void cleanup() { h.reset(); }

    void aSetButtonWritesTheEntryTheBoxShows_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("chosenBefore");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("request");  // empty: P2 and nothing sent
        QTest::addColumn<QString>("shownAfter");

        // clang-format off
        QTest::newRow("exact text")                  << "Analog_type1" << 0 << "4~20mA"    << false << "Command41" << "01 06 00 C8 00 42" << "4~20mA";
        QTest::newRow("exact text, Enter")           << "Analog_type1" << 0 << "0~10V"     << true  << "Command41" << "01 06 00 C8 00 2D" << "0~10V";
        QTest::newRow("other letter case")           << "Analog_type1" << 0 << "0~20MA"    << false << "Command41" << "01 06 00 C8 00 40" << "0~20mA";
        QTest::newRow("other letter case, Enter")    << "Analog_type1" << 0 << "0~10v"     << true  << "Command41" << "01 06 00 C8 00 2D" << "0~10V";
        QTest::newRow("trailing blank")              << "Analog_type1" << 0 << "4~20mA "   << false << "Command41" << "01 06 00 C8 00 42" << "4~20mA";
        QTest::newRow("leading blank, Enter")        << "Analog_type1" << 0 << " 4~20mA"   << true  << "Command41" << "01 06 00 C8 00 42" << "4~20mA";
        QTest::newRow("full-width tilde")            << "Analog_type1" << 0 << "4～20mA"   << false << "Command41" << "01 06 00 C8 00 42" << "4~20mA";
        QTest::newRow("full-width tilde, Enter")     << "Analog_type1" << 0 << "4～20mA"   << true  << "Command41" << "01 06 00 C8 00 42" << "4~20mA";
        QTest::newRow("full-width digits, letters")  << "Analog_type1" << 2 << "２～１０Ｖ" << false << "Command41" << "01 06 00 C8 00 2F" << "2~10V";
        QTest::newRow("names no entry")              << "Analog_type1" << 0 << "4-20mA"    << false << "Command41" << ""                  << "4-20mA";
        QTest::newRow("names no entry, Enter")       << "Analog_type1" << 0 << "5V"        << true  << "Command41" << ""                  << "5V";
        QTest::newRow("empty text")                  << "Analog_type1" << 0 << ""          << false << "Command41" << ""                  << "";
        QTest::newRow("enable: trailing blank")      << "CV_EN"        << 1 << "关闭 "     << false << "Command42" << "01 06 02 58 00 00" << "关闭";
        QTest::newRow("enable: blank inside")        << "CV_EN"        << 1 << "关 闭"     << false << "Command42" << ""                  << "关 闭";
        QTest::newRow("sensor enable: Enter")        << "Sensor_EN"    << 0 << "开启"      << true  << "Command45" << "01 06 02 58 00 01" << "开启";
        QTest::newRow("sensor type: trailing blank") << "Array_type"   << 1 << "K "        << false << "Command26" << "01 06 00 DC 00 10" << "K";
        QTest::newRow("sensor type: lower case")     << "Array_type"   << 0 << "pt1000"    << false << "Command26" << "01 06 00 DC 00 01" << "PT1000";
        // clang-format on
    }

    void aSetButtonWritesTheEntryTheBoxShows()
    {
        QFETCH(QString, list);
        QFETCH(int, chosenBefore);
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QString, button);
        QFETCH(QString, request);
        QFETCH(QString, shownAfter);

        QComboBox* box = h->List(list.toLatin1());
        const QStringList entries = h->Entries(list.toLatin1());
        box->setCurrentIndex(chosenBefore);
        Type(box, typed, enter);
        Press(button);

        if (request.isEmpty()) {
            QCOMPARE(h->messages.size(), std::size_t{1});
            QCOMPARE(h->messages[0].text, ChooseFirst);
            QVERIFY(line->ReadFor(200).isEmpty());
            QCOMPARE(box->currentIndex(), -1);
        } else {
            const QByteArray expected = Wire(request);
            QCOMPARE(line->Read(static_cast<int>(expected.size()), 5000).toHex(' '), expected.toHex(' '));
            QVERIFY(h->messages.empty());
            QCOMPARE(box->itemText(box->currentIndex()), shownAfter);
        }
        QCOMPARE(box->currentText(), shownAfter);
        QCOMPARE(h->Entries(list.toLatin1()), entries);
    }

    void anAdReplyIsConvertedByTheTypeTheBoxShows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("value");

        QTest::newRow("full-width tilde") << "4～20mA" << false << "20.000mA";
        QTest::newRow("trailing blank, Enter") << "4~20mA " << true << "20.000mA";
        QTest::newRow("names no entry") << "4-20mA" << false << "---";
    }

    void anAdReplyIsConvertedByTheTypeTheBoxShows()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QString, value);

        QComboBox* types = h->List("Analog_type1");
        types->setCurrentIndex(0);
        Type(types, typed, enter);
        Press("Command47");
        QCOMPARE(line->Read(8, 5000).size(), 8);
        line->Write(Wire("01 03 02 FF FF"));

        QTRY_COMPARE_WITH_TIMEOUT(h->Find<QLineEdit>("CH_data16Bit")->text(), QString("65535"), 5000);
        QCOMPARE(h->Find<QLabel>("MAV")->text(), value);
    }
};

QTEST_MAIN(TypedListsTest)
#include "TypedListsTest.moc"
