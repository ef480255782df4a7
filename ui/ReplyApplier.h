#pragma once

#include "protocol/ReplyDecoders.h"

#include <map>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// Puts what a reply means on the window's controls: the values into the boxes its kind fills,
// the entry into its list, an AD value in volts or milliamperes into the value label.
class ReplyApplier {
public:
    // Resolves every control of the reply targets; one the window lacks ends the program here.
    explicit ReplyApplier(const QWidget& window);

    void Show(int kind, const ReplyDecoders::Decoded& decoded) const;

private:
    struct Target {
        std::vector<QLineEdit*> boxes;
        QComboBox* list = nullptr;
    };

    std::map<int, Target> m_targets;
    QLabel* m_signal;
};
