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
      against the SDK server
  6   the peak resident memory of the process that answered row 5
  7   the sanitizer's adversarial families, from build/.../bench/sanitize_bench

Instruction counts come from callgrind and do not depend on the machine's
load; wall times do, so they are medians of a few runs and informative. The
per-request counts are differences between two runs of one process, with N
and with a few requests, so that start-up and first-use costs cancel out.

Nothing is built. The SDK server's packages are installed with `npm ci` when
they are missing. A missed goal is reported, never failed: the exit status is
1 only when a measurement is broken (a wrong reply, a server that crashed or
exited non-zero), 2 on a usage error.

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
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

BENCH_DIR = Path(__file__).resolve().parent
SOURCE_DIR = BENCH_DIR.parent
TS_SERVER_DIR = BENCH_DIR / "ts-server"

MIB = 1024 * 1024

# Goals.
START_INSTRUCTIONS_GOAL = 500_000
TOOLS_LIST_INSTRUCTIONS_GOAL = 15_000
UNKNOWN_CALL_INSTRUCTIONS_GOAL = 20_000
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
TOOL_TEXT_LIMIT = 16384

SKILL_ENVIRONMENT = {
    "QOR_COMPANION_SKILL": "qor-debugging",
    "QOR_COMPANION_SKILL_REF": "companion-ssh.md",
}

TOOL_NAMES = ["companion_hosts", "companion_inspect", "companion_metrics",
              "companion_logs", "companion_run"]
UNKNOWN_SHORT_NAME = "companion_status"
UNKNOWN_TOOL_PREFIX = "unknown companion tool: "


class BrokenMeasurement(Exception):
    """A server answered something else than what was asked, or died."""


# Requests and the replies they must get.

def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def request(request_id, method, params=None):
    message = {"jsonrpc": "2.0", "id": request_id, "method": method}
    if params is not None:
        message["params"] = params
    return (compact(message) + "\n").encode()


def initialize_request(request_id=1):
    return request(request_id, "initialize", {
        "protocolVersion": "2025-11-25", "capabilities": {},
        "clientInfo": {"name": "efficiency", "version": "1.0"}})


def tools_list_request(request_id):
    return request(request_id, "tools/list")


def tool_call_request(request_id, name):
    return request(request_id, "tools/call", {"name": name, "arguments": {}})


TOOL_CATALOGUE = {"tools": [
    {"name": name, "description": "qor " + name,
     "inputSchema": {"type": "object", "properties": {}, "additionalProperties": True}}
    for name in TOOL_NAMES]}


def unknown_tool_result(name):
    return {"content": [{"type": "text", "text": UNKNOWN_TOOL_PREFIX + name}], "isError": True}


def result_of(line, request_id):
    """The "result" of a reply line, which must answer `request_id`."""
    try:
        reply = json.loads(line)
    except ValueError as error:
        raise BrokenMeasurement(f"reply is not JSON: {line[:200]!r}") from error
    if not isinstance(reply, dict) or reply.get("id") != request_id or "result" not in reply:
        raise BrokenMeasurement(f"wrong reply to request {request_id}: {line[:300]!r}")
    return reply["result"]


def expect_result(line, request_id, wanted):
    if result_of(line, request_id) != wanted:
        raise BrokenMeasurement(f"wrong result for request {request_id}: {line[:300]!r}")


def expect_initialize(line, request_id=1):
    result = result_of(line, request_id)
    if (result.get("protocolVersion") != "2025-11-25"
            or result.get("serverInfo", {}).get("name") != "qor-companion"
            or not isinstance(result.get("instructions"), str)):
        raise BrokenMeasurement(f"wrong initialize result: {line[:300]!r}")
    return result


