#pragma once

#include "ctl/bus/DoctorFindings.h"
#include "ctl/line/Line.h"
#include "ctl/line/RawLine.h"
#include "rtuline/Endpoint.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Vk35Ctl {

// What doctor is asked to do with a module behind a device server.
struct GatewayPlan {
    RtuLine::Endpoint endpoint;
    Line line;  // the server's serial side, for the wire time: the server keeps its own settings
    std::uint8_t station = 1;
    int reads = 50;
    std::chrono::milliseconds replyMargin{500};
};

// What doctor heard through the server.
struct GatewayReport {
    std::string connectError;  // the server could not be reached: refused, busy, unresolvable
    int linkLostAfter = 0;     // the reads made before the server ended the link; 0 when it did not
    int probes = 0;
    int replies = 0;
    int silences = 0;
    int targetFailed = 0;      // a gateway's exception for a module that stayed silent
    int exceptions = 0;        // the module's own refusals
    int garbled = 0;           // a wrong CRC, a frame that does not fit, bytes behind it
    int split = 0;             // replies that came in more than one piece
    double longestPauseMs = 0; // the longest pause inside a reply
    std::vector<double> responseMs{};  // from the request sent to the reply's last byte
    double wireMs = 0;         // the request, the silence and the reply on the serial side
    bool otherModeAnswers = false;  // the other framing got replies where this one got none
};

// Runs the reads through a link that `link` opens to the endpoint. Connecting is part of the
// examination: a server that refuses or is busy is a finding, not a failure to start.
GatewayReport ExamineGateway(RawLine& link, const GatewayPlan& plan);

// The findings, the most likely cause first.
std::vector<Finding> GatewayFindings(const GatewayReport& report, const GatewayPlan& plan);

// The server's own share of the reply time: the median reply time less the wire time.
double GatewayLatencyMs(const GatewayReport& report);

// True when no module answered through the server, whatever the framing.
bool NothingAnswersThrough(const GatewayReport& report);

}  // namespace Vk35Ctl
