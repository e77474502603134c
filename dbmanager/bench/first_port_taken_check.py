#!/usr/bin/env python3
"""dbm_server_bench runs to its end when the first port its program tries is taken.

    first_port_taken_check.py <dbm_server_bench executable>

A port is held here (listening on every address) and handed to the benchmark as the first port
its program tries (CORVANE_BENCH_PORT); one run of the program is made. It must end within the
bound, with status 0, and report the run without an error: the program took the next port. The
sizes of the run come from the CORVANE_BENCH_* variables of the environment.
"""
import json
import os
import signal
import socket
import subprocess
import sys

BOUND_SECONDS = 240


def fail(why):
    print(f"FAIL: {why}", file=sys.stderr)
    sys.exit(1)


def hold_a_port():
    # The program listens on ports 1 to 32766: one below the system's ephemeral range.
    start = 21000 + os.getpid() % 8000
    for port in range(start, start + 200):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            s.bind(("0.0.0.0", port))
            s.listen(1)
            return s, port
        except OSError:
            s.close()
    fail("no port to hold")


def main():
    if len(sys.argv) != 2:
        fail("usage: first_port_taken_check.py <dbm_server_bench executable>")
    held, port = hold_a_port()
    env = dict(os.environ, CORVANE_BENCH_PORT=str(port))
    wanted = "dataloomcraft/queries/round:1"
    # A session of its own: on the bound, the benchmark and the processes it started all go.
    p = subprocess.Popen([sys.argv[1], f"--benchmark_filter=^{wanted}/", "--benchmark_format=json"], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    try:
        out, err = p.communicate(timeout=BOUND_SECONDS)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        p.communicate()
        fail(f"not ended within {BOUND_SECONDS} s with port {port} taken")
    finally:
        held.close()
    err = err.decode(errors="replace")
    if p.returncode != 0:
        sys.stderr.write(err)
        fail(f"exit {p.returncode} with port {port} taken")
    try:
        doc = json.loads(out)
    except json.JSONDecodeError as e:
        sys.stderr.write(err)
        fail(f"the report is not one JSON document ({e.msg})")
    runs = [b for b in doc.get("benchmarks", []) if b.get("run_name", b.get("name", "")).startswith(wanted + "/")]
    if len(runs) != 1:
        fail(f"{wanted} was not reported")
    if runs[0].get("error_occurred"):
        sys.stderr.write(err)
        fail(f"{wanted}: {runs[0].get('error_message')}")
    print(f"port {port} taken: {wanted} ran at {runs[0].get('req/s', 0):.0f} requests per second")


if __name__ == "__main__":
    main()