def expect_sanitized_echo(line, request_id):
    """Our reply to an unknown tool: the name after the sanitizer, bounded."""
    result = result_of(line, request_id)
    try:
        text = result["content"][0]["text"]
        ok = (result["isError"] is True and len(result["content"]) == 1
              and text.startswith(UNKNOWN_TOOL_PREFIX) and len(text) <= TOOL_TEXT_LIMIT)
    except (KeyError, IndexError, TypeError):
        ok = False
    if not ok:
        raise BrokenMeasurement(f"wrong result for the large tool call: {line[:300]!r}")


# The large request: deterministic mixed text, the shape of what tools and
# files hand back. Its generator follows the one in sanitize_corpus.cc and
# adds prose in several scripts.

class Random:
    """SplitMix64, as in sanitize_corpus.cc, so the text is the same everywhere."""

    ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    MASK = (1 << 64) - 1

    def __init__(self, seed=42):
        self.state = seed

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & self.MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & self.MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & self.MASK
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def chance(self, percent):
        return self.below(100) < percent

    def pick(self, items):
        return items[self.below(len(items))]

    def token(self, length):
        return "".join(self.ALPHABET[self.below(62)] for _ in range(length))


LOG_MESSAGES = [
    "request completed in 12ms status=200 path=/api/v1/items",
    "connection from 10.0.3.17 accepted; worker pool at 7/32",
    "cache miss for key user:1842:profile, fetching from primary",
    "retrying upstream call (attempt 2 of 5) after timeout",
    "scheduled job nightly-report finished with 0 errors",
    "GC pause 4.1ms heap=512MiB live=301MiB",
]
WORDS = ["deploy", "service", "database", "replica", "config"]
SENTENCES = [
    "The deployment finished after the operator restarted the replica set on the second host.",
    "Die Wartung des Datenbankservers dauert voraussichtlich bis Mitternacht; bitte nichts ändern.",
    "Le service de réplication a redémarré après une coupure réseau à l’aube.",
    "El clúster de producción respondió con latencia elevada durante la migración.",
    "Резервное копирование завершено, но журнал содержит предупреждения о свободном месте.",
    "Ο διακομιστής επανεκκινήθηκε μετά την ενημέρωση του πυρήνα.",
    "运维人员正在检查服务器日志，发现磁盘使用率持续升高。",
    "夜間バッチは正常に終了しましたが、一部のジョブが再試行されました。",
    "데이터베이스 복제 지연이 오 분을 넘었습니다.",
    "تمت إعادة تشغيل الخدمة بعد تحديث الإعدادات على الخادم الرئيسي.",
    "सर्वर पर डिस्क की जगह कम हो रही है, कृपया पुराने लॉग हटाएँ।",
    "השרת הופעל מחדש לאחר עדכון התצורה.",
    "ระบบสำรองข้อมูลทำงานเสร็จสมบูรณ์แล้ว",
    "Deploy done ✅ 🚀 — next window is Friday, 06:00–08:00 UTC.",
]


def vendor_key(random):
    kind = random.below(5)
    if kind == 0:
        return "ghp_" + random.token(36)
    if kind == 1:
        return "sk-proj-" + random.token(40)
    if kind == 2:
        return "AKIA" + random.token(16)
    if kind == 3:
        return "xoxb-" + random.token(24)
    return "AIza" + random.token(35)


def log_lines(random, out):
    for _ in range(8):
        line = (f"2026-12-15T13:{10 + random.below(50)}:{10 + random.below(50)}.123Z INFO  "
                f"[{random.pick(WORDS)}] {random.pick(LOG_MESSAGES)}")
        if random.chance(4):
            line += " token=" + random.token(24)
        if random.chance(2):
            line += " using key " + vendor_key(random)
        out.append(line + "\n")


