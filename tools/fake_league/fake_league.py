"""Simulated League client, live game, statistics service and CDN for tests and demos.

Everything speaks the real protocols on this machine's loopback addresses:
- the League client's local API over HTTPS with Basic authentication ("riot" and the lockfile's
  password), found through a real `lockfile` in a temporary install folder and a running process
  named "LeagueClientUx.exe" started from that folder;
- the game's Live Client Data API over HTTPS on 127.0.0.1:2999;
- the statistics service over HTTP on 127.0.0.1:8787, answering every endpoint the pages call
  (stats_answers.py), and a static-data CDN on 127.0.0.1:8788 serving the real game data that
  scripts/game-data.sh finds (game_data.py), with an image of its own for
  every champion, item, rune and summoner spell (icons.py).
Certificates are self-signed and made when a fake starts. Every request is recorded.
"""

import base64
import copy
import ctypes
import json
import os
import secrets
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import game_data
import icons
import snapshots
import stats_answers

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))


# The shared game data (game_data.py); "" when there is none, and GAME_DATA_MISSING says why.
DDRAGON, GAME_DATA_MISSING = game_data.FOLDER, game_data.MISSING

# A 1x1 transparent PNG, for an image the CDN cannot draw (no ImageMagick).
PLACEHOLDER_PNG = base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_certificate(folder):
    """A self-signed certificate for 127.0.0.1 and localhost; returns (cert, key) paths."""
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-days", "2",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
         "-keyout", key, "-out", cert],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


class Recorded:
    def __init__(self, method, path, body, headers):
        self.method, self.path, self.body, self.headers = method, path, body, headers
        self.received = time.monotonic()

    def __repr__(self):
        return f"{self.method} {self.path}"


class Server:
    """A threaded HTTP(S) server whose requests go to `route(method, path, body, headers)`,
    which returns (status, json-able value or bytes, content type); a status of None closes
    the connection without an answer."""

    def __init__(self, route, port, tls_folder=None, host="127.0.0.1"):
        self.route = route
        self.stopped = False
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
                try:
                    status, value, content_type = outer.route(self.command, self.path, body,
                                                              self.headers)
                except Exception as error:  # a fault of the fake answers, it does not hang the caller
                    status, value, content_type = 500, {"error": repr(error)}, "application/json"
                if status is None:
                    self.close_connection = True
                    return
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
        self.thread = threading.Thread(target=self.httpd.serve_forever, kwargs={"poll_interval": 0.1},
                                       daemon=True)
        self.thread.start()

    def recorded(self, method=None, path=None):
        with self._lock:
            return [r for r in self.requests
                    if (method is None or r.method == method) and (path is None or r.path == path)]

    def stop(self):
        """Stops listening and drops the open connections too, as a quitting program does: a
        kept-alive connection must not go on answering for a stopped server. Stopping twice is
        harmless."""
        if self.stopped:
            return
        self.stopped = True
        self.httpd.shutdown()
        self.httpd.server_close()
        with self._lock:
            connections = list(self._connections)
        for connection in connections:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


# The client's parts a companion can change; everything else it asks is only read (the ready
# check's accept is the player's own answer to the queue, not a change of their client).
WRITE_PATHS = ("/lol-perks/", "/lol-champ-select/v1/session/my-selection", "/lol-item-sets/",
               "/lol-lobby/v1/lobby/members/localMember/player-slots",
               "/lol-game-settings/")


def is_write(request):
    """Whether a recorded request changes the player's client."""
    path = urllib.parse.urlsplit(request.path).path
    return request.method in ("POST", "PUT", "PATCH", "DELETE") and path.startswith(WRITE_PATHS)


def summoner_not_found():
    return 404, {"errorCode": "RPC_ERROR", "httpStatus": 404,
                 "message": "Summoner not found"}, "application/json"


def bad_request(message):
    return 400, {"errorCode": "RPC_ERROR", "httpStatus": 400, "message": message}, \
        "application/json"


def query_of(raw_path):
    return {k: v[0] for k, v in urllib.parse.parse_qs(urllib.parse.urlsplit(raw_path).query).items()}


