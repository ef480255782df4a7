#include "ctl/text/Tr.h"

#include "ctl/text/Language.h"

#include <QCoreApplication>

namespace Vk35Ctl {

TrText Tr(const char* context, const char* text, const char* disambiguation, int n)
{
    if (n >= 0)
        if (QString plural = EnglishPlural(context, text, disambiguation, n); !plural.isEmpty())
            return TrText(plural.replace(QStringLiteral("%n"), QString::number(n)));
    return TrText(QCoreApplication::translate(context, text, disambiguation, n));
}

}  // namespace Vk35Ctl
