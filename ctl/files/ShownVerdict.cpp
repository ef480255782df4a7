/*
 * Each of the four known verdict words is looked up with Tr under the verdict context. The match
 * is exact and case-sensitive, so a lowercase word stands unchanged.
 */
#include "ctl/files/ShownVerdict.h"

#include "ctl/text/Tr.h"

namespace Vk35Ctl {

QString ShownVerdict(const QString& verdict)
{
    if (verdict == QLatin1String("PASS"))
        return Tr("verdict", "PASS").q();
    if (verdict == QLatin1String("FAIL"))
        return Tr("verdict", "FAIL").q();
    if (verdict == QLatin1String("STOPPED"))
        return Tr("verdict", "STOPPED").q();
    if (verdict == QLatin1String("DISABLED"))
        return Tr("verdict", "DISABLED").q();
    return verdict;
}

}  // namespace Vk35Ctl
