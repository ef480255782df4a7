#include "app/ProductPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

constexpr int Width = 800;
constexpr int Height = 641;

const QColor Accent(0xF2, 0x9A, 0x1E);
const QColor Navy(0x0A, 0x1A, 0x2E);
const QColor Steel(0x1B, 0x3D, 0x62);
const QColor HousingLight(0xE4, 0xE7, 0xEA);
const QColor HousingShade(0xB9, 0xBE, 0xC4);
const QColor PanelBlue(0x1F, 0x4E, 0x9A);

// The housing as it stands on the rail, and the depth its side shows.
const QRectF Housing(96, 104, 252, 452);
constexpr double Depth = 30;
const QRectF Rail(0, 300, 432, 50);

QFont LatinFont(int pixelSize, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("DejaVu Sans"), QStringLiteral("Helvetica")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont ChineseFont(int pixelSize, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("宋体")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void DrawBackground(QPainter& p)
{
    QLinearGradient sky(0, 0, 0, Height);
    sky.setColorAt(0, Navy);
    sky.setColorAt(1, Steel);
    p.fillRect(0, 0, Width, Height, sky);

    // A fine drawing-office grid, barely there.
    p.setPen(QPen(QColor(255, 255, 255, 10), 1));
    for (int x = 0; x < Width; x += 32)
        p.drawLine(x, 0, x, Height);
    for (int y = 0; y < Height; y += 32)
        p.drawLine(0, y, Width, y);

    QRadialGradient glow(Housing.center(), 360);
    glow.setColorAt(0, QColor(0x4A, 0x86, 0xC5, 110));
    glow.setColorAt(1, QColor(0x4A, 0x86, 0xC5, 0));
    p.fillRect(0, 0, Width, Height, glow);

    // The maker's band along the foot of the picture.
    QLinearGradient band(0, 590, 0, Height);
    band.setColorAt(0, QColor(0x06, 0x10, 0x1C, 200));
    band.setColorAt(1, QColor(0x06, 0x10, 0x1C, 255));
    p.fillRect(QRectF(0, 590, Width, Height - 590), band);
    p.fillRect(QRectF(0, 590, Width, 3), Accent);
}

// A top-hat rail with its slots, cut off square at the right-hand end.
void DrawRail(QPainter& p)
{
    QLinearGradient metal(0, Rail.top(), 0, Rail.bottom());
    metal.setColorAt(0.00, QColor(0xF4, 0xF6, 0xF8));
    metal.setColorAt(0.16, QColor(0xA9, 0xB1, 0xBA));
    metal.setColorAt(0.20, QColor(0x70, 0x79, 0x84));
    metal.setColorAt(0.24, QColor(0xD5, 0xDA, 0xDF));
    metal.setColorAt(0.76, QColor(0xB8, 0xBF, 0xC7));
    metal.setColorAt(0.80, QColor(0x6A, 0x73, 0x7E));
    metal.setColorAt(0.84, QColor(0xCF, 0xD4, 0xDA));
    metal.setColorAt(1.00, QColor(0x8D, 0x95, 0x9F));
    p.fillRect(QRectF(Rail.left(), Rail.top() + 6, Rail.width(), Rail.height()), QColor(0, 0, 0, 90));
    p.fillRect(Rail, metal);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2A, 0x31, 0x3A));
    for (double x = 14; x + 34 < Rail.right(); x += 58)
        p.drawRoundedRect(QRectF(x, Rail.center().y() - 6, 34, 12), 6, 6);

    p.setBrush(QColor(0x5E, 0x67, 0x72));
    p.drawRect(QRectF(Rail.right() - 3, Rail.top(), 3, Rail.height()));
}

void DrawShadow(QPainter& p)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        p.setBrush(QColor(0, 0, 0, 10));
        p.drawRoundedRect(Housing.adjusted(10 - i, 18 - i, Depth + 18 + i, 14 + i), 14 + i, 14 + i);
    }
}

