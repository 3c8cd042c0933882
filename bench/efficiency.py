#!/usr/bin/env python3
"""Measures how close qor-companion runs to the floor and prints one table.

Each row is one figure beside its goal:

  1   instructions to start, answer one initialize and exit (callgrind)
  2   instructions per tools/list, and its pipelined wall time against a
      server built with the MCP TypeScript SDK (bench/ts-server)
  3   the same for a tools/call of an unknown short tool name
  4   a cold initialize with the embedded skill pack switched on against a
      plain one, in instructions and in wall time
  5   a warm tools/call whose tool name is 4 MiB of mixed text, end to end,
      against the SDK server, and its instructions per byte
  6   the peak resident memory of the process that answered row 5
  7   the sanitizer's adversarial families, from build/.../bench/sanitize_bench

Instruction counts come from callgrind and do not depend on the machine's
load; wall times do, so they are medians of a few runs and informative. The
per-request counts are differences between two runs of one process, with N
and with a few requests, so that start-up and first-use costs cancel out.

Nothing is built: the server, bench/mixed_text (which writes row 5's text)
and bench/sanitize_bench come from the release build. The SDK server's
packages are installed with `npm ci` when they are missing. A missed goal is
reported, never failed: the exit status is 1 only when a measurement is
broken (a wrong reply, a server that crashed or exited non-zero), 2 on a
usage error.

  bench/efficiency.sh [--server PATH] [--rows 1,2,5] [--top 10]
                      [--save after.json] [--before before.json]
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

from callgrind_profile import Callgrind, difference, print_objects, print_top
from mcp_session import (TOOL_CATALOGUE, BrokenMeasurement, Session, equal_result,
                         exact_reply, expect_initialize, expect_sanitized_echo,
                         initialize_request, memory_bytes, tool_call_request,
                         tools_list_request, unknown_tool_result)

BENCH_DIR = Path(__file__).resolve().parent
SOURCE_DIR = BENCH_DIR.parent
TS_SERVER_DIR = BENCH_DIR / "ts-server"

MIB = 1024 * 1024

# Goals.
START_INSTRUCTIONS_GOAL = 500_000
TOOLS_LIST_INSTRUCTIONS_GOAL = 15_000
UNKNOWN_CALL_INSTRUCTIONS_GOAL = 8_000
SKILL_START_RATIO_GOAL = 1.3
LARGE_CALL_MB_PER_S_GOAL = 100.0
LARGE_CALL_TIME_RATIO_GOAL = 0.2
PEAK_RSS_REQUEST_FACTOR_GOAL = 4.0
PEAK_RSS_ALLOWANCE_MIB = 4.0

# Sizes and repetitions, modest on a shared machine. Callgrind counts are
# deterministic, so each is run once.
PER_REQUEST_COUNT = 2000
PER_REQUEST_BASELINE = 100
PIPELINED_BATCH = 2000
PIPELINED_BATCHES = 3
COLD_START_PAIRS = 15
LARGE_TEXT_BYTES = 4 * MIB
LARGE_CALLS = 3

SKILL_ENVIRONMENT = {
    "QOR_COMPANION_SKILL": "qor-debugging",
    "QOR_COMPANION_SKILL_REF": "companion-ssh.md",
}

# Answered like any name that matches no tool.
UNKNOWN_SHORT_NAME = "companion_status"


# The SDK server.

def prepare_ts_server(node, npm):
    """The command that starts the SDK server, or None when it cannot run."""
    if node is None:
        return None
    if not (TS_SERVER_DIR / "node_modules" / "@modelcontextprotocol" / "sdk").is_dir():
        if npm is None:
            return None
        print("installing the SDK server's packages (npm ci) ...", file=sys.stderr)
        installed = subprocess.run([npm, "ci", "--no-audit", "--no-fund"], cwd=TS_SERVER_DIR,
                                   stdout=sys.stderr, stderr=sys.stderr)
        if installed.returncode != 0:
            return None
    return [node, str(TS_SERVER_DIR / "server.mjs")]


# The table.

@dataclass
class Row:
    row: str
    measure: str
    figure: str
    goal: str
    verdict: str          # "met", "MISSED", "info", "n/a"
    value: float = None   # the figure as a number, for --save


def verdict(met):
    return "met" if met else "MISSED"


def count(instructions):
    if instructions >= 1e6:
        return f"{instructions / 1e6:.2f} M"
    return f"{instructions / 1e3:.1f} k"


# Rows.

class Bench:
    def __init__(self, server, callgrind, ts_command, top):
        self.server = server
        self.callgrind = callgrind
        self.ts_command = ts_command
        self.top = top
        self.rows = []

    def add(self, *args, **kwargs):
        row = Row(*args, **kwargs)
        self.rows.append(row)
        print(f"  {row.row:<3} {row.measure}: {row.figure}", file=sys.stderr)

    def no_callgrind(self, row, measure):
        self.add(row, measure, "not measured: valgrind not found", "", "n/a")

    def no_ts(self, row, measure):
        self.add(row, measure, "not measured: node or the SDK packages missing", "", "n/a")

    # 1
    def start_instructions(self):
        measure = "instructions: start, answer one initialize, exit"
        if not self.callgrind:
            return self.no_callgrind("1", measure)
        profile, lines = self.callgrind.run(self.server, {}, initialize_request())
        if len(lines) != 1:
            raise BrokenMeasurement(f"{len(lines)} replies to one initialize")
        expect_initialize(lines[0])
        self.add("1", measure, count(profile.total), f"<= {count(START_INSTRUCTIONS_GOAL)}",
                 verdict(profile.total <= START_INSTRUCTIONS_GOAL), profile.total)
        if self.top:
            print_objects("row 1, start and one initialize", profile)
            print_top("row 1, start and one initialize: where the instructions go",
                      (profile.self_cost, profile.inclusive_cost), 1, self.top)

    # 2 and 3
    def per_request(self, row, label, make_request, check, goal, ts_check):
        measure = f"instructions per {label}"
        if not self.callgrind:
            self.no_callgrind(row + "a", measure)
        else:
            profiles = {}
            for n in (PER_REQUEST_BASELINE, PER_REQUEST_BASELINE + PER_REQUEST_COUNT):
                data = initialize_request() + b"".join(make_request(i + 2) for i in range(n))
                profile, lines = self.callgrind.run(self.server, {}, data)
                if len(lines) != n + 1:
                    raise BrokenMeasurement(f"{len(lines)} replies to {n + 1} requests")
                expect_initialize(lines[0])
                for i, line in enumerate(lines[1:]):
                    check(line, i + 2)
                profiles[n] = profile
            small, large = profiles.values()
            per_request = (large.total - small.total) / PER_REQUEST_COUNT
            self.add(row + "a", measure, count(per_request), f"<= {count(goal)}",
                     verdict(per_request <= goal), per_request)
            if self.top:
                print_top(f"row {row}, one {label}: where the instructions go",
                          (difference(large, small, "self_cost"),
                           difference(large, small, "inclusive_cost")),
                          PER_REQUEST_COUNT, self.top)
        measure = f"{label}, pipelined: wall time per request vs the SDK server"
        if not self.ts_command:
            return self.no_ts(row + "b", measure)
        ours = self.pipelined([self.server], make_request, check)
        theirs = self.pipelined(self.ts_command, make_request, ts_check)
        ratio = ours[0] / theirs[0]
        self.add(row + "b", measure,
                 f"{ours[0] * 1e6:.1f} us vs {theirs[0] * 1e6:.1f} us: {ratio:.2f}x "
                 f"(on CPU {ours[1] * 1e6:.1f} vs {theirs[1] * 1e6:.1f} us)",
                 "(informative)", "info", ratio)

    def pipelined(self, command, make_request, check):
        """Median wall and CPU seconds per request over a few pipelined
        batches, after one batch to warm up."""
        session = Session(command, {})
        expect_initialize(session.exchange(initialize_request(), 1)[0])
        walls, cpus = [], []
        next_id = 2
        for batch in range(PIPELINED_BATCHES + 1):
            ids = range(next_id, next_id + PIPELINED_BATCH)
            next_id += PIPELINED_BATCH
            data = b"".join(make_request(i) for i in ids)
            lines, wall, cpu = session.timed_exchange(data, PIPELINED_BATCH)
            for request_id, line in zip(ids, lines):
                check(line, request_id)
            if batch > 0:
                walls.append(wall / PIPELINED_BATCH)
                cpus.append(cpu / PIPELINED_BATCH)
        session.close()
        return statistics.median(walls), statistics.median(cpus)

    def tools_list(self):
        self.per_request("2", "tools/list", tools_list_request, exact_reply(TOOL_CATALOGUE),
                         TOOLS_LIST_INSTRUCTIONS_GOAL, equal_result(TOOL_CATALOGUE))

    def unknown_call(self):
        result = unknown_tool_result(UNKNOWN_SHORT_NAME)
        self.per_request("3", "tools/call of an unknown short name",
                         lambda i: tool_call_request(i, UNKNOWN_SHORT_NAME), exact_reply(result),
                         UNKNOWN_CALL_INSTRUCTIONS_GOAL, equal_result(result))

    # 4
    def skill_start(self):
        def check_pair(plain_line, skill_line):
            plain = expect_initialize(plain_line)["instructions"]
            skill = expect_initialize(skill_line)["instructions"]
            if len(skill) < len(plain) + 1000:
                raise BrokenMeasurement("the skill pack did not reach the instructions")

        # The goal is on the time a user waits. The instruction ratio is
        # shown beside it: a static start costs so few instructions that
        # redacting and writing the 10 KB of skill text outweighs it, though
        # the whole difference is well under the cost of starting a process.
        goal = f"<= {SKILL_START_RATIO_GOAL}x"
        measure = "cold initialize with the skill pack / plain, instructions (informative)"
        if not self.callgrind:
            self.no_callgrind("4a", measure)
        else:
            plain, plain_lines = self.callgrind.run(self.server, {}, initialize_request())
            skill, skill_lines = self.callgrind.run(self.server, SKILL_ENVIRONMENT,
                                                    initialize_request())
            check_pair(plain_lines[0], skill_lines[0])
            ratio = skill.total / plain.total
            self.add("4a", measure, f"{count(skill.total)} / {count(plain.total)} = {ratio:.2f}x",
                     "(informative)", "info", ratio)
            if self.top:
                print_top("row 4, what the skill pack adds to a cold initialize",
                          (difference(skill, plain, "self_cost"),
                           difference(skill, plain, "inclusive_cost")), 1, self.top)
        plain_times, skill_times = [], []
        for _ in range(COLD_START_PAIRS):
            plain_line, plain_time = self.cold_initialize({})
            skill_line, skill_time = self.cold_initialize(SKILL_ENVIRONMENT)
            check_pair(plain_line, skill_line)
            plain_times.append(plain_time)
            skill_times.append(skill_time)
        plain_ms = statistics.median(plain_times) * 1e3
        skill_ms = statistics.median(skill_times) * 1e3
        ratio = skill_ms / plain_ms
        self.add("4b", "the same in wall time, median of "
                 f"{COLD_START_PAIRS} cold starts each",
                 f"{skill_ms:.2f} ms / {plain_ms:.2f} ms = {ratio:.2f}x", goal,
                 verdict(ratio <= SKILL_START_RATIO_GOAL), ratio)

    def cold_initialize(self, environment):
        start = time.perf_counter()
        session = Session([self.server], environment)
        line = session.exchange(initialize_request(), 1)[0]
        elapsed = time.perf_counter() - start
        session.close()
        return line, elapsed

    # 5 and 6
    def large_call(self, mixed_text_command):
        if mixed_text_command is None:
            for row, measure in (("5", "warm tools/call of 4 MiB mixed text"),
                                 ("6", "peak resident memory of that process")):
                self.add(row, measure, "not measured: bench/mixed_text not built", "", "n/a")
            return
        text = mixed_text(mixed_text_command, LARGE_TEXT_BYTES)
        data = tool_call_request(3, text)
        size_mb = len(data) / 1e6
        ours = self.large_calls([self.server], data, expect_sanitized_echo)
        wall, cpu, peak, before = ours
        rate = size_mb / wall
        self.add("5a", f"warm tools/call, name of {len(text.encode()) / MIB:.0f} MiB mixed text "
                 "(request parsed, name sanitized, reply written)",
                 f"{wall * 1e3:.0f} ms, {rate:.1f} MB/s "
                 f"(on CPU {cpu * 1e3:.0f} ms, {size_mb / cpu:.1f} MB/s)",
                 f">= {LARGE_CALL_MB_PER_S_GOAL:.0f} MB/s",
                 verdict(rate >= LARGE_CALL_MB_PER_S_GOAL), rate)
        if self.ts_command:
            theirs = self.large_calls(self.ts_command, data,
                                      equal_result(unknown_tool_result(text)))
            ratio = wall / theirs[0]
            self.add("5b", "the same against the SDK server (which echoes the name unsanitized)",
                     f"{wall * 1e3:.0f} ms vs {theirs[0] * 1e3:.0f} ms: {ratio:.2f}x "
                     f"(on CPU {cpu * 1e3:.0f} vs {theirs[1] * 1e3:.0f} ms)",
                     f"<= {LARGE_CALL_TIME_RATIO_GOAL}x", verdict(ratio <= LARGE_CALL_TIME_RATIO_GOAL),
                     ratio)
        else:
            self.no_ts("5b", "the same against the SDK server")
        self.large_call_instructions(data)
        request_mib = len(data) / MIB
        peak_mib = peak / MIB
        limit_mib = PEAK_RSS_REQUEST_FACTOR_GOAL * request_mib + PEAK_RSS_ALLOWANCE_MIB
        self.add("6", "peak resident memory of that process",
                 f"{peak_mib:.1f} MiB = {peak_mib / request_mib:.1f}x the request "
                 f"({before / MIB:.1f} MiB before it)",
                 f"<= {PEAK_RSS_REQUEST_FACTOR_GOAL:.0f}x + {PEAK_RSS_ALLOWANCE_MIB:.0f} MiB "
                 f"= {limit_mib:.1f} MiB", verdict(peak_mib <= limit_mib), peak_mib / request_mib)

    def large_call_instructions(self, data):
        """The large call in instructions, which unlike its time does not
        depend on the machine's load: a warm process with and without it."""
        measure = "the same in instructions per request byte (callgrind)"
        if not self.callgrind:
            return self.no_callgrind("5c", measure)
        warm = initialize_request() + tool_call_request(2, UNKNOWN_SHORT_NAME)
        without, _ = self.callgrind.run(self.server, {}, warm)
        with_call, lines = self.callgrind.run(self.server, {}, warm + data)
        if len(lines) != 3:
            raise BrokenMeasurement(f"{len(lines)} replies to 3 requests")
        expect_sanitized_echo(lines[2], 3)
        call = with_call.total - without.total
        self.add("5c", measure, f"{call / len(data):.1f} per byte ({count(call)} for the call)",
                 "(informative)", "info", call / len(data))
        if self.top:
            print_top("row 5, one warm 4 MiB tools/call: where the instructions go",
                      (difference(with_call, without, "self_cost"),
                       difference(with_call, without, "inclusive_cost")), 1, self.top)

    def large_calls(self, command, data, check):
        """Median wall and CPU seconds of the large call on a warm process
        (after an initialize, a small call and one large call), with the
        process's peak resident memory and its resident memory before the
        first large call."""
        session = Session(command, {})
        expect_initialize(session.exchange(initialize_request(), 1)[0])
        small_call = session.exchange(tool_call_request(2, UNKNOWN_SHORT_NAME), 1)[0]
        equal_result(unknown_tool_result(UNKNOWN_SHORT_NAME))(small_call, 2)
        before = memory_bytes(session.pid, "VmRSS")
        walls, cpus = [], []
        for call in range(LARGE_CALLS + 1):
            lines, wall, cpu = session.timed_exchange(data, 1)
            check(lines[0], 3)
            if call > 0:
                walls.append(wall)
                cpus.append(cpu)
        peak = memory_bytes(session.pid, "VmHWM")
        session.close()
        return statistics.median(walls), statistics.median(cpus), peak, before

    # 7
    def adversarial(self, sanitize_bench, benchmark_filter, scratch):
        measure = "sanitizer on adversarial families (4 MiB) against plain RE2"
        if sanitize_bench is None:
            return self.add("7", measure, "not measured: sanitize_bench not built", "", "n/a")
        results = scratch / "sanitize_bench.json"
        command = [str(sanitize_bench), f"--benchmark_filter={benchmark_filter}",
                   f"--benchmark_out={results}", "--benchmark_out_format=json"]
        print(f"\n$ {' '.join(command[:2])}", flush=True)
        completed = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   text=True)
        # Its reporter colours the console whatever the flags say.
        print(re.sub(r"\x1b\[[0-9;]*m", "", completed.stdout), flush=True)
        if completed.returncode != 0:
            raise BrokenMeasurement(f"sanitize_bench exited with status {completed.returncode}")
        speedups = reference_speedups(json.loads(results.read_text()))
        speedups.pop("mixed", None)
        if not speedups:
            return self.add("7", measure, "no reference engine in this sanitize_bench: "
                            "see its output above", "faster on every family", "n/a")
        slowest = min(speedups, key=speedups.get)
        faster = sum(x > 1 for x in speedups.values())
        self.add("7", measure,
                 f"{faster} of {len(speedups)} faster; slowest {slowest}: "
                 f"{speedups[slowest]:.2f}x as fast as the reference",
                 "faster on every family", verdict(faster == len(speedups)), speedups[slowest])


