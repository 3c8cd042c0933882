"""Starts a program of a container image with runc, in the foreground, with
this process's standard streams: the launcher through which the test suites
drive the image (tests/install/container.sh names it in
QOR_COMPANION_EMULATOR).

    python3 runc_launch.py RUNC BUNDLE [--suite] [--mount SOURCE:TARGET[:ro]]... PROGRAM

BUNDLE is a runtime bundle that `umoci unpack` made from the image; its
configuration is kept but for what this sandbox cannot do or a stdio server
does not need: a terminal, a network namespace, cgroup resource limits.
PROGRAM is the path of the program inside the image. Without --suite the
program gets the image's own environment, user and working directory, as
`docker run -i` gives it. With --suite it gets exactly this process's
environment and working directory (where a test suite sets them for a
server it starts) and the system's temporary directory, where the suites
keep their files. The suites make those files private to root, who runs
them, so the image's user gets the two capabilities that let root read and
write them; it stays the image's user.
"""
import json
import os
import sys
import tempfile

KEPT_NAMESPACES = {"pid", "mount", "ipc", "uts"}
FILE_CAPABILITIES = ["CAP_DAC_OVERRIDE", "CAP_DAC_READ_SEARCH"]


def bind_mount(spec):
    source, target, *options = spec.split(":")
    return {
        "destination": target,
        "type": "bind",
        "source": source,
        "options": ["rbind", *(["ro"] if options == ["ro"] else ["rw"])],
    }


def started_environment():
    """The environment this process was started with. Python itself adds to
    os.environ (LC_CTYPE, where the locale is C); the kernel's copy is the
    one given. Entries are bytes; JSON carries text, so bytes that are no
    part of UTF-8 cannot reach the program."""
    with open("/proc/self/environ", "rb") as file:
        entries = file.read().split(b"\0")
    return [e.decode("utf-8", "surrogateescape") for e in entries if e]


def main(argv):
    runc, bundle, *rest = argv
    program = rest.pop()
    suite = "--suite" in rest
    mounts = [bind_mount(rest[i + 1]) for i, word in enumerate(rest) if word == "--mount"]

    with open(os.path.join(bundle, "config.json"), encoding="utf-8") as file:
        config = json.load(file)
    process = config["process"]
    process["terminal"] = False
    process["args"] = [program]
    config["root"] = {"path": os.path.join(os.path.abspath(bundle), "rootfs"), "readonly": True}
    linux = config["linux"]
    linux["namespaces"] = [n for n in linux["namespaces"] if n["type"] in KEPT_NAMESPACES]
    linux.pop("resources", None)
    config["mounts"] = [m for m in config["mounts"] if m["type"] != "cgroup"] + mounts
    if suite:
        temporary = tempfile.gettempdir()
        config["mounts"].append(bind_mount(f"{temporary}:{temporary}"))
        process["env"] = started_environment()
        cwd = os.getcwd()
        process["cwd"] = cwd if cwd.startswith(temporary + os.sep) else "/"
        # A program that is not root keeps across exec only ambient ones.
        for kind in ("bounding", "effective", "permitted", "inheritable", "ambient"):
            process["capabilities"][kind] += FILE_CAPABILITIES

    # One container per start, named after this process, whose id runc keeps.
    name = f"qor-companion-{os.getpid()}"
    run_bundle = tempfile.mkdtemp(prefix=name + "-", dir=os.path.dirname(os.path.abspath(bundle)))
    with open(os.path.join(run_bundle, "config.json"), "w", encoding="utf-8") as file:
        json.dump(config, file)
    os.execv(runc, [runc, "run", "--bundle", run_bundle, name])


if __name__ == "__main__":
    main(sys.argv[1:])