def alias_of(summoner):
    """The alias lookup's record: the Riot ID and the puuid."""
    return {"gameName": summoner["gameName"], "tagLine": summoner["tagLine"],
            "puuid": summoner["puuid"], "summonerId": summoner["summonerId"]}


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
         "isActive": True, "isTemporary": False, "isValid": True, "order": 0,
         "lastModified": 1765000000000, "autoModifiedSelections": [],
         "primaryStyleId": 8000, "subStyleId": 8100,
         "selectedPerkIds": [8010, 9111, 9104, 8299, 8139, 8135, 5005, 5008, 5002]},
    ],
    # canAddCustomPage follows the pages held
    "perkInventory": {"ownedPageCount": 2, "customPageCount": 2, "isCustomPageCreationUnlocked": True},
    "recommendedPages": [],
    "itemSets": {"accountId": 40001, "itemSets": [], "timestamp": 0},
    "gameSettings": {"General": {"WindowMode": 0}},
    "rankedStats": {"queues": [
        {"queueType": "RANKED_SOLO_5x5", "tier": "GOLD", "division": "II", "leaguePoints": 43,
         "wins": 31, "losses": 27, "highestTier": "GOLD", "highestDivision": "I",
         "previousSeasonHighestTier": "SILVER", "previousSeasonHighestDivision": "I",
         "previousSeasonEndTier": "SILVER", "previousSeasonEndDivision": "II"},
        {"queueType": "RANKED_FLEX_SR", "tier": "SILVER", "division": "I", "leaguePoints": 12,
         "wins": 9, "losses": 8, "highestTier": "SILVER", "highestDivision": "I",
         "previousSeasonHighestTier": "", "previousSeasonHighestDivision": "NA",
         "previousSeasonEndTier": "", "previousSeasonEndDivision": "NA"}]},
    "matches": {"platformId": "EUW1", "games": {"games": []}},
}


OTHER_TIERS = ("SILVER", "GOLD", "PLATINUM", "EMERALD", "DIAMOND")


def other_players():
    """The players of the scripted game, as other players the client can look up: each with a
    summoner, ranks and a match history of their own (the fixture's games, on their champion)."""
    history = load_fixture("match-history.json")
    players = []
    # The first champion is the signed-in player's; the others keep the champion-select
    # session's puuids and summoner ids (cell i, puuid fake-puuid-000{i+1}).
    for index, (name, _position, team, _spells, key, _id_name) in enumerate(snapshots.CHAMPIONS):
        if index == 0:
            continue
        game_name = snapshots.GAME_NAMES[name]
        puuid = f"fake-puuid-{index + 1:04d}"
        summoner = {"summonerId": 40001 + index, "accountId": 40001 + index, "puuid": puuid,
                    "gameName": game_name, "tagLine": "EUW", "displayName": game_name,
                    "profileIconId": 10 + index, "summonerLevel": 60 + 13 * index}
        tier = OTHER_TIERS[index % len(OTHER_TIERS)]
        solo = {"queueType": "RANKED_SOLO_5x5", "tier": tier, "division": "III",
                "leaguePoints": 7 * index, "wins": 40 + index, "losses": 38 + 2 * index,
                "highestTier": tier, "highestDivision": "II", "previousSeasonHighestTier": tier,
                "previousSeasonHighestDivision": "IV", "previousSeasonEndTier": tier,
                "previousSeasonEndDivision": "IV"}
        matches = copy.deepcopy(history)
        for game in matches["games"]["games"]:
            for participant in game["participants"]:
                participant["championId"] = key
                participant["teamId"] = 100 if team == "ORDER" else 200
                if team != "ORDER":
                    participant["stats"]["win"] = not participant["stats"]["win"]
            for identity in game["participantIdentities"]:
                identity["player"] = {"puuid": puuid, "gameName": game_name, "tagLine": "EUW"}
        players.append({"summoner": summoner, "rankedStats": {"queues": [solo]},
                        "matches": matches})
        if index in snapshots.LONG_NAMES:
            # The same seat under its longest Riot ID, as the long-names roster plays it.
            long_name, long_tag = snapshots.LONG_NAMES[index]
            long_puuid = f"fake-puuid-long-{index}"
            long_matches = copy.deepcopy(matches)
            for game in long_matches["games"]["games"]:
                for identity in game["participantIdentities"]:
                    identity["player"] = {"puuid": long_puuid, "gameName": long_name,
                                          "tagLine": long_tag}
            players.append({
                "summoner": {**summoner, "summonerId": 50001 + index, "accountId": 50001 + index,
                             "puuid": long_puuid, "gameName": long_name, "tagLine": long_tag,
                             "displayName": long_name},
                "rankedStats": {"queues": [solo]}, "matches": long_matches})
    return players