def mixed_text(command, size_bytes):
    """The sanitizer benchmark's mixed text, `size_bytes` long less the end
    of a character that would be cut, as bench/mixed_text writes it."""
    completed = subprocess.run([str(command), str(size_bytes)], stdout=subprocess.PIPE)
    if completed.returncode != 0:
        raise BrokenMeasurement(f"mixed_text exited with status {completed.returncode}")
    return completed.stdout.decode()


REFERENCE_ENGINES = ("re2/", "reference/")


def reference_speedups(results):
    """Per text, the reference engine's CPU time over the sanitizer's, from
    sanitize_bench's JSON: benchmarks named <engine>/<text>/<size>, where the
    reference runs under one of REFERENCE_ENGINES."""
    cpu = {}
    for run in results.get("benchmarks", []):
        if run.get("run_type", "iteration") == "iteration":
            cpu[run["name"]] = run["cpu_time"]
    speedups = {}
    for name, reference_time in cpu.items():
        engine = next((e for e in REFERENCE_ENGINES if name.startswith(e)), None)
        if engine is None:
            continue
        rest = name[len(engine):]
        ours = [time for other, time in cpu.items()
                if other.endswith("/" + rest) and not other.startswith(REFERENCE_ENGINES)]
        if ours:
            speedups[rest.split("/")[0]] = reference_time / ours[0]
    return speedups


