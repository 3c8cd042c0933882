#!/usr/bin/env python3
"""Resource figures of the release server on hostile input.

Drives build/release/qor-companion (or the binary given with --binary) and
prints one table:

- parse time of one request whose "params" holds distinct keys, at 1, 4 and
  16 MB: linear parsing keeps 16 MB within 20 times the 1 MB time;
- peak resident memory over line size for the shapes "id":[{},{},...],
  "id":[1,1,...], a 16 MB string and a 100 MB string (goal: 12 times the line
  for any shape, 3 times for a line that is mostly one string);
- resident memory over one million mixed requests in one process: flat after
  warm-up;
- companion_hosts with the SSH configuration a FIFO, /dev/zero and a sparse
  2 GB file: answered within a second (the sparse file once its zero pages
  are in the page cache; its first read is shown too).

Figures depend on the machine and its load, so a missed goal is reported,
never failed. The exit status is non-zero only when a measurement itself
broke (no binary, a reply that is not the expected one, a server that did
not start).

    cmake --preset release && cmake --build --preset release -j2
    nice python3 bench/resources.py
"""

import argparse
import itertools
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

from mcp_session import BrokenMeasurement, Session, exact_reply, memory_bytes, on_cpu_ns, request

MB = 1 << 20
ENVELOPE = ('"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",'
            '"io.modelcontextprotocol/clientCapabilities":{}}')
HOSTS_CALL = request(1, "tools/call", {"name": "companion_hosts"})


class Run:
    """One server process fed from a file: the start of its reply, the time
    until it exits and its peak memory."""

    def __init__(self, binary, input_path, timeout):
        with open(input_path, "rb") as requests:
            start = time.monotonic()
            session = Session([binary], {}, requests)
        reader = threading.Thread(target=session.drain)
        reader.start()
        self.timed_out, self.peak_bytes = session.wait_for_exit(timeout)
        self.seconds = time.monotonic() - start
        reader.join()
        self.reply_start = session.output_start


def write_temp(directory, name, text):
    path = os.path.join(directory, name)
    with open(path, "w", encoding="ascii") as f:
        f.write(text)
    return path


def expect_reply(run, prefix, what):
    if run.timed_out:
        return False
    if run.reply_start and not run.reply_start.startswith(prefix.encode()):
        raise BrokenMeasurement(f"{what}: unexpected reply {run.reply_start[:120]!r}")
    return bool(run.reply_start)


def measure_many_keys(args, tmp, rows):
    times = {}
    for megabytes in (1, 4, 16):
        path = write_line(tmp, "keys", megabytes * MB)
        run = Run(args.binary, path, args.timeout)
        answered = expect_reply(run, '{"jsonrpc":"2.0","id":1,"result":{"tools":', "keys")
        times[megabytes] = run.seconds if answered else None
        figure = f"{run.seconds:.2f} s" if answered else f"no reply in {args.timeout:.0f} s"
        rows.append((f"{megabytes} MB object with distinct keys", figure, "", ""))
    if times[1] is not None and times[16] is not None:
        ratio = times[16] / times[1]
        rows.append(("16 MB time / 1 MB time", f"{ratio:.1f}", "<= 20", ratio <= 20))
    else:
        rows.append(("16 MB time / 1 MB time", "not measured", "<= 20", False))


# Writes one line of a shape to a file. It runs in a process of its own: a
# child's peak resident memory counts what its parent held when it forked,
# so a large line built here would inflate every later figure.
SHAPE_WRITER = """
import sys
shape, size, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
head = '{"jsonrpc":"2.0","id":'
def repeated(item):
    return ",".join([item] * max(1, size // (len(item) + 1)))
def distinct_keys():
    parts, total, i = [], 0, 0
    while total < size:
        member = '"%x":0' % i
        parts.append(member)
        total += len(member) + 1
        i += 1
    return ",".join(parts)
if shape == "keys":
    line = head + '1,"method":"tools/list","params":{' + distinct_keys() + "}}\\n"
elif shape == "objects":
    line = head + "[" + repeated("{}") + '],"method":"tools/list"}\\n'
elif shape == "ones":
    line = head + "[" + repeated("1") + '],"method":"tools/list"}\\n'
else:
    line = head + '1,"method":"tools/list","params":{"s":"' + "a" * size + '"}}\\n'
with open(path, "w", encoding="ascii") as f:
    f.write(line)
"""