class FakeLeagueClient:
    """The League client: a lockfile, a process named LeagueClientUx.exe and the local API."""

    def __init__(self, state=None, folder=None):
        self.folder = folder or tempfile.mkdtemp(prefix="fake-league-")
        self.install_dir = os.path.join(self.folder, "League of Legends")
        os.makedirs(self.install_dir, exist_ok=True)
        self.state = copy.deepcopy(DEFAULT_CLIENT_STATE)
        self.state["otherPlayers"] = other_players()
        self.state.update(copy.deepcopy(state or {}))
        self._lock = threading.RLock()
        self.server = None
        self.process = None
        self.password = None
        self.next_page_id = 1000
        self.accepted_ready_checks = 0
        # The requests of the servers stopped before this one (a restart, a closed client).
        self._earlier_requests = []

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
        # The death signal follows the thread that started the process: only the main thread
        # lives as long as the fake.
        on_main = threading.current_thread() is threading.main_thread()
        self.process = subprocess.Popen([exe, "infinity"],
                                        preexec_fn=_die_with_parent if on_main else None)

    def _write_lockfile(self):
        pid = self.process.pid if self.process else os.getpid()
        with open(os.path.join(self.install_dir, "lockfile"), "w", encoding="utf-8") as f:
            f.write(f"LeagueClient:{pid}:{self.server.port}:{self.password}:https")

    def restart(self, same_port=False):
        """Quits and starts again with a new password, on a new port as the real client does, or
        with `same_port` on the port it had: then requests with the old password get 401."""
        port = self.server.port if same_port and self.server else None
        self.stop()
        self.start(port)

    def stop(self):
        """Quits: the API, the process and the lockfile go, as when the client closes. A stopped
        client starts again with `start`."""
        if self.server:
            self.server.stop()
            self._earlier_requests.extend(self.server.requests)
            self.server = None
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
    def running(self):
        return self.server is not None

    def add_match(self, game):
        """A game the player just played: the newest of the match history."""
        with self._lock:
            games = self.state["matches"].setdefault("games", {}).setdefault("games", [])
            games[:] = [g for g in games if g.get("gameId") != game.get("gameId")]
            games.insert(0, copy.deepcopy(game))

    @property
    def requests(self):
        """The requests the client now running got (a restart starts them again)."""
        return self.server.requests if self.server else []

    @property
    def all_requests(self):
        """Every request the client got, over its restarts and closes."""
        return self._earlier_requests + list(self.requests)

    @property
    def writes(self):
        """Every request that would change the player's client: rune pages, summoner spells,
        item sets, the lobby's picks and the game settings (see is_write), over restarts and
        closes."""
        return [r for r in self.all_requests if is_write(r)]

    def set(self, **changes):
        with self._lock:
            self.state.update(copy.deepcopy(changes))

    # -- the API --
    def _room_for_page(self):
        own = [p for p in self.state["perkPages"] if p.get("isDeletable")]
        return len(own) < self.state["perkInventory"].get("ownedPageCount", 0)

    def _player(self, puuid):
        """The signed-in player or one of the others, by puuid: their summoner, ranks and games."""
        s = self.state
        if puuid == s["summoner"].get("puuid"):
            return {"summoner": s["summoner"], "rankedStats": s["rankedStats"],
                    "matches": s["matches"]}
        return next((p for p in s["otherPlayers"] if p["summoner"]["puuid"] == puuid), None)

    def _player_by_riot_id(self, game_name, tag_line):
        for player in [self._player(self.state["summoner"].get("puuid")),
                       *self.state["otherPlayers"]]:
            summoner = player["summoner"]
            if (summoner.get("gameName", "").lower() == game_name.lower()
                    and summoner.get("tagLine", "").lower() == tag_line.lower()):
                return player
        return None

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
            player = self._player(urllib.parse.unquote(path.rsplit("/", 1)[1]))
            return ok(player["summoner"]) if player else summoner_not_found()
        if method == "GET" and path == "/lol-summoner/v1/alias/lookup":
            query = query_of(raw_path)
            player = self._player_by_riot_id(query.get("gameName", ""), query.get("tagLine", ""))
            return ok(alias_of(player["summoner"])) if player else summoner_not_found()
        if method == "GET" and path == "/lol-summoner/v1/summoners":
            game_name, _, tag_line = query_of(raw_path).get("name", "").partition("#")
            player = self._player_by_riot_id(game_name, tag_line)
            return ok(player["summoner"]) if player else summoner_not_found()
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
            return ok(dict(s["perkInventory"], canAddCustomPage=self._room_for_page()))
        if method == "POST" and path == "/lol-perks/v1/pages":
            if not self._room_for_page():
                return 400, {"errorCode": "RPC_ERROR", "httpStatus": 400,
                             "message": "Max pages reached"}, "application/json"
            self.next_page_id += 1
            page = dict(body or {}, id=self.next_page_id, isEditable=True, isDeletable=True,
                        isActive=True, isTemporary=False, isValid=True,
                        order=len(s["perkPages"]), lastModified=int(time.time() * 1000),
                        autoModifiedSelections=[])
            for p in s["perkPages"]:
                p["current"] = False
            s["perkPages"].append(page)
            return ok(page)
        if method == "DELETE" and path.startswith("/lol-perks/v1/pages/"):
            page_id = path.rsplit("/", 1)[1]
            before = len(s["perkPages"])
            s["perkPages"] = [p for p in s["perkPages"] if str(p.get("id")) != page_id]
            return empty if len(s["perkPages"]) < before else not_found(path)
        if method == "PUT" and path.startswith("/lol-perks/v1/pages/"):
            page_id = path.rsplit("/", 1)[1]
            page = next((p for p in s["perkPages"] if str(p.get("id")) == page_id), None)
            if page is None:
                return not_found(path)
            if not page.get("isEditable") or not isinstance(body, dict):
                return bad_request("Page is not editable")
            page.update({k: v for k, v in body.items() if k != "id"})
            return ok(page)
        if method == "GET" and path.startswith("/lol-perks/v1/recommended-pages/"):
            return ok(s["recommendedPages"] if s["recommendedPages"] else recommended_pages(path))
        if path.startswith("/lol-item-sets/v1/item-sets/") and path.endswith("/sets"):
            if method == "GET":
                return ok(s["itemSets"])
            if method == "PUT":
                s["itemSets"] = body
                return empty
            if method == "POST":
                # One set, added to the document; a whole document is not a set.
                if not isinstance(body, dict) or "itemSets" in body or "title" not in body:
                    return bad_request("Invalid item set")
                s["itemSets"].setdefault("itemSets", []).append(body)
                return empty
        if method == "GET" and path == "/lol-lobby/v2/lobby":
            return ok(s["lobby"]) if s["lobby"] else not_found(path)
        if method == "PUT" and path == "/lol-lobby/v1/lobby/members/localMember/player-slots":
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
        if method == "GET" and path == "/lol-ranked/v1/current-ranked-stats":
            return ok(s["rankedStats"])
        if method == "GET" and path.startswith("/lol-ranked/v1/ranked-stats/"):
            player = self._player(urllib.parse.unquote(path.rsplit("/", 1)[1]))
            return ok(player["rankedStats"]) if player else summoner_not_found()
        if method == "GET" and path.startswith("/lol-match-history/v1/products/lol/"):
            who = urllib.parse.unquote(path.split("/")[5]) if path.count("/") >= 6 else ""
            player = self._player(who) if who != "current-summoner" else self._player(
                s["summoner"]["puuid"])
            return ok(match_page(player["matches"], raw_path)) if player else summoner_not_found()
        return not_found(raw_path)