def print_table(rows, before):
    headers = ["row", "measure", "figure", "goal", "verdict"]
    if before:
        headers[2:3] = ["before", "now"]
    table = []
    for row in rows:
        cells = [row.row, row.measure, row.figure, row.goal, row.verdict]
        if before:
            cells.insert(2, before.get(row.row, {}).get("figure", "-"))
        table.append(cells)
    print()
    print("| " + " | ".join(headers) + " |")
    print("|" + "|".join("---" for _ in headers) + "|")
    for cells in table:
        print("| " + " | ".join(cells) + " |")


def machine_load():
    """The context that wall times need on a shared machine: the load average
    and the share of time some task waited for a CPU, over the last minute."""
    context = f"load average {os.getloadavg()[0]:.2f} on {os.cpu_count()} CPUs"
    try:
        fields = Path("/proc/pressure/cpu").read_text().split()
    except OSError:
        return context
    pressure = next((f.removeprefix("avg60=") for f in fields if f.startswith("avg60=")), None)
    return context if pressure is None else f"{context}, CPU pressure {pressure}%"


def bench_program(path, server, name):
    """`path`, or else the program `name` of bench/ in the server's build;
    None when it is not there."""
    program = Path(path or Path(server).parent / "bench" / name)
    return program if os.access(program, os.X_OK) else None


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--server", default=str(SOURCE_DIR / "build/release/qor-companion"),
                        help="the server binary (default: build/release/qor-companion)")
    parser.add_argument("--sanitize-bench", default=None,
                        help="the sanitizer benchmark (default: bench/sanitize_bench beside "
                             "the server's build)")
    parser.add_argument("--mixed-text", default=None,
                        help="the program that writes row 5's text (default: "
                             "bench/mixed_text beside the server's build)")
    parser.add_argument("--sanitize-filter", default="/4MiB$",
                        help="the --benchmark_filter handed to sanitize_bench")
    parser.add_argument("--rows", default="1,2,3,4,5,6,7",
                        help="which rows to measure, e.g. 1,2,3 (6 comes with 5)")
    parser.add_argument("--top", type=int, default=0,
                        help="also list the N costliest functions of the callgrind rows")
    parser.add_argument("--save", help="write the figures as JSON to this file")
    parser.add_argument("--before", help="a file written by --save, shown as a 'before' column")
    return parser.parse_args()