// The housing's right-hand side and top, seen a little from the right.
void DrawDepth(QPainter& p)
{
    QPainterPath side;
    side.moveTo(Housing.topRight());
    side.lineTo(Housing.right() + Depth, Housing.top() - Depth * 0.5);
    side.lineTo(Housing.right() + Depth, Housing.bottom() - Depth * 0.5);
    side.lineTo(Housing.bottomRight());
    side.closeSubpath();
    QLinearGradient sideShade(Housing.right(), 0, Housing.right() + Depth, 0);
    sideShade.setColorAt(0, QColor(0x9A, 0xA0, 0xA7));
    sideShade.setColorAt(1, QColor(0x6F, 0x76, 0x7E));
    p.setPen(Qt::NoPen);
    p.fillPath(side, sideShade);

    QPainterPath top;
    top.moveTo(Housing.topLeft());
    top.lineTo(Housing.left() + Depth, Housing.top() - Depth * 0.5);
    top.lineTo(Housing.right() + Depth, Housing.top() - Depth * 0.5);
    top.lineTo(Housing.topRight());
    top.closeSubpath();
    p.fillPath(top, QColor(0xF2, 0xF4, 0xF6));

    // Cooling slots moulded into the side.
    p.setPen(QPen(QColor(0x4E, 0x55, 0x5D), 2));
    for (int i = 0; i < 7; ++i) {
        const double y = Housing.top() + 190 + i * 14;
        p.drawLine(QPointF(Housing.right() + 8, y - 4), QPointF(Housing.right() + Depth - 8, y - 12));
    }
}

// A row of six screw terminals with their numbers.
void DrawTerminalBlock(QPainter& p, const QRectF& block, int firstNumber, bool numbersAbove)
{
    QLinearGradient body(0, block.top(), 0, block.bottom());
    body.setColorAt(0, QColor(0x4B, 0x52, 0x5A));
    body.setColorAt(1, QColor(0x2C, 0x31, 0x37));
    p.setPen(QPen(QColor(0x1C, 0x20, 0x24), 1));
    p.setBrush(body);
    p.drawRoundedRect(block, 4, 4);

    const double pitch = block.width() / 6;
    p.setFont(LatinFont(9, true));
    for (int i = 0; i < 6; ++i) {
        const QPointF centre(block.left() + pitch * (i + 0.5), block.center().y());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x15, 0x18, 0x1C));
        p.drawRect(QRectF(centre.x() - pitch / 2 + 3, centre.y() - 13, pitch - 6, 26));

        QRadialGradient screw(centre - QPointF(2, 2), 9);
        screw.setColorAt(0, QColor(0xF5, 0xF5, 0xF2));
        screw.setColorAt(1, QColor(0x8C, 0x8F, 0x94));
        p.setBrush(screw);
        p.drawEllipse(centre, 8, 8);
        p.setPen(QPen(QColor(0x55, 0x58, 0x5D), 2));
        p.drawLine(centre + QPointF(-5, 5), centre + QPointF(5, -5));

        const double textY = numbersAbove ? block.top() - 14 : block.bottom() + 2;
        p.setPen(QColor(0x3A, 0x40, 0x47));
        p.drawText(QRectF(centre.x() - pitch / 2, textY, pitch, 12), Qt::AlignCenter,
                   QString::number(firstNumber + i));
    }
}