def write_line(tmp, shape, size):
    path = os.path.join(tmp, shape + ".json")
    subprocess.run([sys.executable, "-c", SHAPE_WRITER, shape, str(size), path], check=True)
    return path


def measure_line_memory(args, tmp, rows):
    head = '{"jsonrpc":"2.0","id":'
    shapes = [
        ('"id":[{},{},...] 16 MB', "objects", 16 * MB, 12),
        ('"id":[1,1,...] 16 MB', "ones", 16 * MB, 12),
        ("16 MB string", "string", 16 * MB, 3),
        ("100 MB string", "string", 100 * MB, 3),
    ]
    for name, shape, size, goal in shapes:
        path = write_line(tmp, shape, size)
        line_bytes = os.path.getsize(path)
        run = Run(args.binary, path, args.timeout)
        if not expect_reply(run, head, name):
            rows.append((f"peak memory, {name}", f"no reply in {args.timeout:.0f} s",
                         f"<= {goal} x line", False))
            continue
        ratio = run.peak_bytes / line_bytes
        rows.append((f"peak memory, {name}",
                     f"{run.peak_bytes / MB:.0f} MB = {ratio:.1f} x line",
                     f"<= {goal} x line", ratio <= goal))


def mixed_requests():
    """The repeating mix: (line, whether it gets a reply)."""
    return [
        ('{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":'
         '"2025-11-25","capabilities":{},"clientInfo":{"name":"r","version":"1"}}}', True),
        ('{"jsonrpc":"2.0","method":"notifications/initialized"}', False),
        ('{"jsonrpc":"2.0","id":2,"method":"tools/list"}', True),
        ('{"jsonrpc":"2.0","id":"3","method":"tools/call","params":{"name":"companion_hosts"}}',
         True),
        ('{"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"companion_logs",'
         '"arguments":{"host":"web1","lines":5}}}', True),
        ('{"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"companion_run"}}',
         True),
        ('{"jsonrpc":"2.0","id":6,"method":"server/discover","params":{' + ENVELOPE + '}}',
         True),
        ('{"jsonrpc":"2.0","id":7,"method":"tools/list","params":{' + ENVELOPE + '}}', True),
        ('{"jsonrpc":"2.0","id":8,"method":"tools/list","params":{"_meta":'
         '{"io.modelcontextprotocol/protocolVersion":"1999-01-01",'
         '"io.modelcontextprotocol/clientCapabilities":{}}}}', True),
        ('{"jsonrpc":"2.0","id":[9,{"a":null}],"method":"nope"}', True),
        ("[1,2,3]", True),
        ("not json at all", False),
        ("", False),
    ]


