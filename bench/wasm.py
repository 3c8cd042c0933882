#!/usr/bin/env python3
"""The WebAssembly build beside the native build and the MCP TypeScript SDK
server (bench/ts-server), in one run, each figure beside its goal:
  1   cold start to the first initialize reply through the runner under
      Node.js, median of several starts (goal <= 150 ms), with what the
      module's compilation and Node's own start take of it, and whether a
      compile cache pays off
  2   pipelined tools/list throughput (goal >= 5 x the SDK server's)
  3   a warm tools/call whose name is 4 MiB of mixed text (goal <= 2 x the
      native build's time and <= 0.25 x the SDK server's)
  4   the sanitizer's adversarial families, timed inside WebAssembly by
      bench/sanitize_adversarial built for wasm32-wasi, which checks that each
      is linear (4 MiB / 1 MiB <= 4.5) and prints its own summary; built by
        cmake --preset wasm32-wasi -DQOR_BUILD_BENCHMARKS=ON
        cmake --build build/wasm32-wasi --target sanitize_adversarial

Nothing is built: the native server and bench/mixed_text come from the
release build, the module and its runner from build/wasm32-wasi. A missed
goal is reported, never failed; the exit status is 1 only when a
measurement broke.

  python3 bench/wasm.py [--native PATH] [--runner PATH] [--starts 15] [--adversarial ARGS]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

from efficiency import (LARGE_TEXT_BYTES, Bench, machine_load, mixed_text,
                        prepare_ts_server, verdict)
from mcp_session import (TOOL_CATALOGUE, BrokenMeasurement, Session, equal_result,
                         exact_reply, expect_initialize, expect_sanitized_echo,
                         initialize_request, tool_call_request, tools_list_request,
                         unknown_tool_result)

SOURCE_DIR = Path(__file__).resolve().parent.parent

COLD_START_MS_GOAL = 150.0
TOOLS_LIST_OVER_TS_GOAL = 5.0
LARGE_CALL_OVER_NATIVE_GOAL = 2.0
LARGE_CALL_OVER_TS_GOAL = 0.25

# The runner's own steps, timed inside one Node.js process.
COMPILE_PROBE = """
const { readFileSync } = require('node:fs');
const bytes = readFileSync(process.argv[1]);
const start = process.hrtime.bigint();
new WebAssembly.Module(bytes);
process.stdout.write(String(Number(process.hrtime.bigint() - start) / 1e6));
"""


# Runs a WASI program other than the server, as the runner runs the server;
# V8's incremental marking stays off for the reason the runner gives.
WASI_PROGRAM = """
process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');
const { readFileSync } = await import('node:fs');
const args = process.argv.slice(1);
const wasi = new WASI({ version: 'preview1', args, env: {}, returnOnExit: true });
const module = await WebAssembly.compile(readFileSync(args[0]));
const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport });
process.exitCode = wasi.start(instance);
"""


def cold_start_ms(command, starts, environment=None):
    """Median wall milliseconds from starting `command` to its initialize
    reply."""
    times = []
    for _ in range(starts):
        begin = time.perf_counter()
        session = Session(command, environment or {})
        expect_initialize(session.exchange(initialize_request(), 1)[0])
        times.append((time.perf_counter() - begin) * 1e3)
        session.close()
    return statistics.median(times)


def median_ms(command, starts):
    """Median wall milliseconds that `command` takes to run to its end."""
    times = []
    for _ in range(starts):
        begin = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        times.append((time.perf_counter() - begin) * 1e3)
    return statistics.median(times)


def compile_ms(node, module, starts):
    runs = [float(subprocess.run([node, "-e", COMPILE_PROBE, str(module)], check=True,
                                 stdout=subprocess.PIPE).stdout) for _ in range(starts)]
    return statistics.median(runs)


def tools_list_seconds(command, check=exact_reply(TOOL_CATALOGUE)):
    """Wall seconds per pipelined tools/list (Bench.pipelined); the SDK
    server's replies are checked as values, its key order being its own."""
    return Bench.pipelined(None, command, tools_list_request, check)[0]


def large_call_seconds(command, data, check):
    return Bench.large_calls(None, command, data, check)[0]


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--native", default=str(SOURCE_DIR / "build/release/qor-companion"))
    parser.add_argument("--runner", default=str(SOURCE_DIR / "build/wasm32-wasi/runner.mjs"))
    parser.add_argument("--mixed-text", default=str(SOURCE_DIR / "build/release/bench/mixed_text"))
    parser.add_argument("--starts", type=int, default=15)
    parser.add_argument("--adversarial", default="",
                        help="arguments of sanitize_adversarial, such as --filter=TEXT")
    return parser.parse_args()