def _die_with_parent():
    """In the child before it runs: the kernel ends it when the fake's process ends, however that
    ends, so no LeagueClientUx.exe outlives the fake."""
    try:
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def match_page(matches, raw_path):
    """The games from begIndex to endIndex (the client's paging), newest first."""
    query = urllib.parse.parse_qs(urllib.parse.urlsplit(raw_path).query)
    games = (matches.get("games") or {}).get("games") or []
    try:
        begin = max(0, int(query.get("begIndex", ["0"])[0]))
        end = max(begin, int(query.get("endIndex", [str(begin + 20)])[0]))
    except ValueError:
        begin, end = 0, 20
    return dict(matches, games=dict(matches.get("games") or {}, games=games[begin:end]))


_STATS = None


def _stats_figures():
    global _STATS
    if _STATS is None:
        _STATS = stats_answers.StatsAnswers(os.path.join(DDRAGON, "15.22.1", "champion.json"))
    return _STATS


def recommended_pages(path):
    """The client's recommended rune pages for a champion: the statistics service's two most
    played pages, in the client's form."""
    parts = path.rstrip("/").split("/")
    try:
        champion_key = int(parts[parts.index("champion") + 1])
        position = parts[parts.index("position") + 1].upper()
    except (ValueError, IndexError):
        return []
    figures = _stats_figures()
    champion = figures.champions.get(champion_key)
    if champion is None:
        return []
    detail = figures.detail(champion, position, 420, 0)
    spells = detail["spells"][0]["spellIds"]
    return [{"primaryPerkStyleId": page["primaryStyleId"], "secondaryPerkStyleId": page["subStyleId"],
             "keystone": {"id": page["perkIds"][0]},
             "perks": [{"id": perk} for perk in page["perkIds"]], "summonerSpellIds": spells,
             "position": detail["position"], "isDefault": number == 0,
             "isRecommendationOverride": False, "recommendationChampionId": champion_key,
             "recommendationDescriptor": ""}
            for number, page in enumerate(detail["runes"])]


