#!/usr/bin/env bash
# The slowest cases of the QtTest programs' last run, slowest first: each program writes its
# cases' times beside the build (BUILD/case-times/PROGRAM.xml); GoogleTest cases are ctest
# entries of their own and show their times in ctest's output.
# Usage: scripts/slow-cases.sh [BUILD_DIR] [HOW_MANY]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-test}"
count="${2:-15}"
python3 - "$build/case-times" "$count" <<'PY'
import pathlib, sys, xml.etree.ElementTree as ET
folder, count = pathlib.Path(sys.argv[1]), int(sys.argv[2])
cases = []
for report in sorted(folder.glob("*.xml")):
    try:
        root = ET.parse(report).getroot()
    except ET.ParseError:
        print(f"{report.name}: not finished (the program stopped mid-run)", file=sys.stderr)
        continue
    for case in root.iter("testcase"):
        cases.append((float(case.get("time", "0")), report.stem, case.get("name", "?")))
if not cases:
    sys.exit(f"no case times in {folder}: run ctest first")
cases.sort(reverse=True)
total = sum(seconds for seconds, _, _ in cases)
print(f"{len(cases)} cases, {total:.1f} s in all; the slowest:")
for seconds, program, name in cases[:count]:
    print(f"{seconds:8.2f} s  {program}  {name}")
PY
