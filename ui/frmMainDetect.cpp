// The main window's side of the auto-search: the hidden "自动查找" button and the
// handlers of the detector's events, which log every step whatever AllowMonitor holds.

#include "ui/frmMain.h"

#include "protocol/RegisterMap.h"
#include "ui_frmMain.h"

namespace {

// A read of five registers from register 0 at the broadcast address: any module answers it.
const QString ProbeText = QStringLiteral("00 03 00 00 00 05");

QString PortAndRate(int port, int baudrate)
{
    return QStringLiteral("COM-%1, 波特率 = %2").arg(port).arg(baudrate);
}

}  // namespace

cAutoComm* frmMain::NewDetector()
{
    auto* detector = new cAutoComm(this);
    connect(detector, &cAutoComm::RecvData, this, &frmMain::oAC_RecvData);
    connect(detector, &cAutoComm::StartDetect, this, &frmMain::oAC_StartDetect);
    connect(detector, &cAutoComm::EndDetect, this, &frmMain::oAC_EndDetect);
    connect(detector, &cAutoComm::AllOK, this, &frmMain::oAC_AllOK);
    return detector;
}

void frmMain::Command1_Click()
{
    ui->CH1->setText(QStringLiteral(" "));
    ui->bt->setCurrentIndex(0);
    ui->just1->setText(QStringLiteral(" "));
    ui->fhGPRSaddr->setText(QStringLiteral(" "));

    const Module1::Bytes probe = Module1::AppendCrc(*Module1::HexTextToBytes(ProbeText.toStdString()));
    ui->Command1->setEnabled(false);
    PendingRequest = RegisterMap::Kind::AutoDetect;

    delete oAC;
    oAC = NewDetector();
    oAC->InitComm(oComm.get(), Timer1, probe);
    oAC->StartAutoDetect();
}

void frmMain::oAC_StartDetect(int CurCommPort, int CurBaudrate)
{
    AppendMonitor(QStringLiteral("开始检测: ") + PortAndRate(CurCommPort, CurBaudrate));
}

void frmMain::oAC_EndDetect(int CurCommPort, int CurBaudrate, bool isOK)
{
    AppendMonitor(QStringLiteral("完成检测: ") + PortAndRate(CurCommPort, CurBaudrate)
                  + (isOK ? QStringLiteral(", 通讯正常") : QStringLiteral(", 通讯超时")));
}

void frmMain::oAC_RecvData(const Module1::Bytes& outData, bool& isContinue)
{
    AppendMonitor(QStringLiteral("收到: \r\n    ") + QString::fromStdString(oAC->GetHEXString(outData)));
    isContinue = false;

    const int port = ui->ComboPort->findText(QStringLiteral("COM%1").arg(oAC->ComPort()));
    if (port >= 0)
        ui->ComboPort->setCurrentIndex(port);
    const int rate = ui->Combt->findText(QString::number(oAC->Baudrate()));
    if (rate >= 0)
        ui->Combt->setCurrentIndex(rate);
}

void frmMain::oAC_AllOK()
{
    AppendMonitor(QStringLiteral("检测完成!"));
    // Still on the detector's own call stack: it goes once that has unwound.
    oAC->deleteLater();
    oAC = nullptr;
    ui->Command1->setEnabled(true);
}
