"""Simulated League client, live game, statistics service and CDN for tests and demos.

Everything speaks the real protocols on this machine's loopback addresses:
- the League client's local API over HTTPS with Basic authentication ("riot" and the lockfile's
  password), found through a real `lockfile` in a temporary install folder and a running process
  named "LeagueClientUx.exe" started from that folder;
- the game's Live Client Data API over HTTPS on 127.0.0.1:2999;
- the statistics service over HTTP on 127.0.0.1:8787, and a static-data CDN serving the real game
  data of ../shared/fixtures/ddragon.
Certificates are self-signed and made when a fake starts. Every request is recorded.
"""

import base64
import copy
import json
import os
import secrets
import shutil
import socket
import ssl
import subprocess
import tempfile
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import snapshots

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
DDRAGON = os.path.join(os.path.dirname(REPO), "shared", "fixtures", "ddragon")

# A 1x1 transparent PNG for every image the CDN is asked for.
PLACEHOLDER_PNG = base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_certificate(folder):
    """A self-signed certificate for 127.0.0.1 and localhost; returns (cert, key) paths."""
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
         "-keyout", key, "-out", cert],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


class Recorded:
    def __init__(self, method, path, body, headers):
        self.method, self.path, self.body, self.headers = method, path, body, headers

    def __repr__(self):
        return f"{self.method} {self.path}"


