"""Driving an MCP server over its standard input and output, as the
benchmark scripts do: the requests they send and the replies those must get,
one server process on pipes, and what /proc tells of it (CPU time, resident
and peak memory). Linux only, Python's standard library only."""

import json
import os
import select
import subprocess
import threading
import time
from pathlib import Path

TOOL_NAMES = ["companion_hosts", "companion_inspect", "companion_metrics",
              "companion_logs", "companion_run"]
UNKNOWN_TOOL_PREFIX = "unknown companion tool: "
TOOL_TEXT_LIMIT = 16384
OUTPUT_START_BYTES = 200


class BrokenMeasurement(Exception):
    """A server answered something else than what was asked, or died."""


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


def equal_result(wanted):
    """A check that a reply carries `wanted` as its result, however written."""
    def check(line, request_id):
        if result_of(line, request_id) != wanted:
            raise BrokenMeasurement(f"wrong result for request {request_id}: {line[:300]!r}")
    return check


def exact_reply(result):
    """A check that a reply is, byte for byte, the compact success reply
    carrying `result`."""
    body = compact(result)

    def check(line, request_id):
        if line != f'{{"jsonrpc":"2.0","id":{request_id},"result":{body}}}\n'.encode():
            raise BrokenMeasurement(f"wrong reply to request {request_id}: {line[:300]!r}")
    return check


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


def on_cpu_ns(pid):
    """Nanoseconds all threads of a process have run on a CPU so far."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (OSError, IndexError, ValueError):
            pass  # a thread that ended meanwhile
    return total


def memory_bytes(pid, field_name):
    """A memory figure of a process's status file: VmRSS (resident now) or
    VmHWM (the peak so far)."""
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field_name + ":"):
            return int(line.split()[1]) * 1024
    raise BrokenMeasurement(f"no {field_name} for process {pid}")


class Session:
    """One server process, its replies on a pipe. Requests go to its standard
    input through a thread, so that a large request and a large reply can
    cross without a deadlock; replies are read in large pieces and split
    afterwards, so that the client's own cost stays small beside the
    server's."""

    def __init__(self, command, environment, requests=subprocess.PIPE):
        """`requests` may be an open file for the standard input instead of
        a pipe written with send()."""
        self.process = subprocess.Popen(command, env=environment, stdin=requests,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.pid = self.process.pid
        self.output = self.process.stdout.fileno()
        self.replies = 0  # reply lines read by drain() so far
        self.output_start = b""
        self.writer = None

    def send(self, pieces, then_close=False):
        """Starts writing `pieces` of bytes in order, and with `then_close`
        closing the input after them."""
        self.writer = threading.Thread(target=self._write, args=(pieces, then_close))
        self.writer.start()

    def _write(self, pieces, then_close):
        try:
            for piece in pieces:
                self.process.stdin.write(piece)
            self.process.stdin.flush()
            if then_close:
                self.process.stdin.close()
        except BrokenPipeError:
            pass  # reported as missing replies

    def receive(self, answers, timeout=None):
        """The next `answers` reply lines, or fewer when the output ends or
        `timeout` seconds pass first."""
        deadline = None if timeout is None else time.monotonic() + timeout
        pieces, lines = [], 0
        while lines < answers:
            if deadline is not None:
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([self.output], [], [], left)[0]:
                    break
            piece = os.read(self.output, 1 << 20)
            if not piece:
                break
            pieces.append(piece)
            lines += piece.count(b"\n")
        return b"".join(pieces).splitlines(keepends=True)

    def drain(self):
        """Reads the output to its end, counting the replies in `replies` as
        they come and keeping only its first bytes in `output_start`: a
        reply may echo a request of many megabytes. The pieces are 64 KiB,
        so that the reading stays cheap beside the server's work."""
        for piece in iter(lambda: self.process.stdout.read(1 << 16), b""):
            self.replies += piece.count(b"\n")
            if len(self.output_start) < OUTPUT_START_BYTES:
                self.output_start += piece[:OUTPUT_START_BYTES]

    def exchange(self, data, answers):
        """Sends `data` and returns the `answers` reply lines it must get."""
        self.send([data])
        lines = self.receive(answers)
        self.writer.join()
        if len(lines) != answers:
            raise BrokenMeasurement(f"{len(lines)} replies to {answers} requests")
        return lines

    def timed_exchange(self, data, answers):
        """exchange(), with its wall time and the server's CPU time meanwhile,
        in seconds."""
        cpu_before = on_cpu_ns(self.pid)
        start = time.perf_counter()
        lines = self.exchange(data, answers)
        wall = time.perf_counter() - start
        return lines, wall, (on_cpu_ns(self.pid) - cpu_before) / 1e9

    def close(self):
        """Ends the input and checks that the server exits cleanly with
        nothing more to say."""
        self.process.stdin.close()
        rest = self.process.stdout.read()
        status = self.process.wait()
        if status != 0:
            raise BrokenMeasurement(f"server exited with status {status}")
        if rest:
            raise BrokenMeasurement(f"unexpected output after the last reply: {rest[:200]!r}")

    def kill(self):
        self.process.kill()
        if self.writer is not None:
            self.writer.join()
        self.process.wait()

    def wait_for_exit(self, timeout):
        """Waits for the server to exit, killing it after `timeout` seconds.
        Returns whether it had to be killed and its peak resident memory in
        bytes, which counts what this process held when it started the
        server: keep large inputs in files, not here."""
        killed = threading.Event()

        def kill():
            killed.set()
            self.process.kill()

        timer = threading.Timer(timeout, kill)
        timer.start()
        _, status, usage = os.wait4(self.pid, 0)
        timer.cancel()
        self.process.returncode = os.waitstatus_to_exitcode(status)
        return killed.is_set(), usage.ru_maxrss * 1024
