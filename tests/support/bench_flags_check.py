#!/usr/bin/env python3
"""Checks that a benchmark executable honours Google Benchmark's standard flags.

    bench_flags_check.py <benchmark executable>

1. --benchmark_list_tests names at least one benchmark.
2. --benchmark_format=json: standard output is one JSON document whose "benchmarks" hold every
   listed benchmark (whatever the program reports of its own goes elsewhere).
3. --benchmark_filter=<the first one> --benchmark_out=<file>: only that benchmark runs, and the
   file holds the same JSON.
The benchmarks run briefly (--benchmark_min_time); the sizes of the load-driven ones come from
the CORVANE_BENCH_* variables of the environment.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

MIN_TIME = "--benchmark_min_time=0.01"


def run(exe, *args):
    p = subprocess.run([exe, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    if p.returncode != 0:
        sys.stderr.write(p.stderr.decode(errors="replace"))
        fail(f"{' '.join(args)}: exit {p.returncode}")
    return p.stdout.decode(errors="replace")


def fail(why):
    print(f"FAIL: {why}", file=sys.stderr)
    sys.exit(1)


def one_document(text, what):
    # json.loads refuses anything after the document but white space.
    try:
        doc = json.loads(text)
    except json.JSONDecodeError as e:
        tail = text[e.pos:e.pos + 200]
        fail(f"{what} is not one JSON document ({e.msg} at {e.pos}): {tail!r}")
    if not isinstance(doc, dict) or not isinstance(doc.get("benchmarks"), list) or not doc["benchmarks"]:
        fail(f"{what} holds no benchmarks")
    return doc


def run_names(doc):
    # A benchmark reported with repetitions or threads has run_name as its base name.
    return {b.get("run_name", b.get("name")) for b in doc["benchmarks"]}


def main():
    if len(sys.argv) != 2:
        fail("usage: bench_flags_check.py <benchmark executable>")
    exe = sys.argv[1]

    listed = [line.strip() for line in run(exe, "--benchmark_list_tests").splitlines() if line.strip()]
    if not listed:
        fail("--benchmark_list_tests names no benchmark")

    doc = one_document(run(exe, "--benchmark_format=json", MIN_TIME), "standard output")
    missing = [n for n in listed if n not in run_names(doc)]
    if missing:
        fail(f"--benchmark_format=json does not report {missing}")

    first = listed[0]
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.json")
        shown = one_document(
            run(exe, "--benchmark_format=json", MIN_TIME, f"--benchmark_filter=^{re.escape(first)}$",
                f"--benchmark_out={out}", "--benchmark_out_format=json"),
            "standard output with --benchmark_out")
        others = run_names(shown) - {first}
        if others or first not in run_names(shown):
            fail(f"--benchmark_filter=^{first}$ ran {sorted(run_names(shown))}")
        try:
            with open(out, encoding="utf-8") as f:
                text = f.read()
        except OSError as e:
            fail(f"--benchmark_out wrote nothing: {e}")
        written = one_document(text, "the --benchmark_out file")
        if run_names(written) != run_names(shown):
            fail(f"--benchmark_out holds {sorted(run_names(written))}, standard output {sorted(run_names(shown))}")


if __name__ == "__main__":
    main()
