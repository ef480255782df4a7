#include "ctl/text/ExceptionText.h"

#include "ctl/text/Tr.h"

#include <QCoreApplication>

namespace Vk35Ctl {

namespace {

struct Named {
    std::uint8_t code;
    const char* text;
};

constexpr Named Meanings[] = {
    {0x01, QT_TRANSLATE_NOOP("modbus", "illegal function")},
    {0x02, QT_TRANSLATE_NOOP("modbus", "illegal data address")},
    {0x03, QT_TRANSLATE_NOOP("modbus", "illegal data value")},
    {0x04, QT_TRANSLATE_NOOP("modbus", "device failure")},
    {0x0A, QT_TRANSLATE_NOOP("modbus", "gateway path unavailable")},
    {0x0B, QT_TRANSLATE_NOOP("modbus", "no answer from the module behind the gateway")},
};

}  // namespace

std::string ExceptionText(std::uint8_t code)
{
    for (const Named& named : Meanings)
        if (named.code == code)
            return Tr("modbus", named.text);
    return Tr("modbus", "an exception Modbus does not name");
}

}  // namespace Vk35Ctl
