#!/usr/bin/env python3
"""Shows that a server always ends well, however busy it is when it is told to stop.

Starts `zenip server run` again and again and stops it (SIGTERM and `server.stop` in
turn) while waits (`events.wait`), pushes to an attached agent's pane (the stand-in
herdr of tests/fakes, slow to answer), link previews (from a host that never answers)
and page loads are in flight, with a busy loop on every core beside it. Every stop must
end the server with exit code 0 within a minute: each other end (a crash, a signal, a
hang, another code) is printed with the server's log, and the script exits 1. It builds
nothing (./scripts/build.sh first) and is not part of ./test.sh.

Usage: scripts/stop-under-load.py [STOPS] [--servers N] [--hogs N] [--zenip PATH] [--keep]
  STOPS      how many stops in all (default 1000)
  --servers  servers stopped side by side, each on a home of its own (default 4)
  --hogs     busy loops beside them (default: one a core)
  --keep     keep the servers' homes and last logs also when every stop went well
"""
import argparse
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STOP_LIMIT = 60.0  # seconds a stopped server has to end in
START_LIMIT = 60.0


class StallingHost:
    """A host that takes every connection and never answers: previews wait on it."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(512)
        self.port = self.listener.getsockname()[1]
        self.held = []
        self.asked = 0
        self.lock = threading.Lock()
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with self.lock:
                self.asked += 1
                self.held.append(connection)
                # Only the latest are held: the servers' ends close the others anyway.
                while len(self.held) > 400:
                    self.held.pop(0).close()


class LineClient:
    """The local socket's protocol: the token line, then one JSON request a line."""

    def __init__(self, home):
        port, token = open(os.path.join(home, "zenip.sock")).read().split()
        self.sock = socket.create_connection(("127.0.0.1", int(port)), timeout=30)
        self.sock.sendall((token + "\n").encode())
        self.buffer = b""
        self.next_id = 1

    def send(self, method, params=None):
        request = {"id": str(self.next_id), "method": method}
        self.next_id += 1
        if params is not None:
            request["params"] = params
        self.sock.sendall((json.dumps(request) + "\n").encode())
        return request["id"]

    def call(self, method, params=None):
        wanted = self.send(method, params)
        while True:
            while b"\n" not in self.buffer:
                chunk = self.sock.recv(65536)
                if not chunk:
                    raise ConnectionError("the server closed the connection")
                self.buffer += chunk
            line, self.buffer = self.buffer.split(b"\n", 1)
            reply = json.loads(line)
            if reply.get("id") == wanted:
                return reply

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


def wait_for(ready, limit):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if ready():
            return True
        time.sleep(0.01)
    return ready()