# ----- Live game ---------------------------------------------------------------------------------

class ServedFake:
    """A fake behind one Server: its recorded requests and its stop."""

    server: Server

    @property
    def requests(self):
        return self.server.requests

    def stop(self):
        self.server.stop()


# A live snapshot that answers nothing: a game runs, its live data port is silent.
SILENT = "silent"


class FakeLiveGame(ServedFake):
    """The Live Client Data API on 127.0.0.1:2999 (HTTPS), answering the current snapshot."""

    def __init__(self, snapshot=None, port=2999, folder=None):
        """`snapshot` is the game's whole data, None when no game runs (404), or SILENT while a
        game runs whose port answers nothing (each connection is closed unanswered)."""
        self.folder = folder or tempfile.mkdtemp(prefix="fake-live-")
        self.snapshot = snapshot
        self.status = 200
        self.server = Server(self._route, port, tls_folder=self.folder)

    def _route(self, method, path, body, headers):
        if self.snapshot is SILENT:
            return None, None, None
        if method == "GET" and path == "/liveclientdata/allgamedata":
            if self.snapshot is None:
                return 404, {"errorCode": "RESOURCE_NOT_FOUND", "httpStatus": 404,
                             "message": "No game running"}, "application/json"
            return self.status, self.snapshot, "application/json"
        return not_found(path)


# ----- Statistics service and CDN ----------------------------------------------------------------

class FakeStats(ServedFake):
    """The statistics web API on http://127.0.0.1:8787: every endpoint the pages call (see
    stats_answers.py), error reports recorded. `records` (path -> reply) answer before those."""

    def __init__(self, records=None, port=8787, extra_route=None, answers=None, down=False):
        """`extra_route(method, raw_path, body)` answers first when it returns a response (tests
        use it for their own routes on this host, which the pages' policy admits). While `down`
        is set (it can be changed at any time) every request under /api/ but the error reports
        is answered 503, as by a proxy in front of a service that is down."""
        self.down = down
        self.records = dict(records or {})
        self.extra_route = extra_route
        self.answers = answers or stats_answers.StatsAnswers(
            os.path.join(DDRAGON, "15.22.1", "champion.json"))
        self._lock = threading.Lock()
        self.server = Server(self._route, port)

    @property
    def errors(self):
        """The error reports the pages sent."""
        return [r.body for r in self.server.recorded("POST", "/api/errors")]

    def _route(self, method, raw_path, body, headers):
        if self.extra_route:
            answer = self.extra_route(method, raw_path, body)
            if answer is not None:
                return answer
        path = urllib.parse.urlsplit(raw_path).path
        if method == "POST" and path == "/api/errors":
            return 204, None, "application/json"
        if self.down and path.startswith("/api/"):
            return 503, {"error": "service unavailable"}, "application/json"
        if method == "GET" and path in self.records:
            return 200, self.records[path], "application/json"
        if method == "GET":
            with self._lock:
                answer = self.answers.answer(raw_path)
            if answer is not None:
                return answer[0], answer[1], "application/json"
        return 404, {"error": "not found"}, "application/json"


class FakeCdn(ServedFake):
    """The publisher's static-data CDN: the versions list, the real data files, and an image of its
    own for every champion, item, rune and summoner spell."""

    def __init__(self, port=8788, root=DDRAGON):
        self.root = root
        # While down, every request is answered 503, as when Riot's servers fail.
        self.down = False
        self.versions = sorted(v for v in os.listdir(root) if v[0].isdigit()) if os.path.isdir(root) else []
        newest = os.path.join(root, self.versions[-1]) if self.versions else None
        self.server = Server(self._route, port)
        self.images = icons.IconMaker(newest)

    def stop(self):
        super().stop()
        self.images.stop()

    def _route(self, method, raw_path, body, headers):
        path = urllib.parse.urlsplit(raw_path).path
        if method != "GET":
            return 405, {"error": "method not allowed"}, "application/json"
        if self.down:
            return 503, {"error": "service unavailable"}, "application/json"
        if path == "/api/versions.json":
            return 200, list(reversed(self.versions)), "application/json"
        if path.startswith("/cdn/") and path.endswith((".png", ".jpg", ".webp")) and ".." not in path:
            image = self.images.png(path[len("/cdn/"):])
            return 200, image or PLACEHOLDER_PNG, "image/png"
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

SCENARIOS = os.path.join(HERE, "scenarios")
FIXTURES = os.path.join(HERE, "fixtures")

