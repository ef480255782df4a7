#include "ctl/CommandTable.h"

#include "ctl/cli/Options.h"
#include "ctl/commands/Commands.h"
#include "ctl/text/Tr.h"

#include <QtGlobal>

#include <algorithm>
#include <array>

namespace Vk35Ctl {

namespace {

std::string CheckRead(const Invocation& run)
{
    static constexpr std::array<std::string_view, 4> sections{"values", "ad", "config", "all"};
    if (run.operands.size() == 2 && std::find(sections.begin(), sections.end(), run.operands[1]) == sections.end())
        return Tr("vk35ctl", "read: what to read is values, ad, config or all, not %1").arg(run.operands[1]);
    if (run.Has(Json) && run.Has(Csv))
        return Tr("vk35ctl", "read: --json and --csv exclude each other");
    return {};
}

std::string CheckSave(const Invocation& run)
{
    return run.Has(OutputFile) ? std::string() : Tr("vk35ctl", "save needs -o FILE").str();
}

// doctor counts each exchange as it comes, and listen never asks.
std::string CheckTriesNothingAgain(const Invocation& run)
{
    return run.Has(Retries) ? Tr("vk35ctl", "%1 tries nothing again: --retries is not for it").arg(run.command).str()
                            : std::string();
}

std::string CheckCommission(const Invocation& run)
{
    if (run.Has(Renumber) && !run.Has(Stations))
        return Tr("vk35ctl", "commission: --renumber is for a bus (--stations); on the bench use --station");
    if (run.Has(Station) && run.Has(Stations))
        return Tr("vk35ctl", "commission: --station is for the bench; on a bus (--stations) use --renumber");
    if (run.Has(NewModule) && run.Has(Stations))
        return Tr("vk35ctl", "commission: --new-module is for the bench, where stations are handed out by the "
                             "module's ID; on a bus (--stations) each module keeps its station or takes --renumber's");
    if (run.Has(NewModule) && run.Has(Batch))
        return Tr("vk35ctl", "commission: --new-module speaks of one module, not of every module of a batch; run it "
                             "without --batch for the module whose ID another module holds");
    return {};
}

std::string LineOptionsHelp()
{
    return Tr("help",
              "Line options (anywhere on the line):\n"
              "  --baud RATE      the module's baud rate (default 9600), one of\n"
              "  %1\n"
              "  --stop 1|2       stop bits (default 1)\n"
              "  --parity P       none, odd or even (default none)\n"
              "  --address N      station address 0 to 255 (default 1; 0 reaches any one module)\n"
              "  --timeout-margin MS\n"
              "                   wait this long beyond a reply's own time on the line before\n"
              "                   taking it as missing (default %2, %3 through a device server)\n"
              "  --retries N      try an exchange again up to N times, after draining the line,\n"
              "                   when its reply is lost, garbled or followed by a second frame\n"
              "                   (default %4, at most %5)\n")
        .arg(RatesText(", "))
        .arg(DefaultTimeoutMargin.count())
        .arg(DefaultTcpTimeoutMargin.count())
        .arg(DefaultRetries)
        .arg(MostRetries);
}

std::vector<CommandRow> Commands()
{
    return {
        {.name = "ports",
         .synopsis = "ports",
         .summary = QT_TRANSLATE_NOOP("help", "the COM numbers and the device behind each"),
         .operands = {},
         .options = {},
         .lineOptions = false,
         .allPorts = true,
         .check = nullptr,
         .help = Tr("help",
             "Usage: vk35ctl ports\n"
             "\n"
             "Lists the COM numbers and the device behind each, as the window names them.\n"),
         .run = RunPorts},
        {.name = "scan",
         .synopsis = "scan",
         .summary = QT_TRANSLATE_NOOP("help", "find modules on many ports at once"),
         .operands = {},
         .options = {Ports, Rates, Addresses, Baud, StopBits, Parity, TimeoutMargin, Json},
         .lineOptions = false,
         .allPorts = true,
         .check = nullptr,
         .help = Tr("help",
             "Usage: vk35ctl scan [--ports 1-16] [--rates 300,...,115200] [--addresses LIST]\n"
             "                    [--stop 1|2] [--parity none|odd|even] [--timeout-margin MS] [--json]\n"
             "\n"
             "Finds modules on every port at once. At each rate a module counts only when a reply\n"
             "with a right CRC comes back: first a read at station 0, which a module answers\n"
             "whatever its own address, then of its station address register. With --addresses\n"
             "the stations are asked one by one, for a bus that holds several modules. A port\n"
             "stops at the first rate where something answers.\n"
             "\n"
             "  --ports LIST      COM numbers, such as 1-16 or 1,3,5-8 (default 1-16)\n"
             "  --rates LIST      baud rates, comma separated, tried in this order (default all twelve\n"
             "                    of the module's: 9600, the factory rate, first, then from the\n"
             "                    fastest down)\n"
             "  --addresses LIST  stations 1 to 255 to ask one by one, such as 1-247\n"
             "  --stop, --parity  line settings to search with (default 1 stop bit, no parity)\n"
             "  --baud RATE       the rate a device server's serial side runs (default 9600)\n"
             "  --timeout-margin MS\n"
             "                    wait this long beyond a reply's own time on the line before\n"
             "                    trying the next rate (default %1, %2 over TCP)\n"
             "\n"
             "A COM number mapped to a device server is searched at --baud alone, since the\n"
             "server's serial side keeps its own rate: an RTU-over-TCP server at station 0 (or\n"
             "--addresses), a Modbus TCP gateway at each of --addresses (default 1-247), never at\n"
             "0, which a gateway may take for a broadcast.\n"
             "  --json            print the modules found as JSON\n"
             "\n"
             "Exit status 3 when no module answered.\n")
                     .arg(DefaultTimeoutMargin.count())
                     .arg(DefaultTcpTimeoutMargin.count()),
         .run = RunScan},
        {.name = "read",
         .synopsis = "read COMn [WHAT]",
         .summary = QT_TRANSLATE_NOOP("help", "values, AD values or configuration as a table"),
         .operands = {{"COMn", OperandKind::Module}, {"WHAT", OperandKind::Text, true}},
         .options = {Json, Csv, Verbose},
         .lineOptions = true,
         .allPorts = false,
         .check = CheckRead,
         .help = Tr("help",
             "Usage: vk35ctl read COMn [values|ad|config|all] [--json|--csv] [line options]\n"
             "\n"
             "Reads the module and prints a table with the units the window shows:\n"
             "  values  the eight channels' physical values (default)\n"
             "  ad      each channel's raw AD value in the three formats, in volts or mA\n"
             "  config  communication settings, sensor type and every channel's settings\n"
             "  all     all of the above\n"
             "\n"
             "  --json  print JSON\n"
             "  --csv   print CSV\n"
             "  -v      say where the module would not give registers in one request, and each retry\n"
             "\n"
             "A code the module cannot hold is believed only when two whole reads bring it; it is\n"
             "shown as \"not in the module's list (code N)\" (null in JSON), never as a setting, and\n"
             "the exit status is 1.\n"),
         .run = RunRead},
        {.name = "save",
         .synopsis = "save COMn -o FILE",
         .summary = QT_TRANSLATE_NOOP("help", "the module's configuration to a file"),
         .operands = {{"COMn", OperandKind::Module}},
         .options = {OutputFile, Verbose},
         .lineOptions = true,
         .allPorts = false,
         .check = CheckSave,
         .help = Tr("help",
             "Usage: vk35ctl save COMn -o FILE [line options]\n"
             "\n"
             "Reads the module's whole configuration twice and, when the two reads agree, writes\n"
             "it, with its ID and the time, to FILE as JSON (the format is in the README).\n"
             "A module that holds a code it cannot hold is refused (exit status 1); FILE is written\n"
             "whole and only with what loads back as the configuration, else left as it was.\n"
             "\n"
             "  -v  say where the module would not give registers in one request, and each retry\n"),
         .run = RunSave},
        {.name = "apply",
         .synopsis = "apply COMn FILE",
         .summary = QT_TRANSLATE_NOOP("help", "write a saved configuration to a module"),
         .operands = {{"COMn", OperandKind::Module}, {"FILE", OperandKind::Text}},
         .options = {DryRun, Verbose, GatewayFollows},
         .lineOptions = true,
         .allPorts = false,
         .check = nullptr,
         .help = Tr("help",
             "Usage: vk35ctl apply COMn FILE [--dry-run] [--gateway-follows] [line options]\n"
             "\n"
             "Writes to the module what differs from FILE, reads every written register back and\n"
             "prints what changed. Communication settings go last, followed by a restart, a\n"
             "re-open at the new settings and a read that confirms them. A write whose echo is\n"
             "lost is settled by reading the register back. The result comes from the module read\n"
             "whole after the writes. The line options name the settings the module runs before\n"
             "the change.\n"
             "\n"
             "  --dry-run  print what would change and write nothing\n"
             "  -v         say where the module would not give registers in one request\n"
             "  --gateway-follows\n"
             "             through a device server, change the rate, parity or stop bits all the\n"
             "             same: the server's serial side will be set to them by hand (without it\n"
             "             such a change is refused, exit status 2, as the module would be lost)\n"
             "\n"
             "Ctrl-C, SIGTERM or a hang-up (SIGHUP, unless ignored as under nohup) lets the\n"
             "register in hand be written and read back, then stops and lists what was and was\n"
             "not written; a second Ctrl-C or SIGTERM ends it at once.\n"
             "\n"
             "Exit status 1 when the file holds a value the module would not take (nothing is\n"
             "written then) or a written value did not take; 3 when the module fell silent, with\n"
             "what was written, not written and unknown (neither echo nor read-back came); 130\n"
             "when stopped by Ctrl-C or SIGTERM, 129 by a hang-up.\n"),
         .run = RunApply},
        {.name = "diff",
         .synopsis = "diff A B",
         .summary = QT_TRANSLATE_NOOP("help", "compare two configurations (files or modules)"),
         .operands = {{"A", OperandKind::Text}, {"B", OperandKind::Text}},
         .options = {Verbose},
         .lineOptions = true,
         .allPorts = false,
         .check = nullptr,
         .help = Tr("help",
             "Usage: vk35ctl diff A B [line options]\n"
             "\n"
             "A and B are each a saved file or a module (COMn). Prints the configuration\n"
             "registers that differ; the ID and the time are a record, not configuration.\n"
             "The line options apply to the modules; two modules on two ports are read at\n"
             "the same time. Exit status 0 when nothing differs.\n"
             "\n"
             "  -v  say where a module would not give registers in one request, and each retry\n"),
         .run = RunDiff},
        {.name = "watch",
         .synopsis = "watch COMn",
         .summary = QT_TRANSLATE_NOOP("help", "read the channels again and again, to CSV"),
         .operands = {{"COMn", OperandKind::Module}},
         .options = {Interval, CsvLog, Count, MaxFailures, Reopen},
         .lineOptions = true,
         .allPorts = false,
         .check = nullptr,
         .help = Tr("help",
             "Usage: vk35ctl watch COMn [--interval S] [--csv FILE] [--count N] [--max-failures N]\n"
             "                          [--reopen] [line options]\n"
             "\n"
             "Reads all eight channels again and again and prints them, one line a reading. A\n"
             "reading that fails is a row with the failure in its last column, and the watch goes\n"
             "on; it ends when the port is lost or after --max-failures failures in a row. With\n"
             "--count, the exit status is 3 when none of the readings succeeded.\n"
             "\n"
             "  --interval S        seconds from one reading to the next (default 1)\n"
             "  --csv FILE          also append each reading to FILE, with its ISO 8601 time\n"
             "  --count N           stop after N readings (default: until interrupted)\n"
             "  --max-failures N    stop after N failed readings in a row (default 10)\n"
             "  --reopen            when the port is lost (an adapter pulled out), write a failed\n"
             "                      row for each reading missed and go on when the same device\n"
             "                      comes back; the module's ID is read again first, and another\n"
             "                      module behind the port ends the watch with exit status 3\n"),
         .run = RunWatch},
        {.name = "doctor",
         .synopsis = "doctor COMn",
         .summary = QT_TRANSLATE_NOOP("help", "say why a line or a module misbehaves"),
         .operands = {{"COMn", OperandKind::Module}},
         .options = {Json, Reads, Force},
         .lineOptions = true,
         .allPorts = false,
         .check = CheckTriesNothingAgain,
         .help = Tr("help",
             "Usage: vk35ctl doctor COMn [--reads N] [--force] [--json] [line options]\n"
             "\n"
             "Probes the line and the module and says what is wrong, the most likely cause first,\n"
             "with a hint for each finding. It first listens for a quiet line (100 ms, or 10 frame\n"
             "gaps if longer, within 2 s): frames it did not cause are a finding of their own,\n"
             "another master polling or a line that is never quiet, with their rate, and on such a\n"
             "line it sends nothing unless --force is given. Then:\n"
             "  - replies, missing replies, wrong CRCs and exceptions over N reads of the station\n"
             "    address, and the reply time (min, median, 99th percentile, max) beside the wire time\n"
             "  - an adapter that echoes what it sends (the echo is taken off, and the probes go on)\n"
             "  - silence at the given settings: the other rates and parities are tried, station 0\n"
             "    first, and the settings where the module answers are named\n"
             "  - two modules answering one station, line noise, slow replies\n"
             "  - channels the module reports as 开路, 超限, 短路 or 错误\n"
             "On a device server (a URL, or a COM number mapped to one) it examines the server: a\n"
             "connection refused or busy, the wrong framing (an MBAP gateway named rtuovertcp://,\n"
             "a transparent server named tcp://), the server's latency beside the wire time, and\n"
             "replies in pieces; no echo check and no sweep of rates or parities.\n"
             "\n"
             "  --reads N  reads in the health series (default 50)\n"
             "  --force    probe even a line that another master uses or that is never quiet;\n"
             "             the reads may collide with its frames\n"
             "  --json     print the figures and findings as JSON\n"
             "\n"
             "Exit status 0 when healthy, 1 when a finding needs action, 3 when nothing answers.\n"),
         .run = RunDoctor},
        {.name = "listen",
         .synopsis = "listen COMn",
         .summary = QT_TRANSLATE_NOOP("help", "follow a bus another master drives, in the module's terms"),
         .operands = {{"COMn", OperandKind::Module}},
         .options = {Json, Raw, CsvLog, Count},
         .lineOptions = true,
         .allPorts = false,
         .check = CheckTriesNothingAgain,
         .help = Tr("help",
             "Usage: vk35ctl listen COMn [--json] [--raw] [--csv FILE] [--count N] [line options]\n"
             "\n"
             "Follows a bus that another master drives, and never transmits: the port is opened\n"
             "read-only. Frames are cut at the silence of 3.5 characters at the given rate, each\n"
             "request is paired with its reply, and every exchange is printed as one line with its\n"
             "time and station, in the module's terms:\n"
             "  12:00:01.250 站1 读 CH3 模拟量输入类型 → 4~20mA\n"
             "A reply with a wrong CRC, a request without a reply (超时), a reply that does not fit\n"
             "its request (回复不符), registers the module does not have and writes of several\n"
             "registers (plain Modbus) and bytes that are no frame (hex) are told as such.\n"
             "Through a transparent device server (rtuovertcp://) frames are cut by length and CRC;\n"
             "a Modbus TCP gateway (tcp://) passes on no other master's traffic and is refused.\n"
             "\n"
             "  --json      one JSON object a line\n"
             "  --raw       add the frames in hex\n"
             "  --csv FILE  also append each exchange to FILE\n"
             "  --count N   stop after N lines (default: until interrupted)\n"
             "\n"
             "The line options name the bus's settings; --address is not used, --retries refused.\n"),
         .run = RunListen},
        {.name = "commission",
         .synopsis = "commission COMn TEMPLATE",
         .summary = QT_TRANSLATE_NOOP("help", "bring modules into service and record each"),
         .operands = {{"COMn", OperandKind::Module}, {"TEMPLATE", OperandKind::Text}},
         .options = {Station, Stations, Renumber, Samples, Expect, RecordsFolder, OperatorName, Batch, NewModule,
                     Json, GatewayFollows},
         .lineOptions = true,
         .allPorts = false,
         .check = CheckCommission,
         .help = Tr("help",
             "Usage: vk35ctl commission COMn TEMPLATE [--station N | --stations LIST [--renumber FIRST]]\n"
             "                          [--samples N] [--expect CHn=VALUE±TOL]... [--records DIR]\n"
             "                          [--operator NAME] [--batch | --new-module] [--json]\n"
             "                          [--gateway-follows]\n"
             "                          [line options]\n"
             "\n"
             "Brings modules into service from TEMPLATE, a saved configuration. On the bench the\n"
             "module on COMn is found as scan finds it and gets the next free station, counting up\n"
             "from the template's (or --station); with --stations each listed station on the bus\n"
             "is done in turn at the line options' settings and keeps its station unless\n"
             "--renumber hands out new ones from FIRST. What differs is written and read back,\n"
             "communication settings last, then a restart and a confirming read; a module that\n"
             "falls silent after the restart is looked for at its new and old settings and at its\n"
             "reset defaults. Then every enabled channel is sampled and proved, and a record of\n"
             "the module, keyed by its ID, goes to DIR with a row in DIR/commissioning.csv.\n"
             "\n"
             "  --station N       the first station to hand out on the bench (default: the template's)\n"
             "  --stations LIST   the stations on a bus, such as 1-8 or 3,5\n"
             "  --renumber FIRST  give the bus's modules stations from FIRST on\n"
             "  --samples N       readings of each channel (default 10)\n"
             "  --expect CHn=VALUE±TOL  the reference applied to a channel, in its unit; all=... for\n"
             "                    every channel; may be repeated; +- may stand for ±\n"
             "  --records DIR     where the records go (default ./vk35-records)\n"
             "  --operator NAME   who commissions, for the record\n"
             "  --batch           after each module ask for the next, counting the station up\n"
             "  --new-module      the module is not the one its ID already names (IDs are random\n"
             "                    and now and then shared): give it a station of its own, and leave\n"
             "                    the ID's station with the other module\n"
             "  --json            print each module's result as a line of JSON\n"
             "  --gateway-follows through a device server, give the template's rate, parity and stop\n"
             "                    bits all the same: the server will be set to them by hand\n"
             "\n"
             "Through a device server the module is looked for at the line options' settings alone,\n"
             "and a template that would change them is refused (exit status 2) unless\n"
             "--gateway-follows is given.\n"
             "A channel fails when it reports 开路, 超限, 短路 or 错误, reads outside its own range or\n"
             "strays from --expect. Ctrl-C between modules ends the run; during a module it ends\n"
             "after the register being written, says what was written and records no PASS.\n"
             "A module whose ID holds a station handed out on another computer is taken for the module\n"
             "given it, and the console and the record say so.\n"
             "A module whose record cannot be kept is printed as NOT RECORDED, with what was written\n"
             "to it and the file that failed, never as passed.\n"
             "Exit status 0 when every module passed, 1 when one failed or the template holds a\n"
             "value the module would not take (nothing is written then), 2 when a record could not\n"
             "be kept, 3 when no module answered, 130 when stopped, 129 when stopped by a hang-up\n"
             "(SIGHUP).\n"),
         .run = RunCommission},
        {.name = "report",
         .synopsis = "report DIR",
         .summary = QT_TRANSLATE_NOOP("help", "the commissioning records as one HTML page"),
         .operands = {{"DIR", OperandKind::Text}},
         .options = {OutputFile, Json},
         .lineOptions = false,
         .allPorts = false,
         .check = nullptr,
         .help = Tr("help",
             "Usage: vk35ctl report DIR [-o FILE] [--json]\n"
             "\n"
             "Gathers the commissioning records in DIR into one self-contained HTML page, DIR/report.html\n"
             "unless -o names another: who serves which station, one row per module with its history,\n"
             "then a printable page per module from its latest record, with its configuration, a trend\n"
             "of each channel's samples and a line for the site's signature.\n"
             "\n"
             "  -o FILE  write the page to FILE\n"
             "  --json   print the summary as JSON; the page only with -o\n"
             "\n"
             "A folder of more than 20000 records or 512 MiB is refused (exit status 2). A file named\n"
             "*.json that cannot be read as a record is named, on the page too, and the exit status is 1.\n"),
         .run = RunReport},
    };
}

}  // namespace

const CommandTable& Vk35CtlCommands()
{
    static const CommandTable table{
        .commands = Commands(),
        .lineOptions = {Baud, StopBits, Parity, Address, TimeoutMargin, Retries},
        .lineOptionsHelp = LineOptionsHelp(),
        .about = Tr("help",
                    "Usage: vk35ctl COMMAND [ARGUMENTS] [OPTIONS]\n"
                    "\n"
                    "The command-line companion of the VK35 commissioning tool. A module is named by its\n"
                    "COM number, as in the window.\n"
                    "\n"
                    "Commands:\n"),
        .closing = Tr("help",
                      "--lang zh_CN|en speaks Chinese or English whatever the locale says.\n"
                      "\n"
                      "Exit status: 0 done, 1 verification failed or differences found, 2 usage or a\n"
                      "file that cannot be used, 3 communication failure or a port another program\n"
                      "holds, 130 apply stopped by a signal, 129 by a hang-up.\n"),
    };
    return table;
}

}  // namespace Vk35Ctl