def shell_transcript(random, out):
    out.append(f"$ kubectl get pods -n {random.pick(WORDS)}\n"
               "NAME                         READY   STATUS    RESTARTS   AGE\n"
               "api-7c9f8d6b5-x2kqp          1/1     Running   0          3d4h\n"
               "worker-5d8f7c9b4-m7zrt       1/1     Running   2          3d4h\n")
    if random.chance(30):
        out.append(f"$ export DB_PASSWORD={random.token(16)}\n")
    if random.chance(20):
        out.append(f"$ curl -s -H 'Authorization: Bearer {random.token(40)}' "
                   f"https://api.example.com/v2/items?limit=50&access_token={random.token(20)}\n")
    if random.chance(10):
        out.append(f"$ git clone https://deploy:{random.token(20)}@git.example.com/app.git\n")
    out.append("$ df -h /\nFilesystem      Size  Used Avail Use% Mounted on\n"
               "/dev/sda1        98G   41G   53G  44% /\n")


def json_document(random, out):
    out.append(f'{{\n  "id": {random.below(100000)},\n'
               f'  "name": "{random.pick(WORDS)}-{random.token(6)}",\n'
               '  "enabled": true,\n  "tags": ["prod", "eu-west-1"],\n'
               '  "owner": {"user": "ops", "email": "ops@example.com"},\n')
    if random.chance(30):
        out.append(f'  "password": "{random.token(14)}",\n')
    if random.chance(20):
        out.append(f'  "api_key": "{random.token(32)}",\n')
    out.append(f'  "description": "Handles \\"batch\\" jobs for the {random.pick(WORDS)} tier"\n}}\n')


def yaml_document(random, out):
    out.append(f"service:\n  name: {random.pick(WORDS)}\n  replicas: 3\n"
               "  image: registry.example.com/app:1.4.2\n  env:\n"
               "    - name: LOG_LEVEL\n      value: info\n")
    if random.chance(25):
        out.append(f"  password: {random.token(12)}\n")
    if random.chance(15):
        out.append(f"  client_secret: |\n    {random.token(40)}\n    {random.token(40)}\n")
    out.append("  description: >\n    Folded text that spans\n    a couple of lines.\n")


def env_file(random, out):
    out.append("NODE_ENV=production\nPORT=8080\nDATABASE_HOST=db.internal\nDATABASE_USER=app\n")
    if random.chance(50):
        out.append(f"DATABASE_PASSWORD={random.token(20)}\n")
    if random.chance(30):
        out.append(f"PAYMENTS_API_KEY={vendor_key(random)}\n")
    out.append("FEATURE_FLAGS=search,export\n")


def http_headers(random, out):
    out.append("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 512\r\n")
    if random.chance(30):
        out.append(f"Set-Cookie: session={random.token(32)}; Path=/; HttpOnly\r\n")
    if random.chance(20):
        out.append(f"Authorization: Basic {random.token(24)}\r\n")
    out.append(f"Cache-Control: no-store\r\nX-Request-Id: {random.token(16)}\r\n\r\n")


def private_key(random, out):
    out.append("-----BEGIN RSA PRIVATE KEY-----\n")
    out.extend(random.token(64) + "\n" for _ in range(4))
    out.append("-----END RSA PRIVATE KEY-----\n")


def prose(random, out):
    """A paragraph or two, now and then with a pasted zero-width space or a
    credential mentioned in passing."""
    sentences = [random.pick(SENTENCES) for _ in range(3 + random.below(4))]
    if random.chance(10):
        sentences.append("Temporary password: " + random.token(12))
    if random.chance(5):
        sentences.append("Ask\u200bthe on-call engineer before\u00a0restarting.")
    out.append(" ".join(sentences) + "\n\n")


SECTIONS = [log_lines, shell_transcript, json_document, yaml_document, env_file,
            http_headers, prose, prose]


def mixed_text(size_bytes):
    """Exactly `size_bytes` of UTF-8 (cut at a character boundary, so up to
    three bytes fewer)."""
    random = Random()
    parts = []
    have = 0
    while have < size_bytes:
        section = []
        make = random.pick(SECTIONS)
        if make is prose and random.chance(10):
            private_key(random, section)
        else:
            make(random, section)
        text = "".join(section)
        parts.append(text)
        have += len(text.encode())
    data = "".join(parts).encode()[:size_bytes]
    return data.decode("utf-8", errors="ignore")