# A step's keys. `restartClient` is true for a restart on a new port with a new password, or
# "samePort" for one on the same port, after which the old password gets 401.
# `clientClosed` true closes the client (its API, process and lockfile go) and false starts it
# again, on a new port with a new password.
STEP_KEYS = {"after", "say", "client", "live", "restartClient", "clientClosed", "addMatch"}
# A scenario's live snapshot, in the names of the JSON files, to build_snapshot's arguments.
LIVE_KEYS = {"gameTime": "game_time", "gameMode": "game_mode", "activeIndex": "active_index",
             "events": "extra_events", "timeline": "timeline", "riotIds": "riot_ids",
             "roster": "roster", "positions": "positions", "spectating": "spectating",
             "joinedAt": "joined_at", "activeNames": "active_names", "creepStep": "creep_step",
             "structures": "structures", "mapNumber": "map_number"}
LIVE_CHOICES = {"roster": set(snapshots.ROSTERS), "activeNames": {"riotId", "summonerName"},
                "structures": {"classic", "2025"}}


def scenario_names():
    return sorted(name[:-len(".json")] for name in os.listdir(SCENARIOS) if name.endswith(".json"))


def load_fixture(name):
    with open(os.path.join(FIXTURES, os.path.basename(name)), encoding="utf-8") as f:
        return json.load(f)


def _check_scenario(scenario, where):
    """A scenario's mistakes found when it is read, not when its step comes."""
    unknown_top = set(scenario) - {"description", "client", "clientFixtures", "steps"}
    if unknown_top:
        raise ValueError(f"{where}: unknown keys {sorted(unknown_top)}")
    for name in (scenario.get("clientFixtures") or {}).values():
        load_fixture(name)
    for number, step in enumerate(scenario.get("steps", []), 1):
        say = f"{where}, step {number} ({step.get('say', 'no text')})"
        unknown = set(step) - STEP_KEYS
        if unknown:
            raise ValueError(f"{say}: unknown keys {sorted(unknown)}")
        if not isinstance(step.get("after", 0), (int, float)) or step.get("after", 0) < 0:
            raise ValueError(f"{say}: after must be a number of seconds")
        live = step.get("live")
        if isinstance(live, dict):
            unknown = set(live) - set(LIVE_KEYS)
            if unknown:
                raise ValueError(f"{say}: unknown live keys {sorted(unknown)}; "
                                 f"known: {sorted(LIVE_KEYS)}")
            for key, choices in LIVE_CHOICES.items():
                if key in live and live[key] not in choices:
                    raise ValueError(f"{say}: live {key} must be one of {sorted(choices)}")
            live_snapshot(live)  # the snapshot can be made
        elif "live" in step and live not in (None, SILENT):
            raise ValueError(f"{say}: live must be an object, null or \"{SILENT}\"")
        if step.get("restartClient", False) not in (True, False, "samePort"):
            raise ValueError(f"{say}: restartClient must be true (a new port) or \"samePort\"")
        if not isinstance(step.get("clientClosed", False), bool):
            raise ValueError(f"{say}: clientClosed must be true or false")
        if "addMatch" in step:
            load_fixture(step["addMatch"])


def load_scenario(name_or_path):
    path = name_or_path if os.path.isfile(name_or_path) else os.path.join(
        SCENARIOS, name_or_path + ".json")
    with open(path, encoding="utf-8") as f:
        scenario = json.load(f)
    _check_scenario(scenario, os.path.basename(path))
    return scenario


def live_snapshot(spec):
    """The snapshot a scenario's live step asks for; null ends the game (no game running) and
    "silent" is a game whose port answers nothing."""
    if spec is None or spec == SILENT:
        return spec
    arguments = {LIVE_KEYS[key]: value for key, value in spec.items()}
    arguments.setdefault("timeline", True)
    return snapshots.build_snapshot(**arguments)


def _now_ms():
    return int(time.time() * 1000)


def played_game(game, ended_at_ms=None):
    """A history game that ended just now (or at `ended_at_ms`)."""
    game = copy.deepcopy(game)
    ended = ended_at_ms if ended_at_ms is not None else _now_ms()
    game["gameCreation"] = ended - int(game.get("gameDuration", 0)) * 1000
    return game


def recent_history(history, newest_ended_ms=None):
    """A match history whose games keep their spacing, the newest having ended a day ago."""
    history = copy.deepcopy(history)
    games = (history.get("games") or {}).get("games") or []
    if games:
        newest = max(g["gameCreation"] + g.get("gameDuration", 0) * 1000 for g in games)
        ended = newest_ended_ms if newest_ended_ms is not None else _now_ms() - 86_400_000
        for g in games:
            g["gameCreation"] += ended - newest
    return history