def measure_many_requests(args, tmp, rows):
    home = os.path.join(tmp, "home")
    os.makedirs(os.path.join(home, ".ssh"), exist_ok=True)
    write_temp(home, ".ssh/config", "Host bastion\nHost web1 web2\nHost *\n")
    os.makedirs(os.path.join(home, "memory"), exist_ok=True)
    write_temp(home, "memory/PROFILE.md", "prefers short answers\n")
    env = {"HOME": home, "QOR_MEMORY": "1", "QOR_MEMORY_DIR": os.path.join(home, "memory")}
    mix = mixed_requests()
    total = args.requests
    block = "".join(line + "\n" for line, _ in mix).encode()
    replies_per_block = sum(1 for _, answered in mix if answered)
    blocks = -(-total // len(mix))
    expected = blocks * replies_per_block

    session = Session([args.binary], env)
    reader = threading.Thread(target=session.drain)
    start = time.monotonic()
    session.send(itertools.repeat(block, blocks), then_close=True)
    reader.start()
    samples = []
    while session.process.poll() is None:
        try:
            samples.append((session.replies, memory_bytes(session.pid, "VmRSS")))
        except (OSError, BrokenMeasurement):
            break
        time.sleep(0.05)
    session.writer.join()
    reader.join()
    seconds = time.monotonic() - start
    if session.replies != expected:
        raise BrokenMeasurement(f"mixed requests: {session.replies} replies, {expected} expected")
    warm = [rss for done, rss in samples if done <= expected // 10]
    later = [rss for done, rss in samples if done > expected // 10]
    if not warm or not later:
        raise BrokenMeasurement("mixed requests: too few memory samples")
    growth = max(later) - max(warm)
    rows.append((f"{blocks * len(mix):,} mixed requests",
                 f"{seconds:.1f} s, {blocks * len(mix) / seconds:,.0f} lines/s", "", ""))
    rows.append(("resident memory after warm-up (10%) / at the end",
                 f"{max(warm) / MB:.1f} MB / {samples[-1][1] / MB:.1f} MB, "
                 f"{len(samples)} samples", "", ""))
    rows.append(("resident growth after warm-up", f"{growth / MB:+.2f} MB", "<= 1 MB",
                  growth <= MB))


def hosts_run(args, config, timeout):
    """One companion_hosts call: reply, wall and CPU time, peak memory."""
    session = Session([args.binary], {"QOR_SSH_CONFIG": config})
    start = time.monotonic()
    session.send([HOSTS_CALL])
    replies = session.receive(1, timeout)
    seconds = time.monotonic() - start
    peak = memory_bytes(session.pid, "VmHWM")
    cpu = on_cpu_ns(session.pid) / 1e9
    session.kill()
    return (replies[0] if replies else b""), seconds, cpu, peak


def measure_files(args, tmp, rows):
    fifo = os.path.join(tmp, "fifo")
    os.mkfifo(fifo)
    sparse = os.path.join(tmp, "sparse")
    with open(sparse, "wb") as f:
        f.write(b"Host first\n")
        f.truncate(2 << 30)
        f.seek((2 << 30) - 100)
        f.write(b"\nHost last\n")
    # The first read of a new sparse file makes the kernel fill 2 GB of page
    # cache with zeros, which any reader pays; the second shows the server.
    cases = [("FIFO", fifo, "", True), ("/dev/zero", "/dev/zero", "", True),
             ("sparse 2 GB file, first read", sparse, "first\nlast", False),
             ("sparse 2 GB file, read again", sparse, "first\nlast", True)]
    for name, config, aliases, has_goal in cases:
        timeout = args.file_timeout if has_goal else args.timeout
        output, seconds, cpu, peak = hosts_run(args, config, timeout)
        if output:
            exact_reply({"content": [{"type": "text", "text": aliases}], "isError": False})(
                output, 1)
        usage = f"{cpu:.2f} s CPU, peak {peak / MB:.0f} MB"
        if output:
            figure = f"{seconds:.3f} s ({usage})"
        else:
            figure = f"no reply in {seconds:.1f} s ({usage})"
        rows.append((f"companion_hosts, configuration a {name}", figure,
                     "reply <= 1 s" if has_goal else "", bool(output) and seconds <= 1.0))
    os.remove(sparse)


def print_table(rows):
    widths = [max(len(str(row[i])) for row in rows) for i in range(3)]
    header = ("measurement", "figure", "goal")
    widths = [max(w, len(h)) for w, h in zip(widths, header)]
    line = "  ".join(h.ljust(w) for h, w in zip(header, widths)) + "  met"
    print(line)
    print("-" * len(line))
    for name, figure, goal, met in rows:
        verdict = "" if goal == "" else ("yes" if met else "NO")
        print("  ".join(str(c).ljust(w) for c, w in zip((name, figure, goal), widths))
              + "  " + verdict)


SECTIONS = {
    "keys": measure_many_keys,
    "memory": measure_line_memory,
    "requests": measure_many_requests,
    "files": measure_files,
}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default=os.path.join(root, "build/release/qor-companion"))
    parser.add_argument("--timeout", type=float, default=120,
                        help="seconds one large line may take before it counts as unanswered")
    parser.add_argument("--file-timeout", type=float, default=5,
                        help="seconds a companion_hosts call may take before it is abandoned")
    parser.add_argument("--requests", type=int, default=1_000_000)
    parser.add_argument("--only", choices=sorted(SECTIONS), action="append",
                        help="run only this part (may be repeated)")
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        print(f"no server binary at {args.binary}", file=sys.stderr)
        return 2
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    rows = []
    try:
        with tempfile.TemporaryDirectory(prefix="qor-resources-") as tmp:
            for name, measure in SECTIONS.items():
                if not args.only or name in args.only:
                    measure(args, tmp, rows)
    except BrokenMeasurement as broken:
        print_table(rows)
        print(f"broken measurement: {broken}", file=sys.stderr)
        return 1
    print_table(rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