class Server:
    """One home, started and stopped over and over."""

    def __init__(self, zenip, folder, stalling_port, number):
        self.zenip = zenip
        self.folder = folder
        self.number = number
        self.home = os.path.join(folder, "home")
        self.book = os.path.join(folder, "book")
        self.scenario = os.path.join(folder, "scenario")
        self.stalling_port = stalling_port
        self.document = None
        for path in (self.home, self.book, self.scenario):
            os.makedirs(path, exist_ok=True)
        links = "\n".join(f"- [page {i}](http://stall.example:{stalling_port}/page-{i})" for i in range(8))
        with open(os.path.join(self.book, "intro.md"), "w") as out:
            out.write(f"# Intro\n\nWords to read.\n\n{links}\n")
        with open(os.path.join(self.book, "second.md"), "w") as out:
            out.write("# Second\n\n```mermaid\nflowchart LR\n  a --> b\n```\n")
        with open(os.path.join(self.home, "config.toml"), "w") as out:
            out.write(f'[herdr]\nenabled = true\npath = "{HERE}/tests/fakes/herdr-pane/herdr"\n')
        with open(os.path.join(self.scenario, "w1:p1.status"), "w") as out:
            out.write("idle")
        # Each push to the pane takes a while: it is in flight when the stop comes.
        with open(os.path.join(self.scenario, "w1:p1.sleep"), "w") as out:
            out.write("1")
        self.env = dict(os.environ)
        self.env.pop("ZENIP_URL", None)
        self.env.pop("ZENIP_NOW", None)
        self.env.update({
            "ZENIP_HOME": self.home,
            "ZENIP_NO_DESKTOP": "1",
            "ZENIP_NO_BROWSER": "1",
            "ZENIP_LINK_HOSTS": "stall.example=127.0.0.1",
            "HERDR_SCENARIO": self.scenario,
            "HERDR_LOG": os.path.join(folder, "herdr.log"),
            "NO_COLOR": "1",
        })

    def start(self):
        for name in ("runtime.json", "zenip.sock"):
            try:
                os.remove(os.path.join(self.home, name))
            except FileNotFoundError:
                pass
        self.log_path = os.path.join(self.folder, "server.log")
        log = open(self.log_path, "w")
        self.process = subprocess.Popen([self.zenip, "server", "run", "--port", "0"], env=self.env, cwd=self.folder,
                                        stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        log.close()
        runtime = os.path.join(self.home, "runtime.json")
        if not wait_for(lambda: os.path.exists(runtime) and os.path.exists(os.path.join(self.home, "zenip.sock"))
                        or self.process.poll() is not None, START_LIMIT):
            return "did not start within a minute"
        if self.process.poll() is not None:
            return "ended as it started"
        self.port = json.load(open(runtime))["port"]
        return None

    def prepare(self, client):
        """The session, the book and the attached agent: once, the home keeps them."""
        if self.document is not None:
            return
        client.call("session.create", {"name": "work", "cwd": self.book})
        opened = client.call("document.open", {"path": self.book, "session": "work"})
        self.document = opened.get("result", {}).get("id", "d1")
        client.call("session.attach", {"target": "work", "agent": "w1:p1",
                                       "agent_info": {"pane": "w1:p1", "kind": "codex"}})

    def load(self, round_number):
        """Starts the work in flight; answers the connections to close after the stop."""
        held = []
        setup = LineClient(self.home)
        held.append(setup)
        self.prepare(setup)
        for _ in range(3):
            waiting = LineClient(self.home)
            waiting.send("events.wait", {"session": "work", "since": 1 << 40, "timeout_ms": 600000})
            held.append(waiting)
        pushing = LineClient(self.home)
        pushing.send("comment.add", {"document": self.document, "body": f"round {round_number}", "author": "user"})
        held.append(pushing)
        for i in range(2):
            previews = LineClient(self.home)
            previews.send("link.unfurl", {"url": f"http://stall.example:{self.stalling_port}/r{round_number}-{i}",
                                          "fresh": True})
            held.append(previews)
        for path in ("/", f"/d/{self.document}/p/intro", f"/d/{self.document}/p/second"):
            page = socket.create_connection(("127.0.0.1", self.port), timeout=30)
            page.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\n\r\n".encode())
            held.append(page)
        return held

    def stop(self, round_number):
        if round_number % 2 == 0:
            self.process.send_signal(signal.SIGTERM)
            how = "SIGTERM"
        else:
            how = "server.stop"
            try:
                stopper = LineClient(self.home)
                stopper.send("server.stop")
                self.stopper = stopper
            except OSError as error:
                return how, f"server.stop could not be sent: {error}"
        try:
            code = self.process.wait(STOP_LIMIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return how, f"did not end within {STOP_LIMIT:.0f} s of {how} and was killed"
        finally:
            if getattr(self, "stopper", None):
                self.stopper.close()
                self.stopper = None
        if code < 0:
            return how, f"ended by signal {-code} ({signal.Signals(-code).name})"
        if code != 0:
            return how, f"ended with exit code {code}"
        return how, None


def run_server(server, stops, results, lock):
    for round_number in range(stops):
        failure = server.start()
        how = "start"
        held = []
        if failure is None:
            try:
                held = server.load(round_number)
                # A moment of its own each round: the stop finds the work at another stage.
                time.sleep(random.uniform(0, 0.2))
            except (OSError, ValueError) as error:
                failure = f"the load could not be sent: {error}"
            stop_how, stop_failure = server.stop(round_number)
            how = stop_how
            failure = failure or stop_failure
        elif server.process.poll() is None:
            server.process.kill()
            server.process.wait()
        for connection in held:
            connection.close()
        with lock:
            results.append((server.number, round_number, how, failure))
            if failure:
                kept = os.path.join(server.folder, f"failed-{round_number}.log")
                shutil.copy(server.log_path, kept)
                print(f"server {server.number}, stop {round_number + 1} ({how}): {failure}; its log: {kept}", flush=True)
            elif len(results) % 100 == 0:
                print(f"{len(results)} stops", flush=True)


def kernel_segfaults():
    """zenip's segfault lines in the kernel's log, or None when it cannot be read."""
    try:
        text = subprocess.run(["dmesg"], capture_output=True, text=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired):
        return None
    if text.returncode != 0:
        return None
    return [line for line in text.stdout.splitlines() if "zenip" in line and "segfault" in line]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("stops", nargs="?", type=int, default=1000)
    parser.add_argument("--servers", type=int, default=4)
    parser.add_argument("--hogs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--zenip", default=os.path.join(os.environ.get("ZENIP_BUILD_DIR", os.path.join(HERE, "build")), "zenip"))
    parser.add_argument("--keep", action="store_true")
    options = parser.parse_args()
    if options.stops < 1 or options.servers < 1 or options.hogs < 0:
        parser.error("STOPS and --servers must be above 0, --hogs at least 0")
    if not os.access(options.zenip, os.X_OK):
        print(f"{options.zenip} is not there: run ./scripts/build.sh first", file=sys.stderr)
        return 2

    segfaults_before = kernel_segfaults()
    hogs = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(options.hogs)]
    stalling = StallingHost()
    work = tempfile.mkdtemp(prefix="zenip-stop-under-load-")
    results, lock = [], threading.Lock()
    started = time.monotonic()
    try:
        servers = [Server(options.zenip, os.path.join(work, f"server-{n}"), stalling.port, n) for n in range(options.servers)]
        shares = [options.stops // options.servers + (1 if n < options.stops % options.servers else 0)
                  for n in range(options.servers)]
        threads = [threading.Thread(target=run_server, args=(server, share, results, lock))
                   for server, share in zip(servers, shares)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    finally:
        for hog in hogs:
            hog.kill()
            hog.wait()
    failed = [r for r in results if r[3]]
    seconds = time.monotonic() - started
    by_signal = sum(1 for r in results if r[2] == "SIGTERM")
    print(f"{len(results)} stops in {seconds:.0f} s ({by_signal} by SIGTERM, {len(results) - by_signal} by server.stop; "
          f"{options.servers} servers side by side, {options.hogs} busy cores): "
          f"{len(results) - len(failed)} ended with exit code 0, {len(failed)} did not")
    prompts = 0
    for server in servers:
        try:
            with open(os.path.join(server.folder, "herdr.log")) as log:
                prompts += sum(1 for _ in log)
        except FileNotFoundError:
            pass
    print(f"in flight on the way: {stalling.asked} preview fetches from the host that never answers, "
          f"{prompts} calls of the pane's herdr for pushes")
    segfaults_after = kernel_segfaults()
    if segfaults_before is not None and segfaults_after is not None:
        new = segfaults_after[len(segfaults_before):]
        print(f"the kernel's log holds {len(new)} new zenip segfault(s)")
        for line in new:
            print("  " + line)
        if new:
            failed.append(None)
    if failed or options.keep:
        print(f"the servers' homes and logs are kept in {work}")
    if failed:
        return 1
    if not options.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