def main():
    arguments = parse_arguments()
    server = str(Path(arguments.server).resolve())
    if not os.access(server, os.X_OK):
        print(f"no server binary at {server}; build it first "
              "(cmake --preset release && cmake --build --preset release -j2)", file=sys.stderr)
        return 2
    rows = set(arguments.rows.replace(" ", "").split(","))
    before = {}
    if arguments.before:
        before = {row["row"]: row for row in json.loads(Path(arguments.before).read_text())["rows"]}
    sanitize_bench = bench_program(arguments.sanitize_bench, server, "sanitize_bench")
    mixed_text_command = bench_program(arguments.mixed_text, server, "mixed_text")

    valgrind = shutil.which("valgrind")
    ts_command = None
    if rows & {"2", "3", "5"}:
        ts_command = prepare_ts_server(shutil.which("node"), shutil.which("npm"))
    print(f"qor-companion efficiency: {server}", file=sys.stderr)
    try:
        with tempfile.TemporaryDirectory(prefix="qor-efficiency-") as scratch:
            callgrind = Callgrind(valgrind, Path(scratch)) if valgrind else None
            bench = Bench(server, callgrind, ts_command, arguments.top)
            steps = [("1", bench.start_instructions), ("2", bench.tools_list),
                     ("3", bench.unknown_call), ("4", bench.skill_start),
                     ("5", lambda: bench.large_call(mixed_text_command)),
                     ("7", lambda: bench.adversarial(sanitize_bench, arguments.sanitize_filter,
                                                    Path(scratch)))]
            for row, step in steps:
                if row in rows or (row == "5" and "6" in rows):
                    step()
    except BrokenMeasurement as broken:
        print(f"broken measurement: {broken}", file=sys.stderr)
        return 1
    print_table(bench.rows, before)
    print(f"\nWall times depend on the machine's load: {machine_load()} over the last minute.")
    if arguments.save:
        Path(arguments.save).write_text(json.dumps(
            {"server": server, "rows": [row.__dict__ for row in bench.rows]}, indent=1) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
