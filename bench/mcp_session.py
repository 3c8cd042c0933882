"""Talking to an MCP server over its standard input and output, as the
efficiency benchmark does: the requests it sends, the replies they must get,
and one server process on pipes with its CPU time and memory from /proc."""

import json
import os
import subprocess
import threading
import time
from pathlib import Path

TOOL_NAMES = ["companion_hosts", "companion_inspect", "companion_metrics",
              "companion_logs", "companion_run"]
UNKNOWN_TOOL_PREFIX = "unknown companion tool: "
TOOL_TEXT_LIMIT = 16384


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