def prepare_client(scenario, client):
    """The client state a scenario starts from: its fixtures, then its own values."""
    changes = {}
    for key, name in (scenario.get("clientFixtures") or {}).items():
        value = load_fixture(name)
        changes[key] = recent_history(value) if key == "matches" else value
    changes.update(scenario.get("client") or {})
    if changes:
        client.set(**changes)


def run_scenario(scenario, client, live, log=print, speed=1.0, stop_event=None, step_by=None,
                 after_step=None):
    """Plays the scenario's steps: each waits `after` seconds, then changes the client's state,
    the live snapshot, or restarts the client. With `step_by(number, total, step)`, each step goes
    when that returns True instead (step mode), and the scenario stops when it returns False.
    `after_step(step)` follows each step. Returns False when `stop_event` or `step_by` cut it
    short."""
    prepare_client(scenario, client)
    steps = scenario.get("steps", [])
    for number, step in enumerate(steps, 1):
        if step_by is not None:
            if not step_by(number, len(steps), step):
                return False
        else:
            wait = step.get("after", 0) / speed
            if stop_event is not None:
                if stop_event.wait(wait):
                    return False
            else:
                time.sleep(wait)
        apply_step(step, client, live)
        log(f"[fake-league] {step.get('say', 'step')}")
        if after_step is not None:
            after_step(step)
    return True


class EnterSteps:
    """Step mode: each step waits for a line (Enter) on standard input. Once that input ends, the
    rest of the scenario plays at its own pace."""

    def __init__(self, speed, read=None, log=print):
        self.speed, self.log = speed, log
        self.read = read or sys.stdin.readline
        self.ended = False

    def __call__(self, number, total, step):
        if not self.ended:
            self.log(f"[fake-league] step {number}/{total} next: {step.get('say', 'step')}"
                     " (Enter plays it)")
            if self.read():
                return True
            self.ended = True
            self.log("[fake-league] standard input ended: the rest plays at its own pace")
        time.sleep(step.get("after", 0) / self.speed)
        return True


class GameWindow:
    """A window titled as the game's, open while the live game runs: the program shows its overlays
    only while that title is in the foreground. xmessage (x11-utils) draws it; xdotool, where it is
    installed, brings it to the front."""

    TITLE = "League of Legends (TM) Client"

    def __init__(self, geometry, log=print):
        self.geometry, self.log = geometry, log
        self.process = None

    def follow(self, live):
        if live.snapshot is not None and self.process is None:
            self.open()
        elif live.snapshot is None and self.process is not None:
            self.close()

    def open(self):
        if not os.environ.get("DISPLAY") or not shutil.which("xmessage"):
            self.log("[fake-league] no game window: it needs an X display and xmessage (x11-utils)")
            return
        on_main = threading.current_thread() is threading.main_thread()
        self.process = subprocess.Popen(
            ["xmessage", "-title", self.TITLE, "-geometry", self.geometry, "the simulated game"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent if on_main else None)
        if shutil.which("xdotool"):
            pattern = "^" + self.TITLE.replace("(", r"\(").replace(")", r"\)") + "$"
            try:
                subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--limit", "1",
                                "--name", pattern, "windowactivate", "--sync"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10,
                               check=True)
            except (OSError, subprocess.SubprocessError):
                self.log("[fake-league] the game window is open but could not be brought to the"
                         " front: click it")
                return
        self.log(f"[fake-league] game window \"{self.TITLE}\" open in the foreground")

    def close(self):
        if self.process is not None:
            self.process.kill()
            self.process.wait()
            self.process = None

    def stop(self):
        self.close()


def apply_step(step, client, live):
    """One step's changes at once, without its wait: tests that pace a scenario themselves
    move it on when the program has answered the step before."""
    if step.get("clientClosed") is False and not client.running:
        client.start()
    if "client" in step:
        client.set(**step["client"])
    if "addMatch" in step:
        client.add_match(played_game(load_fixture(step["addMatch"])))
    if "live" in step:
        live.snapshot = live_snapshot(step["live"])
    if step.get("restartClient"):
        client.restart(same_port=step["restartClient"] == "samePort")
    if step.get("clientClosed") and client.running:
        client.stop()


# The names the tests know the fakes by.
LeagueClient, LiveGame, StatsService, Cdn = FakeLeagueClient, FakeLiveGame, FakeStats, FakeCdn


class PortTaken(Exception):
    pass


