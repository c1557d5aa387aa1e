#!/usr/bin/env python3
"""Runs veltrano end to end on the cases under tests/e2e/cases.

Each case runs in a fresh temporary directory that holds the case's input files. The run's
standard output, error stream, exit status and every file it leaves behind are compared byte for
byte with the expectations of the chosen profile (linux or windows). See README.md beside this
script for the layout of a case.

    run_cases.py --program build/test/src/veltrano --profile linux
    run_cases.py --program build/test/src/veltrano-winprofile --profile windows
    run_cases.py --program build/windows/src/veltrano.exe --profile windows --wrapper wine
"""

import argparse
import difflib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

PROFILES = ("linux", "windows")
HERE = os.path.dirname(os.path.abspath(__file__))


class Case:
    def __init__(self, directory):
        self.directory = directory
        self.name = os.path.basename(directory)
        with open(os.path.join(directory, "case.json"), encoding="utf-8") as f:
            meta = json.load(f)
        unknown = set(meta) - {"description", "args", "profiles", "mkdir", "status",
                               "stderr_prefix"}
        if unknown:
            raise ValueError(f"{self.name}: unknown keys in case.json: {sorted(unknown)}")
        self.description = meta.get("description", "")
        self.args = meta.get("args", [])
        self.profiles = meta.get("profiles", list(PROFILES))
        self.mkdir = meta.get("mkdir", [])
        self.status = meta.get("status", 0)
        self.stderr_prefix = meta.get("stderr_prefix")
        if not all(isinstance(a, str) for a in self.args):
            raise ValueError(f"{self.name}: every argument must be a string")
        for profile in self.profiles:
            if profile not in PROFILES:
                raise ValueError(f"{self.name}: unknown profile {profile!r}")
            if not os.path.isfile(self.expected_path(profile, "stdout")):
                raise ValueError(f"{self.name}: no expect/{profile}/stdout")

    def expected_path(self, profile, name):
        return os.path.join(self.directory, "expect", profile, name)

    def expected_status(self, profile):
        if isinstance(self.status, dict):
            return self.status[profile]
        return self.status

    def stdin(self):
        path = os.path.join(self.directory, "stdin")
        return read_bytes(path) if os.path.exists(path) else b""

    def input_entries(self):
        """The files of in/, by path relative to the working directory."""
        root = os.path.join(self.directory, "in")
        return {rel: read_bytes(os.path.join(root, rel)) for rel in list_files(root)}

    def expected_files(self, profile):
        root = self.expected_path(profile, "files")
        return {rel: read_bytes(os.path.join(root, rel)) for rel in list_files(root)}


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def list_files(root):
    """Regular files below root, as relative paths with forward slashes."""
    found = []
    if not os.path.isdir(root):
        return found
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for name in sorted(filenames):
            found.append(os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/"))
    return found


def list_entries(root):
    """Every entry below root, directories marked with a trailing slash."""
    found = set()
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames:
            found.add(os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/") + "/")
        for name in filenames:
            found.add(os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/"))
    return found


def show_lines(data):
    """The lines of data, each with its line end, shown so that CR, tabs and the like are
    visible."""
    lines = data.splitlines(keepends=True)
    return [repr(line)[2:-1] + "\n" for line in lines]


def describe_difference(label, expected, actual):
    out = [f"  {label} differs ({len(expected)} bytes expected, {len(actual)} bytes written)\n"]
    offset = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
                  min(len(expected), len(actual)))
    line = expected[:offset].count(b"\n") + 1
    out.append(f"  first difference at byte {offset} (line {line}): expected "
               f"{expected[offset:offset + 16]!r}, got {actual[offset:offset + 16]!r}\n")
    diff = difflib.unified_diff(show_lines(expected), show_lines(actual),
                                fromfile=f"expected {label}", tofile=f"actual {label}", n=2)
    out.extend("    " + d if d.endswith("\n") else "    " + d + "\n" for d in diff)
    return "".join(out)


def run_case(case, profile, program, wrapper, timeout, keep):
    work = tempfile.mkdtemp(prefix=f"veltrano-e2e-{case.name}-")
    failures = []
    try:
        inputs = case.input_entries()
        for rel, data in inputs.items():
            path = os.path.join(work, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        for rel in case.mkdir:
            os.makedirs(os.path.join(work, rel), exist_ok=True)
        before = list_entries(work)

        command = list(wrapper) + [program] + case.args
        started = time.monotonic()
        try:
            result = subprocess.run(command, cwd=work, input=case.stdin(), capture_output=True,
                                    timeout=timeout)
        except subprocess.TimeoutExpired:
            failures.append(f"  no end after {timeout} s\n")
            return failures, time.monotonic() - started
        elapsed = time.monotonic() - started

        status = case.expected_status(profile)
        if result.returncode != status:
            failures.append(f"  exit status {result.returncode}, expected {status}\n")

        expected_stdout = read_bytes(case.expected_path(profile, "stdout"))
        if result.stdout != expected_stdout:
            failures.append(describe_difference("standard output", expected_stdout, result.stdout))

        if case.stderr_prefix is not None:
            prefix = case.stderr_prefix.encode()
            if not result.stderr.startswith(prefix):
                failures.append(f"  error stream does not begin with {prefix!r}: "
                                f"{result.stderr[:200]!r}\n")
        else:
            path = case.expected_path(profile, "stderr")
            expected_stderr = read_bytes(path) if os.path.exists(path) else b""
            if result.stderr != expected_stderr:
                failures.append(describe_difference("error stream", expected_stderr,
                                                    result.stderr))

        # What the directory must hold afterwards: the inputs, unchanged unless an expected file
        # of the same name replaces them, and the expected files.
        expected_files = dict(inputs)
        expected_files.update(case.expected_files(profile))
        after = list_entries(work)
        allowed = set(before) | set(expected_files)
        for rel in sorted(after - allowed):
            failures.append(f"  unexpected entry left in the working directory: {rel}\n")
        for rel in sorted(set(before) - after):
            failures.append(f"  entry removed from the working directory: {rel}\n")
        for rel, expected in sorted(expected_files.items()):
            path = os.path.join(work, rel)
            if not os.path.isfile(path):
                failures.append(f"  file {rel} was not written\n")
                continue
            actual = read_bytes(path)
            if actual != expected:
                failures.append(describe_difference(f"file {rel}", expected, actual))
        if failures and result.stderr and all("error stream" not in f for f in failures):
            failures.append(f"  (error stream: {result.stderr[:300]!r})\n")
        return failures, elapsed
    finally:
        if keep and failures:
            print(f"  kept the working directory {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True, help="the program to run")
    parser.add_argument("--profile", required=True, choices=PROFILES,
                        help="whose expectations to compare with")
    parser.add_argument("--wrapper", default="",
                        help="a command that runs the program, such as wine")
    parser.add_argument("--cases", default=os.path.join(HERE, "cases"),
                        help="the directory of the cases")
    parser.add_argument("--case", action="append", default=[],
                        help="run only this case (may be repeated)")
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds per run")
    parser.add_argument("--keep", action="store_true",
                        help="keep the working directory of a failed case")
    parser.add_argument("--list", action="store_true", help="list the cases of the profile")
    options = parser.parse_args()

    names = sorted(n for n in os.listdir(options.cases)
                   if os.path.isfile(os.path.join(options.cases, n, "case.json")))
    cases = [Case(os.path.join(options.cases, n)) for n in names]
    if options.case:
        missing = set(options.case) - set(names)
        if missing:
            print(f"no such case: {', '.join(sorted(missing))}", file=sys.stderr)
            return 2
        cases = [c for c in cases if c.name in options.case]
    cases = [c for c in cases if options.profile in c.profiles]
    if options.list:
        for c in cases:
            print(c.name)
        return 0
    if not cases:
        print("no case to run", file=sys.stderr)
        return 2

    program = os.path.abspath(options.program)
    if not os.path.isfile(program):
        print(f"no program at {program}", file=sys.stderr)
        return 2
    wrapper = options.wrapper.split()

    failed = []
    started = time.monotonic()
    for case in cases:
        failures, elapsed = run_case(case, options.profile, program, wrapper, options.timeout,
                                     options.keep)
        if failures:
            failed.append(case.name)
            print(f"FAIL {case.name} ({elapsed:.2f} s): {case.description}")
            sys.stdout.write("".join(failures))
        else:
            print(f"ok   {case.name} ({elapsed:.2f} s)")
        sys.stdout.flush()
    total = time.monotonic() - started
    print(f"{len(cases) - len(failed)} of {len(cases)} cases passed for the {options.profile} "
          f"profile in {total:.1f} s")
    if failed:
        print("failed: " + " ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
