#include "ui/ShownEntry.h"

#include <QComboBox>

namespace {

// A Chinese input method types "～" and full-width digits and letters; compatibility
// folding gives their ASCII forms.
QString Folded(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).trimmed();
}

bool Names(const QString& folded, const QString& entry)
{
    return QString::compare(folded, Folded(entry), Qt::CaseInsensitive) == 0;
}

}  // namespace

int TakeShownEntry(QComboBox& list)
{
    const QString typed = list.currentText();
    const QString folded = Folded(typed);
    int named = -1;
    for (int i = 0; named < 0 && i < list.count(); ++i) {
        if (Names(folded, list.itemText(i)))
            named = i;
    }
    list.setCurrentIndex(named);
    if (list.isEditable())
        list.setEditText(named >= 0 ? list.itemText(named) : typed);
    return named;
}