void DrawLed(QPainter& p, const QPointF& centre, const QColor& colour, const QString& label)
{
    QRadialGradient halo(centre, 11);
    halo.setColorAt(0, QColor(colour.red(), colour.green(), colour.blue(), 150));
    halo.setColorAt(1, QColor(colour.red(), colour.green(), colour.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, 11, 11);
    p.setBrush(colour.lighter(130));
    p.drawEllipse(centre, 4, 4);
    p.setPen(QColor(0xDC, 0xE6, 0xF2));
    p.setFont(LatinFont(10, true));
    p.drawText(QRectF(centre.x() + 10, centre.y() - 7, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, label);
}

void DrawFront(QPainter& p)
{
    QLinearGradient shell(Housing.left(), 0, Housing.right(), 0);
    shell.setColorAt(0, HousingLight);
    shell.setColorAt(1, HousingShade);
    p.setPen(QPen(QColor(0x8A, 0x90, 0x97), 1));
    p.setBrush(shell);
    p.drawRoundedRect(Housing, 6, 6);

    DrawTerminalBlock(p, QRectF(Housing.left() + 16, Housing.top() + 26, Housing.width() - 32, 40), 1, true);
    DrawTerminalBlock(p, QRectF(Housing.left() + 16, Housing.bottom() - 66, Housing.width() - 32, 40), 7, false);

    // The printed front panel.
    const QRectF panel(Housing.left() + 16, Housing.top() + 92, Housing.width() - 32, 270);
    QLinearGradient ink(0, panel.top(), 0, panel.bottom());
    ink.setColorAt(0, PanelBlue.lighter(115));
    ink.setColorAt(1, PanelBlue.darker(135));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(panel, 4, 4);
    p.fillRect(QRectF(panel.left(), panel.top() + 62, panel.width(), 3), Accent);

    p.setPen(Qt::white);
    p.setFont(LatinFont(36, true));
    p.drawText(QRectF(panel.left() + 14, panel.top() + 8, panel.width() - 28, 44), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("VK35"));
    p.setFont(LatinFont(10, true));
    p.setPen(QColor(0xC9, 0xD8, 0xEC));
    p.drawText(QRectF(panel.left() + 14, panel.top() + 44, panel.width() - 28, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("8-CH TEMP. TRANSMITTER"));

    DrawLed(p, QPointF(panel.left() + 26, panel.top() + 88), QColor(0x3C, 0xE0, 0x5A), QStringLiteral("PWR"));
    DrawLed(p, QPointF(panel.left() + 96, panel.top() + 88), QColor(0x3C, 0xE0, 0x5A), QStringLiteral("RUN"));
    DrawLed(p, QPointF(panel.left() + 166, panel.top() + 88), QColor(0xFF, 0xB2, 0x2E), QStringLiteral("COM"));

    for (int channel = 0; channel < 8; ++channel) {
        const QPointF led(panel.left() + 26 + (channel % 4) * 52, panel.top() + 132 + (channel / 4) * 30);
        DrawLed(p, led, QColor(0x3C, 0xE0, 0x5A), QStringLiteral("CH%1").arg(channel + 1));
    }

    p.setPen(QColor(0xC9, 0xD8, 0xEC));
    p.setFont(LatinFont(10));
    p.drawText(QRectF(panel.left() + 14, panel.bottom() - 74, panel.width() - 28, 16), Qt::AlignLeft,
               QStringLiteral("TC · RTD · mA · V  INPUT"));
    p.drawText(QRectF(panel.left() + 14, panel.bottom() - 56, panel.width() - 28, 16), Qt::AlignLeft,
               QStringLiteral("RS-485 · MODBUS RTU"));
    p.setPen(Qt::white);
    p.setFont(ChineseFont(15, true));
    p.drawText(QRectF(panel.left() + 14, panel.bottom() - 34, panel.width() - 28, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("温度变送模块"));

    // The orange DIN clip under the housing.
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    p.drawRoundedRect(QRectF(Housing.center().x() - 26, Housing.bottom() - 6, 52, 16), 4, 4);
}

void DrawTitle(QPainter& p)
{
    constexpr double left = 462;
    p.setPen(Accent);
    p.setFont(LatinFont(13, true));
    p.drawText(QRectF(left, 118, 320, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("INDUSTRIAL  I/O  ·  RS-485"));

    p.setPen(Qt::white);
    p.setFont(LatinFont(104, true));
    p.drawText(QRectF(left - 6, 136, 340, 120), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VK35"));

    p.setFont(ChineseFont(40, true));
    p.drawText(QRectF(left, 262, 330, 52), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("温度变送模块"));
    p.fillRect(QRectF(left, 326, 72, 4), Accent);

    p.setPen(QColor(0xB8, 0xCB, 0xE2));
    p.setFont(ChineseFont(18));
    const QStringList features = {QStringLiteral("八通道模拟量 / 温度输入"), QStringLiteral("热电阻 · 热电偶 · 电流 · 电压"),
                                  QStringLiteral("RS-485 总线  Modbus RTU 协议")};
    for (int i = 0; i < features.size(); ++i)
        p.drawText(QRectF(left, 350 + i * 34, 330, 28), Qt::AlignLeft | Qt::AlignVCenter, features[i]);

    p.setPen(Qt::white);
    p.setFont(ChineseFont(20, true));
    p.drawText(QRectF(left, 500, 330, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("调试软件  V1.0"));

    p.setPen(QColor(0x8F, 0xA6, 0xC1));
    p.setFont(LatinFont(12));
    p.drawText(QRectF(24, 604, Width - 48, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Commissioning & Test Software"));
    p.drawText(QRectF(24, 604, Width - 48, 24), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("8 × AI  ·  PT100 / PT1000  ·  K J E T S B R N"));
}

}  // namespace

QPixmap ProductPicture()
{
    QPixmap picture(Width, Height);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawBackground(p);
    DrawRail(p);
    DrawShadow(p);
    DrawDepth(p);
    DrawFront(p);
    DrawTitle(p);
    return picture;
}