class Server:
    """A threaded HTTP(S) server whose requests go to `route(method, path, body, headers)`,
    which returns (status, json-able value or bytes, content type)."""

    def __init__(self, route, port, tls_folder=None, host="127.0.0.1"):
        self.route = route
        self.requests = []
        self._lock = threading.Lock()
        self._connections = set()
        outer = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def setup(self):
                super().setup()
                with outer._lock:
                    outer._connections.add(self.connection)

            def finish(self):
                with outer._lock:
                    outer._connections.discard(self.connection)
                try:
                    super().finish()
                except OSError:
                    pass  # the server closed the connection when it stopped

            def _handle(self):
                length = int(self.headers.get("Content-Length") or 0)
                raw = self.rfile.read(length) if length else b""
                try:
                    body = json.loads(raw) if raw.strip() else None
                except ValueError:
                    body = raw
                with outer._lock:
                    outer.requests.append(Recorded(self.command, self.path, body, dict(self.headers)))
                status, value, content_type = outer.route(self.command, self.path, body, self.headers)
                if isinstance(value, bytes):
                    data = value
                elif value is None and status == 204:
                    data = b""
                else:
                    data = json.dumps(value).encode()
                try:
                    self.send_response(status)
                    self.send_header("Content-Type", content_type)
                    self.send_header("Content-Length", str(len(data)))
                    self.send_header("Access-Control-Allow-Origin", "*")
                    self.end_headers()
                    self.wfile.write(data)
                except (BrokenPipeError, ConnectionResetError):
                    self.close_connection = True  # the caller went away before the answer

            do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = _handle

            def do_OPTIONS(self):
                self.send_response(204)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE")
                self.send_header("Access-Control-Allow-Headers", "Content-Type")
                self.send_header("Content-Length", "0")
                self.end_headers()

        self.httpd = ThreadingHTTPServer((host, port), Handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        if tls_folder:
            cert, key = make_certificate(tls_folder)
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(cert, key)
            self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
            self.cert = cert
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def recorded(self, method=None, path=None):
        with self._lock:
            return [r for r in self.requests
                    if (method is None or r.method == method) and (path is None or r.path == path)]

    def stop(self):
        """Stops listening and drops the open connections too, as a quitting program does: a
        kept-alive connection must not go on answering for a stopped server."""
        self.httpd.shutdown()
        self.httpd.server_close()
        with self._lock:
            connections = list(self._connections)
        for connection in connections:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def not_found(path):
    return 404, {"errorCode": "RPC_ERROR", "httpStatus": 404,
                 "message": f"Invalid URI format: {path}"}, "application/json"


# ----- League client -----------------------------------------------------------------------------

DEFAULT_CLIENT_STATE = {
    "phase": "None",
    "summoner": {"summonerId": 40001, "accountId": 40001, "puuid": "fake-puuid-0001",
                 "gameName": "Fake Player", "tagLine": "EUW", "displayName": "Fake Player",
                 "profileIconId": 29, "summonerLevel": 187},
    "gameflowSession": {"gameData": {"queue": {"id": 420}}, "map": {"id": 11}},
    "champSelect": None,
    "lobby": None,
    "perkPages": [
        {"id": 101, "name": "Page 1", "isEditable": True, "isDeletable": True, "current": True,
         "primaryStyleId": 8000, "subStyleId": 8100,
         "selectedPerkIds": [8010, 9111, 9104, 8299, 8139, 8135, 5005, 5008, 5002]},
    ],
    "perkInventory": {"ownedPageCount": 2},
    "recommendedPages": [],
    "itemSets": {"accountId": 40001, "itemSets": [], "timestamp": 0},
    "gameSettings": {"General": {"WindowMode": 0}},
    "rankedStats": {"queues": [
        {"queueType": "RANKED_SOLO_5x5", "tier": "GOLD", "division": "II", "leaguePoints": 43,
         "wins": 31, "losses": 27}]},
    "matches": {"games": {"games": []}},
}


class FakeLeagueClient:
    """The League client: a lockfile, a process named LeagueClientUx.exe and the local API."""

    def __init__(self, state=None, folder=None):
        self.folder = folder or tempfile.mkdtemp(prefix="fake-league-")
        self.install_dir = os.path.join(self.folder, "League of Legends")
        os.makedirs(self.install_dir, exist_ok=True)
        self.state = copy.deepcopy(DEFAULT_CLIENT_STATE)
        self.state.update(copy.deepcopy(state or {}))
        self._lock = threading.RLock()
        self.server = None
        self.process = None
        self.password = None
        self.next_page_id = 1000
        self.accepted_ready_checks = 0

    # -- lifecycle --
    def start(self, port=None):
        self.password = secrets.token_urlsafe(16)
        self.server = Server(self._route, port or free_port(), tls_folder=self.folder)
        self._start_process()
        self._write_lockfile()
        return self

    def _start_process(self):
        exe = os.path.join(self.install_dir, "LeagueClientUx.exe")
        if not os.path.exists(exe):
            shutil.copy("/bin/sleep", exe)
        self.process = subprocess.Popen([exe, "infinity"])

    def _write_lockfile(self):
        pid = self.process.pid if self.process else os.getpid()
        with open(os.path.join(self.install_dir, "lockfile"), "w", encoding="utf-8") as f:
            f.write(f"LeagueClient:{pid}:{self.server.port}:{self.password}:https")

    def restart(self):
        """Quits and starts again on a new port with a new password, as the real client does."""
        self.stop()
        self.start()

    def stop(self):
        if self.server:
            self.server.stop()
        if self.process:
            self.process.kill()
            self.process.wait()
            self.process = None
        try:
            os.remove(os.path.join(self.install_dir, "lockfile"))
        except FileNotFoundError:
            pass

    @property
    def port(self):
        return self.server.port

    @property
    def requests(self):
        return self.server.requests if self.server else []

    def set(self, **changes):
        with self._lock:
            self.state.update(copy.deepcopy(changes))

    # -- the API --
    def _authorized(self, headers):
        expected = "Basic " + base64.b64encode(f"riot:{self.password}".encode()).decode()
        return headers.get("Authorization") == expected

    def _route(self, method, raw_path, body, headers):
        if not self._authorized(headers):
            return 401, {"errorCode": "RPC_ERROR", "httpStatus": 401,
                         "message": "Unauthorized"}, "application/json"
        path = urllib.parse.urlsplit(raw_path).path
        with self._lock:
            return self._answer(method, path, raw_path, body)

    def _answer(self, method, path, raw_path, body):
        s = self.state
        ok = lambda value: (200, value, "application/json")  # noqa: E731
        empty = (204, None, "application/json")
        if method == "GET" and path == "/lol-gameflow/v1/gameflow-phase":
            return ok(s["phase"])
        if method == "GET" and path == "/lol-gameflow/v1/session":
            return ok(dict(s["gameflowSession"], phase=s["phase"]))
        if method == "POST" and path == "/lol-matchmaking/v1/ready-check/accept":
            if s["phase"] != "ReadyCheck":
                return 404, {"errorCode": "RPC_ERROR", "httpStatus": 404,
                             "message": "Not attached to a matchmaking queue."}, "application/json"
            self.accepted_ready_checks += 1
            return empty
        if method == "GET" and path == "/lol-summoner/v1/current-summoner":
            return ok(s["summoner"])
        if method == "GET" and path.startswith("/lol-summoner/v2/summoners/puuid/"):
            return ok(s["summoner"])
        if method == "GET" and path == "/lol-champ-select/v1/session":
            if not s["champSelect"]:
                return 404, {"errorCode": "RPC_ERROR", "httpStatus": 404,
                             "message": "No active delegate"}, "application/json"
            return ok(s["champSelect"])
        if method == "PATCH" and path == "/lol-champ-select/v1/session/my-selection":
            if not s["champSelect"]:
                return not_found(path)
            cell = s["champSelect"].get("localPlayerCellId")
            for member in s["champSelect"].get("myTeam", []):
                if member.get("cellId") == cell:
                    member.update(body or {})
            return empty
        if method == "GET" and path == "/lol-perks/v1/pages":
            return ok(s["perkPages"])
        if method == "GET" and path == "/lol-perks/v1/inventory":
            return ok(s["perkInventory"])
        if method == "POST" and path == "/lol-perks/v1/pages":
            editable = [p for p in s["perkPages"] if p.get("isDeletable")]
            if len(editable) >= s["perkInventory"].get("ownedPageCount", 0):
                return 400, {"errorCode": "RPC_ERROR", "httpStatus": 400,
                             "message": "Max pages reached"}, "application/json"
            self.next_page_id += 1
            page = dict(body or {}, id=self.next_page_id, isEditable=True, isDeletable=True)
            for p in s["perkPages"]:
                p["current"] = False
            s["perkPages"].append(page)
            return ok(page)
        if method == "DELETE" and path.startswith("/lol-perks/v1/pages/"):
            page_id = path.rsplit("/", 1)[1]
            before = len(s["perkPages"])
            s["perkPages"] = [p for p in s["perkPages"] if str(p.get("id")) != page_id]
            return empty if len(s["perkPages"]) < before else not_found(path)
        if method == "GET" and path.startswith("/lol-perks/v1/recommended-pages/"):
            return ok(s["recommendedPages"])
        if path.startswith("/lol-item-sets/v1/item-sets/") and path.endswith("/sets"):
            if method == "GET":
                return ok(s["itemSets"])
            if method in ("PUT", "POST"):
                s["itemSets"] = body
                return empty
        if method == "GET" and path == "/lol-lobby/v2/lobby":
            return ok(s["lobby"]) if s["lobby"] else not_found(path)
        if method == "PUT" and path.endswith("/lobby/members/localMember/player-slots"):
            if not s["lobby"]:
                return not_found(path)
            s["lobby"].setdefault("localMember", {})["playerSlots"] = body
            return ok(None)
        if path == "/lol-game-settings/v1/game-settings":
            if method == "GET":
                return ok(s["gameSettings"])
            if method == "PATCH":
                for section, values in (body or {}).items():
                    s["gameSettings"].setdefault(section, {}).update(values)
                return ok(s["gameSettings"])
        if method == "POST" and path == "/lol-game-settings/v1/save":
            return empty
        if method == "GET" and (path == "/lol-ranked/v1/current-ranked-stats"
                                or path.startswith("/lol-ranked/v1/ranked-stats/")):
            return ok(s["rankedStats"])
        if method == "GET" and path.startswith("/lol-match-history/v1/products/lol/"):
            return ok(s["matches"])
        return not_found(raw_path)


# ----- Live game ---------------------------------------------------------------------------------

class ServedFake:
    """A fake behind one Server: its recorded requests and its stop."""

    server: Server

    @property
    def requests(self):
        return self.server.requests

    def stop(self):
        self.server.stop()


class FakeLiveGame(ServedFake):
    """The Live Client Data API on 127.0.0.1:2999 (HTTPS), answering the current snapshot."""

    def __init__(self, snapshot=None, port=2999, folder=None):
        self.folder = folder or tempfile.mkdtemp(prefix="fake-live-")
        self.snapshot = snapshot
        self.status = 200
        self.server = Server(self._route, port, tls_folder=self.folder)

    def _route(self, method, path, body, headers):
        if method == "GET" and path == "/liveclientdata/allgamedata":
            if self.snapshot is None:
                return 404, {"errorCode": "RESOURCE_NOT_FOUND", "httpStatus": 404,
                             "message": "No game running"}, "application/json"
            return self.status, self.snapshot, "application/json"
        return not_found(path)


# ----- Statistics service and CDN ----------------------------------------------------------------

class FakeStats(ServedFake):
    """The statistics web API on http://127.0.0.1:8787: fixture records by path, errors recorded."""

    def __init__(self, records=None, port=8787, extra_route=None):
        """`extra_route(method, raw_path, body)` answers first when it returns a response (tests
        use it for their own routes on this host, which the pages' policy admits)."""
        self.records = dict(records or {})
        self.records.setdefault("/api/health", {"ok": True})
        self.extra_route = extra_route
        self.server = Server(self._route, port)

    def _route(self, method, raw_path, body, headers):
        if self.extra_route:
            answer = self.extra_route(method, raw_path, body)
            if answer is not None:
                return answer
        path = urllib.parse.urlsplit(raw_path).path
        if method == "POST" and path == "/api/errors":
            return 204, None, "application/json"
        if method == "GET" and path in self.records:
            return 200, self.records[path], "application/json"
        return 404, {"error": "not found"}, "application/json"


class FakeCdn(ServedFake):
    """The publisher's static-data CDN: the versions list, the real data files, placeholder images."""

    def __init__(self, port=8788, root=DDRAGON):
        self.root = root
        self.versions = sorted(v for v in os.listdir(root) if v[0].isdigit()) if os.path.isdir(root) else []
        self.server = Server(self._route, port)

    def _route(self, method, raw_path, body, headers):
        path = urllib.parse.urlsplit(raw_path).path
        if method != "GET":
            return 405, {"error": "method not allowed"}, "application/json"
        if path == "/api/versions.json":
            return 200, list(reversed(self.versions)), "application/json"
        if path.endswith((".png", ".jpg", ".webp")):
            return 200, PLACEHOLDER_PNG, "image/png"
        parts = path.strip("/").split("/")
        # /cdn/<version>/data/<locale>/<file>.json
        if len(parts) == 5 and parts[0] == "cdn" and parts[2] == "data" and parts[1] in self.versions:
            name = os.path.basename(parts[4])
            file = os.path.join(self.root, parts[1], name)
            if name.endswith(".json") and os.path.isfile(file):
                with open(file, "rb") as f:
                    return 200, f.read(), "application/json"
        return 404, {"error": "not found"}, "application/json"


# ----- Scenarios ---------------------------------------------------------------------------------

def load_scenario(name_or_path):
    path = name_or_path if os.path.isfile(name_or_path) else os.path.join(
        HERE, "scenarios", name_or_path + ".json")
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def run_scenario(scenario, client, live, log=print, speed=1.0, stop_event=None):
    """Plays the scenario's steps: each waits `after` seconds, then changes the client's state,
    the live snapshot, or restarts the client."""
    for step in scenario.get("steps", []):
        if stop_event and stop_event.wait(step.get("after", 0) / speed):
            return
        if not stop_event:
            time.sleep(step.get("after", 0) / speed)
        if "client" in step:
            client.set(**step["client"])
        if "live" in step:
            spec = step["live"]
            live.snapshot = snapshots.build_snapshot(**spec) if isinstance(spec, dict) else None
        if step.get("restartClient"):
            client.restart()
        log(f"[fake-league] {step.get('say', 'step')}")


def main():
    import argparse

    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("scenario", nargs="?", default="ranked-game",
                        help="a scenario name from scenarios/ or a path to one")
    parser.add_argument("--speed", type=float, default=1.0, help="play the timeline faster")
    parser.add_argument("--cdn-port", type=int, default=8788)
    args = parser.parse_args()

    scenario = load_scenario(args.scenario)
    client = FakeLeagueClient().start()
    live = FakeLiveGame()
    stats = FakeStats()
    cdn = FakeCdn(port=args.cdn_port)
    print(f"[fake-league] League client on https://127.0.0.1:{client.port}, lockfile in {client.install_dir}")
    print("[fake-league] live game on https://127.0.0.1:2999, statistics on http://127.0.0.1:8787, "
          f"CDN on http://127.0.0.1:{cdn.server.port}")
    print(f"[fake-league] scenario: {scenario.get('description', args.scenario)}")
    try:
        run_scenario(scenario, client, live, speed=args.speed)
        print("[fake-league] scenario finished; the fakes keep running until Ctrl+C")
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    finally:
        for fake in (client, live, stats, cdn):
            fake.stop()


if __name__ == "__main__":
    main()
