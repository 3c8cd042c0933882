"""Callgrind runs and their profiles: total instructions, and self and
inclusive instructions per function for the lists of top costs."""

import re
import subprocess
from dataclasses import dataclass, field
from pathlib import Path

from mcp_session import BrokenMeasurement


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
