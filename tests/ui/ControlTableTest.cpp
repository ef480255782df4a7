// Walks every control of the main window and compares it with the window's
// control table: class, parent, place and size, text, tooltip, font, and
// whether it is hidden. Positions and sizes are written in twips, as the
// table gives them, so a slip in converting them to pixels shows up here.

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/support/TempSettings.h"
#include "tests/support/WindowHarness.h"

namespace {

// The real window, loaded with one port so that no message box interrupts the load.
std::unique_ptr<WindowHarness> CreateWindowUnderTest()
{
    auto harness = std::make_unique<WindowHarness>();
    harness->MapPort(1);
    harness->Create();
    return harness;
}

enum Flag : unsigned {
    Plain = 0,
    Centred = 1u << 0,
    Editable = 1u << 1,
    Hidden = 1u << 2,
    Highlight = 1u << 3,  // frame caption in the highlight colour
    Bold = 1u << 4,
    Blue = 1u << 5,
    FilledByCode = 1u << 6,  // the window's start-up fills it; the form leaves it empty
};

struct Control {
    const char* name;
    const char* kind;
    const char* parent;
    int x, y, w, h;    // twips
    QStringList text;  // caption or text; a list's entries
    double pointSize;  // 0: the window's
    const char* toolTip;
    unsigned flags;
};

const double kWindowPointSize = 14.25;
const char* const kWindowFamily = "宋体";

// clang-format off
const std::vector<Control> kControls = {
    {"Command13", "QPushButton", "frmMain", 7080, 1080, 1335, 495, {"复位通信参数"}, 9, "在模块上电2秒内发送指令可进行波特率，校验，停止位，站地址复位成9600，8 N 1 1", Plain},
    {"Frame19", "QGroupBox", "frmMain", 6840, 5400, 2895, 810, {"实时AD值（16Bit)NEVRA协议"}, 10.5, "", Highlight},
    {"CH_data16BitNV", "QLineEdit", "Frame19", 105, 315, 1695, 375, {}, 0, "读取前先选择通道和读取输取输入类型，否则显示的值将会不对", Centred},
    {"Command52", "QPushButton", "Frame19", 1920, 315, 855, 375, {"读取"}, 0, "", Plain},
    {"Frame14", "QGroupBox", "frmMain", 6840, 3000, 2895, 810, {"实时AD值（16Bit)协议1"}, 10.5, "", Highlight},
    {"CH_data16Bit", "QLineEdit", "Frame14", 105, 315, 1695, 375, {}, 0, "读取前先选择通道和读取输取输入类型，否则显示的值将会不对", Centred},
    {"Command47", "QPushButton", "Frame14", 1920, 315, 855, 375, {"读取"}, 0, "", Plain},
    {"Frame17", "QGroupBox", "frmMain", 6840, 3960, 2895, 810, {"实时AD值（16Bit)协议2"}, 10.5, "", Highlight},
    {"Command46", "QPushButton", "Frame17", 1920, 315, 855, 375, {"读取"}, 0, "", Plain},
    {"CH_data16BitX2", "QLineEdit", "Frame17", 105, 315, 1695, 375, {}, 0, "读取前先选择通道和读取输取输入类型，否则显示的值将会不对", Centred},
    {"Frame13", "QGroupBox", "frmMain", 10680, 7440, 3375, 825, {"传感器输入使能"}, 10.5, "", Hidden | Highlight},
    {"Command45", "QPushButton", "Frame13", 120, 375, 855, 375, {"设置"}, 0, "", Plain},
    {"Command44", "QPushButton", "Frame13", 2400, 375, 855, 375, {"读取"}, 0, "", Plain},
    {"Sensor_EN", "QComboBox", "Frame13", 1080, 375, 1215, 330, {"关闭", "开启"}, 10.5, "", Editable},
    {"Frame12", "QGroupBox", "frmMain", 3360, 5400, 3375, 825, {"模拟量输入使能"}, 10.5, "", Highlight},
    {"CV_EN", "QComboBox", "Frame12", 1080, 375, 1215, 330, {"关闭", "开启"}, 10.5, "", Editable},
    {"Command43", "QPushButton", "Frame12", 2400, 375, 855, 375, {"读取"}, 0, "", Plain},
    {"Command42", "QPushButton", "Frame12", 120, 360, 855, 375, {"设置"}, 0, "", Plain},
    {"Frame10", "QGroupBox", "frmMain", 6840, 1920, 1575, 810, {"通道选择"}, 10.5, "", Highlight},
    {"CHx", "QComboBox", "Frame10", 120, 360, 1215, 330, {"CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8"}, 10.5, "先选择后操作", Plain},
    {"Frame9", "QGroupBox", "frmMain", 3360, 3960, 3375, 1335, {"物理量设置"}, 10.5, "", Highlight},
    {"Conversion_H", "QLineEdit", "Frame9", 1320, 360, 855, 375, {"1"}, 0, "-3276.8~+3276.7", Centred},
    {"Command51", "QPushButton", "Frame9", 2280, 360, 975, 375, {"上限读取"}, 10.5, "", Plain},
    {"Command50", "QPushButton", "Frame9", 120, 360, 1095, 375, {"上限设置"}, 10.5, "", Plain},
    {"Conversion_L", "QLineEdit", "Frame9", 1320, 840, 855, 375, {"1"}, 0, "-3276.8~+3276.7", Centred},
    {"Command49", "QPushButton", "Frame9", 2280, 840, 975, 375, {"下限读取"}, 10.5, "", Plain},
    {"Command48", "QPushButton", "Frame9", 120, 840, 1095, 375, {"下限设置"}, 10.5, "", Plain},
    {"Frame8", "QGroupBox", "frmMain", 10680, 8400, 2895, 855, {"传感器输入类型"}, 10.5, "", Hidden},
    {"Command26", "QPushButton", "Frame8", 120, 360, 735, 375, {"设置"}, 0, "", Plain},
    {"Command27", "QPushButton", "Frame8", 2040, 360, 735, 375, {"读取"}, 0, "", Plain},
    {"Array_type", "QComboBox", "Frame8", 975, 360, 960, 330, {"PT100", "PT1000", "K", "J", "R", "S", "T", "E", "B", "N"}, 10.5, "", Editable},
    {"Frame15", "QGroupBox", "frmMain", 4560, 1080, 975, 810, {"站地址"}, 10.5, "", Plain},
    {"Slaveaddr", "QLineEdit", "Frame15", 105, 315, 735, 375, {"0"}, 0, "需要配置的设备的站地址，广播请用0", Centred},
    {"Command59", "QPushButton", "frmMain", 8520, 1080, 1335, 615, {"重启模块"}, 0, "", Plain},
    {"Frame11", "QGroupBox", "frmMain", 240, 7560, 2895, 810, {"ID"}, 10.5, "", Plain},
    {"random_ID", "QLineEdit", "Frame11", 105, 315, 1695, 375, {}, 0, "随机ID，会重复", Centred},
    {"Command58", "QPushButton", "Frame11", 1920, 315, 855, 375, {"读取"}, 0, "", Plain},
    {"Frame23", "QGroupBox", "frmMain", 6840, 6600, 3135, 795, {"校验"}, 10.5, "", Plain},
    {"usart_PS", "QComboBox", "Frame23", 960, 240, 1095, 330, {"NONE", "ODD", "EVEN"}, 10.5, "", Plain},
    {"Command57", "QPushButton", "Frame23", 2280, 240, 735, 375, {"读取"}, 0, "", Plain},
    {"Command60", "QPushButton", "Frame23", 120, 240, 735, 375, {"设置"}, 0, "", Plain},
    {"Frame24", "QGroupBox", "frmMain", 3360, 7560, 3135, 855, {"停止位"}, 10.5, "", Plain},
    {"Command64", "QPushButton", "Frame24", 120, 360, 735, 375, {"设置"}, 0, "", Plain},
    {"Command65", "QPushButton", "Frame24", 2280, 360, 735, 375, {"读取"}, 0, "", Plain},
    {"usart_stop", "QComboBox", "Frame24", 960, 360, 1215, 330, {"1.0", "1.5", "2.0"}, 10.5, "PC端不支持1.5，可使用2.0停止位测试", Plain},
    {"Frame4", "QGroupBox", "frmMain", 3360, 3000, 3375, 825, {"模拟量输入类型设置"}, 10.5, "", Highlight},
    {"Command41", "QPushButton", "Frame4", 120, 375, 855, 375, {"设置"}, 0, "", Plain},
    {"Command40", "QPushButton", "Frame4", 2400, 375, 855, 375, {"读取"}, 0, "", Plain},
    {"Analog_type1", "QComboBox", "Frame4", 1080, 375, 1215, 330, {"0~5V", "1~5V", "0~10V", "2~10V", "0~20mA", "4~20mA"}, 10.5, "", Editable},
    {"Frame6", "QGroupBox", "frmMain", 10680, 9360, 3375, 735, {"模块温度"}, 10.5, "", Hidden},
    {"Command25", "QPushButton", "Frame6", 2400, 240, 855, 375, {"读取"}, 0, "", Plain},
    {"NtcTemp", "QLineEdit", "Frame6", 240, 240, 2055, 375, {}, 0, "", Centred},
    {"Command23", "QPushButton", "frmMain", 8730, 8280, 825, 330, {"CLR"}, 0, "", Plain},
    {"Frame3", "QGroupBox", "frmMain", 240, 2025, 2895, 4500, {"实时物理量"}, 10.5, "", Plain},
    {"CH8", "QLineEdit", "Frame3", 90, 3465, 975, 375, {}, 0, "", Centred},
    {"Command28", "QPushButton", "Frame3", 1200, 3480, 1335, 375, {"读取CH8"}, 0, "", Plain},
    {"CH7", "QLineEdit", "Frame3", 90, 3015, 975, 375, {}, 0, "", Centred},
    {"Command29", "QPushButton", "Frame3", 1200, 3015, 1335, 375, {"读取CH7"}, 0, "", Plain},
    {"CH6", "QLineEdit", "Frame3", 90, 2565, 975, 375, {}, 0, "", Centred},
    {"Command30", "QPushButton", "Frame3", 1200, 2565, 1335, 375, {"读取CH6"}, 0, "", Plain},
    {"Command31", "QPushButton", "Frame3", 1200, 2115, 1335, 375, {"读取CH5"}, 0, "", Plain},
    {"CH5", "QLineEdit", "Frame3", 105, 2115, 975, 375, {}, 0, "", Centred},
    {"Command12", "QPushButton", "Frame3", 405, 3960, 1665, 375, {"读取所有"}, 10.5, "", Plain},
    {"CH4", "QLineEdit", "Frame3", 105, 1665, 975, 375, {}, 0, "", Centred},
    {"Command11", "QPushButton", "Frame3", 1215, 1680, 1335, 375, {"读取CH4"}, 0, "", Plain},
    {"CH3", "QLineEdit", "Frame3", 105, 1215, 975, 375, {}, 0, "", Centred},
    {"Command10", "QPushButton", "Frame3", 1215, 1215, 1335, 375, {"读取CH3"}, 0, "", Plain},
    {"CH2", "QLineEdit", "Frame3", 105, 765, 975, 375, {}, 0, "", Centred},
    {"Command9", "QPushButton", "Frame3", 1215, 765, 1335, 375, {"读取CH2"}, 0, "", Plain},
    {"Command8", "QPushButton", "Frame3", 1215, 315, 1335, 375, {"读取CH1"}, 0, "", Plain},
    {"CH1", "QLineEdit", "Frame3", 120, 315, 975, 375, {}, 0, "", Centred},
    {"Frame2", "QGroupBox", "frmMain", 3360, 2025, 3375, 900, {"满量程校准"}, 10.5, "(-12.8-12.7)", Highlight},
    {"Command3", "QPushButton", "Frame2", 120, 360, 855, 375, {"设置"}, 0, "", Plain},
    {"Command2", "QPushButton", "Frame2", 2400, 360, 855, 375, {"读取"}, 0, "", Plain},
    {"just1", "QLineEdit", "Frame2", 1080, 360, 1215, 375, {"0"}, 0, "设置范围为(-12.8~12.7)", Centred},
    {"Frame7", "QGroupBox", "frmMain", 3360, 6600, 3135, 855, {"波特率"}, 10.5, "", Plain},
    {"bt", "QComboBox", "Frame7", 960, 360, 1215, 330, {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000", "56000", "57600", "115200"}, 10.5, "PC端不支持43000", Plain},
    {"Command7", "QPushButton", "Frame7", 2280, 360, 735, 375, {"读取"}, 0, "", Plain},
    {"Command6", "QPushButton", "Frame7", 120, 360, 735, 375, {"设置"}, 0, "", Plain},
    {"txtMonitor", "QPlainTextEdit", "frmMain", 240, 8520, 9630, 1605, {}, 9, "", FilledByCode},
    {"Frame1", "QGroupBox", "frmMain", 240, 840, 3810, 1095, {"通迅口"}, 9, "", Plain},
    {"Parity", "QComboBox", "Frame1", 2520, 600, 1215, 330, {"None", "Odd", "Even"}, 10.5, "校验", Plain},
    {"StopBit", "QComboBox", "Frame1", 2520, 240, 1215, 330, {"1", "2"}, 10.5, "PC端停止位不支持1.5位停止位", Plain},
    {"Command1", "QPushButton", "Frame1", 4200, 225, 1335, 735, {"自动查找"}, 0, "请先关闭串口", Hidden},
    {"Combt", "QComboBox", "Frame1", 1200, 240, 1215, 330, {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000", "56000", "57600", "115200"}, 10.5, "PC不支持43000波特率", Plain},
    {"ComboPort", "QComboBox", "Frame1", 120, 240, 975, 300, {}, 9, "通信端口", FilledByCode},
    {"cmdOpenPort", "QPushButton", "Frame1", 1440, 585, 585, 345, {"打开"}, 9, "", Plain},
    {"cmdClosePort", "QPushButton", "Frame1", 480, 600, 555, 345, {"关闭"}, 9, "", Plain},
    {"Frame5", "QGroupBox", "frmMain", 240, 6600, 2910, 855, {"站地址设置"}, 10.5, "", Plain},
    {"fhGPRSaddr", "QLineEdit", "Frame5", 1035, 360, 855, 375, {}, 0, "1~255", Centred},
    {"Command20", "QPushButton", "Frame5", 1935, 360, 855, 375, {"读取"}, 0, "", Plain},
    {"Command21", "QPushButton", "Frame5", 75, 360, 855, 375, {"设置"}, 0, "", Plain},
    {"MAV", "QLabel", "frmMain", 6840, 4800, 3135, 495, {"0"}, 21.75, "", Centred},
    {"Label5", "QLabel", "frmMain", 225, 120, 9840, 615, {"VK35 调试软件"}, 27.75, "", Centred | Bold | Blue},
};
// clang-format on

int Pixels(int twips)
{
    return static_cast<int>(std::lround(twips / 15.0));
}

// Buttons, labels and text boxes keep their text in "text"; a frame's
// caption is its title.
QString TextOf(const QWidget* w)
{
    if (auto* frame = qobject_cast<const QGroupBox*>(w))
        return frame->title();
    return w->property("text").toString();
}

QStringList EntriesOf(const QComboBox* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

// Counts strongly coloured pixels whose hue lies near that of `colour`.
// Black or grey text, frame lines and backgrounds carry no hue, so only
// text drawn in a real colour is counted.
int PixelsInHue(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int hueDistance = std::abs(pixel.hsvHue() - colour.hsvHue());
            if (pixel.hsvSaturation() > 100 && std::min(hueDistance, 360 - hueDistance) < 20)
                ++count;
        }
    }
    return count;
}

}  // namespace

class ControlTableTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        harness = CreateWindowUnderTest();
        window = harness->window.get();
        // Fonts and colours given by style rules reach the widgets only once
        // the window has been polished.
        window->ensurePolished();
    }

    void cleanupTestCase() { harness.reset(); }

    void windowHasItsSizeAndFont()
    {
        QCOMPARE(window->objectName(), QStringLiteral("frmMain"));
        QCOMPARE(window->size(), QSize(Pixels(10095), Pixels(10335)));
        QCOMPARE(window->font().family(), QString::fromUtf8(kWindowFamily));
        QCOMPARE(window->font().pointSizeF(), kWindowPointSize);
        QVERIFY(!window->font().bold());
    }

    void controlMatchesTable_data()
    {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < kControls.size(); ++i)
            QTest::newRow(kControls[i].name) << static_cast<int>(i);
    }