def _start(what, port, make):
    try:
        return make()
    except OSError as error:
        raise PortTaken(f"cannot listen on 127.0.0.1:{port} for the {what}: {error.strerror or error}"
                        " (is another simulated League or a real game running?)") from error


def _stop_on_sigterm(signum, frame):
    raise KeyboardInterrupt


def main(argv=None):
    import argparse

    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("scenario", nargs="?", default="ranked-game",
                        help="a scenario name from scenarios/ or a path to one")
    parser.add_argument("--list", action="store_true", help="name the scenarios and stop")
    parser.add_argument("--speed", type=float, default=1.0, help="play the timeline faster")
    parser.add_argument("--step", action="store_true",
                        help="play one step each time Enter is pressed, instead of on the timeline")
    parser.add_argument("--game-window", nargs="?", const="1280x720+0+0", metavar="GEOMETRY",
                        help="open a window titled as the game's in the foreground while the game "
                             "runs (default geometry 1280x720+0+0), for the overlays")
    parser.add_argument("--stats-down", action="store_true",
                        help="the statistics service answers every request with 503, as when "
                             "it is down")
    ports = parser.add_argument_group("ports on 127.0.0.1 (0 takes a free one)")
    ports.add_argument("--client-port", type=int, default=0,
                       help="the League client's API (default: a free one, as the real client)")
    ports.add_argument("--live-port", type=int, default=2999, help="the live game (2999)")
    ports.add_argument("--stats-port", type=int, default=8787, help="the statistics service (8787)")
    ports.add_argument("--cdn-port", type=int, default=8788, help="the CDN (8788)")
    args = parser.parse_args(argv)
    sys.stdout.reconfigure(line_buffering=True)

    if args.list:
        for name in scenario_names():
            print(f"{name:<18} {load_scenario(name).get('description', '')}")
        return 0
    if args.speed <= 0:
        parser.error("--speed must be above 0")
    for name in ("client_port", "live_port", "stats_port", "cdn_port"):
        if not 0 <= getattr(args, name) <= 65535:
            parser.error(f"--{name.replace('_', '-')} must be a port from 0 to 65535")
    try:
        scenario = load_scenario(args.scenario)
    except (OSError, ValueError) as error:
        print(f"[fake-league] cannot read the scenario {args.scenario}: {error}", file=sys.stderr)
        print(f"[fake-league] scenarios: {', '.join(scenario_names())}", file=sys.stderr)
        return 2

    signal.signal(signal.SIGTERM, _stop_on_sigterm)
    started = []
    try:
        live = _start("live game", args.live_port, lambda: FakeLiveGame(port=args.live_port))
        started.append(live)
        stats = _start("statistics service", args.stats_port,
                       lambda: FakeStats(port=args.stats_port, down=args.stats_down))
        started.append(stats)
        cdn = _start("CDN", args.cdn_port, lambda: FakeCdn(port=args.cdn_port))
        started.append(cdn)
        client = FakeLeagueClient()
        started.append(client)
        _start("League client", args.client_port, lambda: client.start(args.client_port))
        game_window = GameWindow(args.game_window) if args.game_window else None
        if game_window:
            started.append(game_window)
        print(f"[fake-league] League client on https://127.0.0.1:{client.port}, "
              f"lockfile in {client.install_dir}")
        print(f"[fake-league] live game on https://127.0.0.1:{live.server.port}, statistics on "
              f"http://127.0.0.1:{stats.server.port}, CDN on http://127.0.0.1:{cdn.server.port}")
        if not DDRAGON:
            print(f"[fake-league] the CDN has no game data to serve: {GAME_DATA_MISSING}",
                  file=sys.stderr)
        print(f"[fake-league] scenario {args.scenario}: {scenario.get('description', '')}")
        run_scenario(scenario, client, live, speed=args.speed,
                     step_by=EnterSteps(args.speed) if args.step else None,
                     after_step=(lambda step: game_window.follow(live)) if game_window else None)
        print("[fake-league] scenario finished; the fakes keep running until Ctrl+C")
        threading.Event().wait()
    except PortTaken as error:
        print(f"[fake-league] {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("[fake-league] stopping")
        return 0
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_DFL)
        signal.signal(signal.SIGINT, signal.SIG_IGN)  # a second Ctrl+C must not cut the clean-up
        for fake in reversed(started):
            fake.stop()
        for fake in started:
            if getattr(fake, "folder", None):
                shutil.rmtree(fake.folder, ignore_errors=True)
        signal.signal(signal.SIGINT, signal.default_int_handler)
    return 0


if __name__ == "__main__":
    sys.exit(main())
