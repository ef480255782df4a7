#pragma once

#include <QObject>

class QComboBox;

// Keeps the module's rate list off 43000, which this tool cannot speak: whenever that entry
// becomes the selection, chosen by the user or set by a reply, the list turns to 9600 at
// once, and the same test runs again when the focus leaves the list.
class RateRule : public QObject {
public:
    // The rule lives as long as the list it watches.
    explicit RateRule(QComboBox* bt);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();

    QComboBox* m_list;
};