    void controlMatchesTable()
    {
        QFETCH(int, row);
        const Control& c = kControls[static_cast<std::size_t>(row)];

        const QList<QWidget*> found = window->findChildren<QWidget*>(c.name);
        QCOMPARE(found.size(), 1);
        QWidget* w = found.first();

        QCOMPARE(w->metaObject()->className(), c.kind);
        QVERIFY(w->parentWidget());
        QCOMPARE(w->parentWidget()->objectName(), QString::fromUtf8(c.parent));
        QCOMPARE(w->geometry(), QRect(Pixels(c.x), Pixels(c.y), Pixels(c.w), Pixels(c.h)));

        if (!(c.flags & FilledByCode)) {
            if (auto* list = qobject_cast<QComboBox*>(w))
                QCOMPARE(EntriesOf(list), c.text);
            else
                QCOMPARE(TextOf(w), c.text.value(0));
        }
        if (auto* list = qobject_cast<QComboBox*>(w))
            QCOMPARE(list->isEditable(), bool(c.flags & Editable));
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QLabel*>(w)) {
            const auto alignment = w->property("alignment").value<Qt::Alignment>();
            QCOMPARE(alignment & Qt::AlignHorizontal_Mask,
                     Qt::Alignment((c.flags & Centred) ? Qt::AlignHCenter : Qt::AlignLeft));
        }