def main():
    args = parse_arguments()
    node = shutil.which("node")
    ts = prepare_ts_server(node, shutil.which("npm"))
    if node is None or ts is None:
        print("node, npm or the SDK server is missing", file=sys.stderr)
        return 1
    native = [args.native]
    wasm = [node, args.runner]
    module = Path(args.runner).parent / "qor-companion.wasm"
    rows = []

    def row(name, figure, goal="(informative)", met=None):
        rows.append((name, figure, goal, "info" if met is None else verdict(met)))

    # 1
    starts = args.starts
    wasm_start = cold_start_ms(wasm, starts)
    row("1  cold start to the first reply, wasm through the runner",
        f"{wasm_start:.0f} ms (native {cold_start_ms(native, starts):.1f} ms, "
        f"SDK server {cold_start_ms(ts, starts):.0f} ms)",
        f"<= {COLD_START_MS_GOAL:.0f} ms", wasm_start <= COLD_START_MS_GOAL)
    row("1a of it: Node.js starting and ending with nothing to do",
        f"{median_ms([node, '-e', ''], starts):.0f} ms")
    row("1b of it: compiling the module (new WebAssembly.Module, "
        f"{module.stat().st_size / 1e6:.2f} MB)", f"{compile_ms(node, module, starts):.1f} ms")
    lazy = cold_start_ms([node, "--wasm-lazy-compilation", args.runner], starts)
    row("1c the same start with functions compiled on first call", f"{lazy:.0f} ms")
    cache_dir = SOURCE_DIR / "build" / "wasm-compile-cache"
    cached = subprocess.run([node, "-p", "typeof require('node:module').enableCompileCache"],
                            stdout=subprocess.PIPE, text=True).stdout.strip() == "function"
    if cached:
        environment = {"NODE_COMPILE_CACHE": str(cache_dir)}
        cold_start_ms(wasm, 1, environment)
        row("1d the same start with Node's compile cache warm",
            f"{cold_start_ms(wasm, starts, environment):.0f} ms")
    else:
        row("1d the same start with Node's compile cache warm",
            f"not available in Node.js {subprocess.run([node, '--version'], text=True, stdout=subprocess.PIPE).stdout.strip()}")

    # 2
    ours = tools_list_seconds(wasm)
    theirs = tools_list_seconds(ts, equal_result(TOOL_CATALOGUE))
    row("2  pipelined tools/list, wasm", f"{1 / ours:,.0f}/s (native {1 / tools_list_seconds(native):,.0f}/s, "
        f"SDK server {1 / theirs:,.0f}/s): {theirs / ours:.1f} x the SDK server",
        f">= {TOOLS_LIST_OVER_TS_GOAL:.0f} x", theirs / ours >= TOOLS_LIST_OVER_TS_GOAL)

    # 3
    text = mixed_text(args.mixed_text, LARGE_TEXT_BYTES)
    data = tool_call_request(3, text)
    wasm_call = large_call_seconds(wasm, data, expect_sanitized_echo)
    native_call = large_call_seconds(native, data, expect_sanitized_echo)
    ts_call = large_call_seconds(ts, data, equal_result(unknown_tool_result(text)))
    row("3  warm tools/call of 4 MiB mixed text, wasm",
        f"{wasm_call * 1e3:.0f} ms (native {native_call * 1e3:.0f} ms, "
        f"SDK server {ts_call * 1e3:.0f} ms)")
    row("3a over the native build", f"{wasm_call / native_call:.2f} x",
        f"<= {LARGE_CALL_OVER_NATIVE_GOAL} x", wasm_call / native_call <= LARGE_CALL_OVER_NATIVE_GOAL)
    row("3b over the SDK server", f"{wasm_call / ts_call:.2f} x",
        f"<= {LARGE_CALL_OVER_TS_GOAL} x", wasm_call / ts_call <= LARGE_CALL_OVER_TS_GOAL)

    # 4
    adversarial = module.parent / "bench" / "sanitize_adversarial.wasm"
    if adversarial.exists():
        completed = subprocess.run(
            [node, "--no-incremental-marking", "--input-type=module", "-e", WASI_PROGRAM,
             str(adversarial), *args.adversarial.split()],
            stdout=subprocess.PIPE, text=True)
        if completed.returncode != 0:
            raise BrokenMeasurement(f"sanitize_adversarial exited with {completed.returncode}")
        summary = [line for line in completed.stdout.splitlines()
                   if line.startswith(("linear", "no slower"))]
        for line in summary:
            row("4  adversarial families in WebAssembly", line)
    else:
        row("4  adversarial families in WebAssembly", f"not measured: {adversarial} not built")

    width = max(len(name) for name, *_ in rows)
    for name, figure, goal, met in rows:
        print(f"{name:<{width}}  {figure}  {goal}  {met}")
    print(machine_load())
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except BrokenMeasurement as broken:
        print(f"broken measurement: {broken}", file=sys.stderr)
        sys.exit(1)