# Running servers.

def on_cpu_ns(pid):
    """Nanoseconds all threads of a process have run on a CPU so far."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (OSError, IndexError, ValueError):
            pass  # a thread that ended meanwhile
    return total


def memory_kib(pid, field_name):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field_name + ":"):
            return int(line.split()[1])
    raise BrokenMeasurement(f"no {field_name} for process {pid}")


class Session:
    """One server process on pipes. Writes go through a thread so that a
    large request and a large reply can cross without a deadlock; replies
    are read in large pieces and split afterwards, so that the client's own
    cost stays small beside the server's."""

    def __init__(self, command, environment):
        self.process = subprocess.Popen(command, env=environment, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.pid = self.process.pid
        self.output = self.process.stdout.fileno()

    def exchange(self, data, answers):
        """Sends `data` and returns the `answers` reply lines it must get."""
        writer = threading.Thread(target=self._write, args=(data,))
        writer.start()
        chunks, lines = [], 0
        while lines < answers:
            chunk = os.read(self.output, 1 << 20)
            if not chunk:
                break
            chunks.append(chunk)
            lines += chunk.count(b"\n")
        writer.join()
        if lines != answers:
            raise BrokenMeasurement(f"{lines} replies to {answers} requests")
        return b"".join(chunks).splitlines(keepends=True)

    def _write(self, data):
        try:
            self.process.stdin.write(data)
            self.process.stdin.flush()
        except BrokenPipeError:
            pass  # reported as missing replies

    def close(self):
        self.process.stdin.close()
        rest = self.process.stdout.read()
        status = self.process.wait()
        if status != 0:
            raise BrokenMeasurement(f"server exited with status {status}")
        if rest:
            raise BrokenMeasurement(f"unexpected output after the last reply: {rest[:200]!r}")


def timed_exchange(session, data, answers):
    cpu_before = on_cpu_ns(session.pid)
    start = time.perf_counter()
    lines = session.exchange(data, answers)
    wall = time.perf_counter() - start
    return lines, wall, (on_cpu_ns(session.pid) - cpu_before) / 1e9


# Callgrind.

@dataclass
class Profile:
    total: int
    self_cost: dict = field(default_factory=dict)       # (object, function) -> Ir
    inclusive_cost: dict = field(default_factory=dict)  # (object, function) -> Ir


def read_callgrind(path):
    """Self and inclusive instruction counts per function of a callgrind file.
    Inclusive counts add the calls a function makes to other functions, as
    callgrind_annotate --inclusive=yes does."""
    names = {"ob": {}, "fl": {}, "fn": {}}
    kinds = {"ob": "ob", "cob": "ob", "fn": "fn", "cfn": "fn",
             "fl": "fl", "fi": "fl", "fe": "fl", "cfi": "fl", "cfl": "fl"}
    current = {"ob": "?", "fn": "?", "cob": None, "cfn": None}
    self_cost, inclusive_cost = {}, {}
    total = None
    call_line_next = False
    name_pattern = re.compile(r"\((\d+)\)(?: (.*))?$")

    def resolve(kind, text):
        match = name_pattern.match(text)
        if not match:
            return text
        number, name = match.groups()
        if name is not None:
            names[kind][number] = name
        return names[kind].get(number, "?")

    with open(path, encoding="utf-8", errors="replace") as profile:
        for line in profile:
            line = line.rstrip("\n")
            if not line:
                continue
            first = line[0]
            if first.isdigit() or first in "+-*":
                cost = int(line.split()[-1])
                key = (current["ob"], current["fn"])
                if call_line_next:
                    call_line_next = False
                    callee = (current["cob"] or current["ob"], current["cfn"])
                    if callee != key:
                        inclusive_cost[key] = inclusive_cost.get(key, 0) + cost
                    current["cob"] = None
                else:
                    self_cost[key] = self_cost.get(key, 0) + cost
                continue
            tag, _, value = line.partition("=")
            if tag in kinds:
                name = resolve(kinds[tag], value)
                if tag in ("ob", "fn", "cob", "cfn"):
                    current[tag] = name
                if tag == "fn":
                    current["cob"] = None
            elif tag == "calls":
                call_line_next = True
            elif line.startswith("summary:") or line.startswith("totals:"):
                total = int(line.split(":")[1])
    if total is None:
        total = sum(self_cost.values())
    for key, cost in self_cost.items():
        inclusive_cost[key] = inclusive_cost.get(key, 0) + cost
    return Profile(total, self_cost, inclusive_cost)


class Callgrind:
    def __init__(self, valgrind, scratch):
        self.valgrind = valgrind
        self.scratch = scratch
        self.runs = 0

    def run(self, server, environment, data):
        """Runs the server under callgrind on `data`; returns the profile and
        the reply lines."""
        self.runs += 1
        out_file = self.scratch / f"callgrind.{self.runs}.out"
        completed = subprocess.run(
            [self.valgrind, "--tool=callgrind", "-q", f"--callgrind-out-file={out_file}", server],
            input=data, env=environment, capture_output=True)
        if completed.returncode != 0:
            raise BrokenMeasurement(f"server under callgrind exited with status "
                                    f"{completed.returncode}: {completed.stderr[-500:]!r}")
        return read_callgrind(out_file), completed.stdout.splitlines(keepends=True)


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


def short_name(function):
    """A C++ name without template arguments and parameter list."""
    function = function.replace("(anonymous namespace)", "{anonymous}")
    out, depth = [], 0
    for i, c in enumerate(function):
        if c == "<" and not function[max(0, i - 8):i].endswith("operator"):
            depth += 1
        elif c == ">" and depth > 0 and function[i - 1] != "-":
            depth -= 1
        elif depth == 0:
            out.append(c)
    name = "".join(out)
    paren = name.find("(")
    if paren > 0 and not name[:paren].endswith("operator"):
        name = name[:paren]
    return name[:100]


def print_top(title, costs, divisor, top):
    """The costliest functions by self and by inclusive cost; the second
    leaves out the frames that hold (nearly) everything, main and the loop."""
    print(f"\n{title}")
    everything = 0.95 * max(costs[1].values())
    for kind, by_function in (("self", costs[0]), ("inclusive", costs[1])):
        ranked = sorted(((key, cost) for key, cost in by_function.items()
                         if kind == "self" or cost < everything), key=lambda item: -item[1])[:top]
        print(f"  top {top} by {kind} cost:")
        for (obj, function), cost in ranked:
            print(f"    {cost / divisor:>12,.0f}  {short_name(function)}  [{Path(obj).name}]")


def print_objects(title, profile):
    by_object = {}
    for (obj, _), cost in profile.self_cost.items():
        by_object[Path(obj).name] = by_object.get(Path(obj).name, 0) + cost
    print(f"\n{title}: instructions by object")
    for obj, cost in sorted(by_object.items(), key=lambda item: -item[1]):
        print(f"    {cost:>12,}  {100 * cost / profile.total:5.1f} %  {obj}")


def difference(large, small, key):
    a, b = getattr(large, key), getattr(small, key)
    return {k: a.get(k, 0) - b.get(k, 0) for k in a.keys() | b.keys()}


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
        measure = f"{label}: wall time per request, pipelined, against the SDK server"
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
            lines, wall, cpu = timed_exchange(session, data, PIPELINED_BATCH)
            for request_id, line in zip(ids, lines):
                check(line, request_id)
            if batch > 0:
                walls.append(wall / PIPELINED_BATCH)
                cpus.append(cpu / PIPELINED_BATCH)
        session.close()
        return statistics.median(walls), statistics.median(cpus)

    def tools_list(self):
        expected = TOOL_CATALOGUE

        def check(line, request_id):
            wanted = (f'{{"jsonrpc":"2.0","id":{request_id},"result":'
                      f'{compact(expected)}}}\n').encode()
            if line != wanted:
                raise BrokenMeasurement(f"wrong tools/list reply: {line[:300]!r}")

        self.per_request("2", "tools/list", tools_list_request, check,
                         TOOLS_LIST_INSTRUCTIONS_GOAL,
                         lambda line, request_id: expect_result(line, request_id, expected))

    def unknown_call(self):
        expected = unknown_tool_result(UNKNOWN_SHORT_NAME)

        def check(line, request_id):
            wanted = (f'{{"jsonrpc":"2.0","id":{request_id},"result":'
                      f'{compact(expected)}}}\n').encode()
            if line != wanted:
                raise BrokenMeasurement(f"wrong tools/call reply: {line[:300]!r}")

        self.per_request("3", f'tools/call of an unknown short name ("{UNKNOWN_SHORT_NAME}")',
                         lambda i: tool_call_request(i, UNKNOWN_SHORT_NAME), check,
                         UNKNOWN_CALL_INSTRUCTIONS_GOAL,
                         lambda line, request_id: expect_result(line, request_id, expected))

    # 4
    def skill_start(self):
        def check_pair(plain_line, skill_line):
            plain = expect_initialize(plain_line)["instructions"]
            skill = expect_initialize(skill_line)["instructions"]
            if len(skill) < len(plain) + 1000:
                raise BrokenMeasurement("the skill pack did not reach the instructions")

        goal = f"<= {SKILL_START_RATIO_GOAL}x"
        measure = "cold initialize with the skill pack / plain, instructions"
        if not self.callgrind:
            self.no_callgrind("4a", measure)
        else:
            plain, plain_lines = self.callgrind.run(self.server, {}, initialize_request())
            skill, skill_lines = self.callgrind.run(self.server, SKILL_ENVIRONMENT,
                                                    initialize_request())
            check_pair(plain_lines[0], skill_lines[0])
            ratio = skill.total / plain.total
            self.add("4a", measure, f"{count(skill.total)} / {count(plain.total)} = {ratio:.2f}x",
                     goal, verdict(ratio <= SKILL_START_RATIO_GOAL), ratio)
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
                 f"{COLD_START_PAIRS} (informative)",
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
    def large_call(self):
        text = mixed_text(LARGE_TEXT_BYTES)
        data = tool_call_request(3, text)
        size_mb = len(data) / 1e6
        ours = self.large_calls([self.server], data,
                                expect_sanitized_echo)
        wall, cpu, peak_kib, before_kib = ours
        rate = size_mb / wall
        self.add("5a", f"warm tools/call, name of {len(text.encode()) / MIB:.0f} MiB mixed text "
                 "(request parsed, name sanitized, reply written)",
                 f"{wall * 1e3:.0f} ms, {rate:.1f} MB/s "
                 f"(on CPU {cpu * 1e3:.0f} ms, {size_mb / cpu:.1f} MB/s)",
                 f">= {LARGE_CALL_MB_PER_S_GOAL:.0f} MB/s",
                 verdict(rate >= LARGE_CALL_MB_PER_S_GOAL), rate)
        if self.ts_command:
            wanted = unknown_tool_result(text)
            theirs = self.large_calls(self.ts_command, data,
                                      lambda line, request_id: expect_result(line, request_id, wanted))
            ratio = wall / theirs[0]
            self.add("5b", "the same against the SDK server (which echoes the name unsanitized)",
                     f"{wall * 1e3:.0f} ms vs {theirs[0] * 1e3:.0f} ms: {ratio:.2f}x "
                     f"(on CPU {cpu * 1e3:.0f} vs {theirs[1] * 1e3:.0f} ms)",
                     f"<= {LARGE_CALL_TIME_RATIO_GOAL}x", verdict(ratio <= LARGE_CALL_TIME_RATIO_GOAL),
                     ratio)
        else:
            self.no_ts("5b", "the same against the SDK server")
        request_mib = len(data) / MIB
        peak_mib = peak_kib / 1024
        limit_mib = PEAK_RSS_REQUEST_FACTOR_GOAL * request_mib + PEAK_RSS_ALLOWANCE_MIB
        self.add("6", "peak resident memory of that process",
                 f"{peak_mib:.1f} MiB = {peak_mib / request_mib:.1f}x the request "
                 f"({before_kib / 1024:.1f} MiB before it)",
                 f"<= {PEAK_RSS_REQUEST_FACTOR_GOAL:.0f}x + {PEAK_RSS_ALLOWANCE_MIB:.0f} MiB "
                 f"= {limit_mib:.1f} MiB", verdict(peak_mib <= limit_mib), peak_mib / request_mib)

    def large_calls(self, command, data, check):
        """Median wall and CPU seconds of the large call on a warm process
        (after an initialize, a small call and one large call), with the
        process's peak resident memory and its resident memory before the
        first large call."""
        session = Session(command, {})
        expect_initialize(session.exchange(initialize_request(), 1)[0])
        session.exchange(tool_call_request(2, UNKNOWN_SHORT_NAME), 1)
        before_kib = memory_kib(session.pid, "VmRSS")
        walls, cpus = [], []
        for call in range(LARGE_CALLS + 1):
            lines, wall, cpu = timed_exchange(session, data, 1)
            check(lines[0], 3)
            if call > 0:
                walls.append(wall)
                cpus.append(cpu)
        peak_kib = memory_kib(session.pid, "VmHWM")
        session.close()
        return statistics.median(walls), statistics.median(cpus), peak_kib, before_kib

    # 7
    def adversarial(self, sanitize_bench, benchmark_filter, scratch):
        measure = "sanitizer on adversarial families (4 MiB) against plain RE2"
        if sanitize_bench is None:
            return self.add("7", measure, "not measured: sanitize_bench not built", "", "n/a")
        results = scratch / "sanitize_bench.json"
        command = [str(sanitize_bench), f"--benchmark_filter={benchmark_filter}",
                   "--benchmark_color=false", f"--benchmark_out={results}",
                   "--benchmark_out_format=json"]
        print(f"\n$ {' '.join(command[:2])}", flush=True)
        completed = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   text=True)
        print(completed.stdout, flush=True)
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
                 f"{speedups[slowest]:.2f}x the reference's speed",
                 "faster on every family", verdict(faster == len(speedups)), speedups[slowest])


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
        headers.insert(2, "before")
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


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--server", default=str(SOURCE_DIR / "build/release/qor-companion"),
                        help="the server binary (default: build/release/qor-companion)")
    parser.add_argument("--sanitize-bench", default=None,
                        help="the sanitizer benchmark (default: bench/sanitize_bench beside "
                             "the server's build)")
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
    sanitize_bench = Path(arguments.sanitize_bench or Path(server).parent / "bench/sanitize_bench")
    if not os.access(sanitize_bench, os.X_OK):
        sanitize_bench = None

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
                     ("5", bench.large_call),
                     ("7", lambda: bench.adversarial(sanitize_bench, arguments.sanitize_filter,
                                                    Path(scratch)))]
            for row, step in steps:
                if row in rows or (row == "5" and "6" in rows):
                    step()
    except BrokenMeasurement as broken:
        print(f"broken measurement: {broken}", file=sys.stderr)
        return 1
    print_table(bench.rows, before)
    if arguments.save:
        Path(arguments.save).write_text(json.dumps(
            {"server": server, "rows": [row.__dict__ for row in bench.rows]}, indent=1) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