        QCOMPARE(w->toolTip(), QString::fromUtf8(c.toolTip));

        const double pointSize = c.pointSize != 0 ? c.pointSize : kWindowPointSize;
        QCOMPARE(w->font().family(), QString::fromUtf8(kWindowFamily));
        QCOMPARE(w->font().pointSizeF(), pointSize);
        QCOMPARE(w->font().bold(), bool(c.flags & Bold));
        if (auto* list = qobject_cast<QComboBox*>(w)) {
            // The opened list is a window of its own; its entries must still
            // show in the list's font.
            list->view()->window()->ensurePolished();
            QCOMPARE(list->view()->font().family(), QString::fromUtf8(kWindowFamily));
            QCOMPARE(list->view()->font().pointSizeF(), pointSize);
        }

        QCOMPARE(w->isHidden(), bool(c.flags & Hidden));
    }

    void monitorScrollsVertically()
    {
        auto* monitor = window->findChild<QPlainTextEdit*>("txtMonitor");
        QVERIFY(monitor);
        QCOMPARE(monitor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // A vertical bar only: long lines wrap instead of scrolling sideways.
        QCOMPARE(monitor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(monitor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }

    // "CLR" reaches down into the monitor; where they overlap a click must
    // still land on the button.
    void clearButtonLiesAboveMonitor()
    {
        auto* clear = window->findChild<QWidget*>("Command23");
        auto* monitor = window->findChild<QWidget*>("txtMonitor");
        QVERIFY(clear && monitor);
        const QRect overlap = clear->geometry() & monitor->geometry();
        QVERIFY(!overlap.isEmpty());
        QCOMPARE(window->childAt(overlap.center()), clear);
    }

    // Colours are checked on the drawn pixels, so they hold however the form
    // chooses to give them.
    void captionColours_data()
    {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < kControls.size(); ++i) {
            const QByteArray kind = kControls[i].kind;
            if (kind == "QGroupBox" || kind == "QLabel")
                QTest::newRow(kControls[i].name) << static_cast<int>(i);
        }
    }

    void captionColours()
    {
        QFETCH(int, row);
        const Control& c = kControls[static_cast<std::size_t>(row)];
        auto* w = window->findChild<QWidget*>(c.name);
        QVERIFY(w);

        if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            // Only the caption band, above everything the frame holds.
            int top = frame->height();
            for (const QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                top = std::min(top, child->y());
            const QImage caption = frame->grab(QRect(0, 0, frame->width(), top)).toImage();
            const int coloured = PixelsInHue(caption, frame->palette().color(QPalette::Highlight));
            if (c.flags & Highlight)
                QVERIFY2(coloured > 0, "caption not in the highlight colour");
            else
                QCOMPARE(coloured, 0);
        } else {
            const QImage text = w->grab().toImage();
            const int blue = PixelsInHue(text, QColor(Qt::blue));
            if (c.flags & Blue)
                QVERIFY2(blue > 0, "text not blue");
            else
                QCOMPARE(blue, 0);
        }
    }

private:
    TempSettings settings;
    std::unique_ptr<WindowHarness> harness;
    QWidget* window = nullptr;
};

QTEST_MAIN(ControlTableTest)
#include "ControlTableTest.moc"
