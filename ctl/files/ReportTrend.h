#pragma once

#include "ctl/files/Record.h"

#include <QString>

#include <vector>

namespace Vk35Ctl {

// A few hundred points stand for any number of samples on a trend a hand's width wide.
inline constexpr int TrendStretches = 150;

struct TrendPoint {
    int sample;  // its place among the samples
    double value;
};

// The samples cut into `stretches` stretches of equal length, each kept as its lowest and its
// highest value in the order they came, so a single spike still shows. A fault (a text in a
// value's place, NaN among the values) is kept as its stretch's first fault.
struct ThinnedTrend {
    int samples = 0;
    std::vector<TrendPoint> points;
    std::vector<int> faults;
};
ThinnedTrend Thin(const std::vector<double>& samples, int stretches = TrendStretches);

// The channel's samples as an inline SVG scaled to the samples, so noise shows, with the
// channel's range and the expected value as bands behind them, the lowest and highest
// sample written beside it; faults as red marks. Written by QXmlStreamWriter, which escapes
// every text and attribute in it (the title is a translation, which may hold anything).
QString TrendSvg(const RecordChannel& channel);

}  // namespace Vk35Ctl
