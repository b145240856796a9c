"""The simulated statistics service's answers: every endpoint the pages call, in the shapes they
read, with plausible figures.

Figures are made from the champions of the game data (their numeric keys and class tags) and a
seed per champion, so every run answers the same; the ten champions of the scripted game and the
texts (patch notes, combos, the match of the ranked scenario) come from fixtures/stats.json.
Matches are "pending" (404) for their first answers, as a match the service has not read yet.
"""

import copy
import hashlib
import json
import os
import urllib.parse

import snapshots

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")

POSITIONS = ("TOP", "JUNGLE", "MIDDLE", "BOTTOM", "UTILITY")
QUEUE_GAMES = {420: 1.0, 480: 0.35, 450: 0.5}  # how many games each queue has, against ranked


def load_fixture(name):
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as f:
        return json.load(f)


def _unit(*parts):
    """A number in [0, 1) that depends only on its parts."""
    digest = hashlib.sha256("|".join(str(p) for p in parts).encode()).digest()
    return int.from_bytes(digest[:8], "big") / 2**64


def _between(low, high, *parts):
    return low + (high - low) * _unit(*parts)


def _rate(wins, games):
    return round(wins / games, 4) if games else 0.0


class Champion:
    def __init__(self, key, id_name, name, tags, positions):
        self.key, self.id_name, self.name, self.tags = key, id_name, name, tags
        self.positions = positions

    @property
    def kind(self):
        """The build and rune family: mage, fighter, jungle, marksman or support."""
        if self.positions[0] == "JUNGLE":
            return "jungle"
        return {"MIDDLE": "mage", "TOP": "fighter", "BOTTOM": "marksman",
                "UTILITY": "support"}[self.positions[0]]


def _positions_by_tags(tags):
    first = tags[0] if tags else "Fighter"
    return {"Mage": ["MIDDLE"], "Assassin": ["MIDDLE"], "Marksman": ["BOTTOM"],
            "Support": ["UTILITY"], "Tank": ["TOP", "UTILITY"], "Fighter": ["TOP"]}.get(first, ["TOP"])


def load_champions(champion_json, fixture):
    """The champions by numeric key: every champion of the game data, else the game's ten."""
    overrides = fixture["positions"]
    champions = {}
    if champion_json and os.path.isfile(champion_json):
        with open(champion_json, encoding="utf-8") as f:
            data = json.load(f)["data"]
        for id_name, record in data.items():
            positions = overrides.get(id_name) or _positions_by_tags(record.get("tags", []))
            champions[int(record["key"])] = Champion(int(record["key"]), id_name, record["name"],
                                                     record.get("tags", []), positions)
    for name, position, _team, _spells, key, id_name in snapshots.CHAMPIONS:
        if key not in champions:
            champions[key] = Champion(key, id_name, name, [], overrides.get(id_name) or [position])
    return champions


def _query(raw_path):
    parts = urllib.parse.urlsplit(raw_path)
    return parts.path, {k: v[0] for k, v in urllib.parse.parse_qs(parts.query).items()}


def _int(text, default=0):
    try:
        return int(text)
    except (TypeError, ValueError):
        return default


class StatsAnswers:
    """Answers a GET by path and query: (status, value), or None for a path it does not know."""

    def __init__(self, champion_json=None, fixture=None, pending_answers=2):
        self.fixture = copy.deepcopy(fixture or load_fixture("stats.json"))
        self.champions = load_champions(champion_json, self.fixture)
        self.pending_answers = pending_answers
        self.match_asks = {}  # (endpoint, match id) -> answers given so far
        self.matches = {m["matchId"]: m for m in self.fixture["matches"]}
        for game in load_fixture("match-history.json")["games"]["games"]:
            match_id = f"{game['platformId']}_{game['gameId']}"
            if match_id not in self.matches:
                self.matches[match_id] = self._history_match(match_id, game)

    # -- figures ---------------------------------------------------------------------------------
    def _games(self, champion, position, queue):
        """Games of a champion in a position: its main position has most of them."""
        share = 1.0 if position == champion.positions[0] else 0.3
        base = _between(900, 26000, champion.key, "games") * share
        return int(base * QUEUE_GAMES.get(queue, 1.0))

    def _win_rate(self, champion, position, queue):
        tuned = self.fixture["figures"].get(champion.id_name, {}).get(position)
        if tuned:
            return tuned["winRate"]
        return round(_between(0.465, 0.535, champion.key, position, queue), 4)

    def _row(self, champion, position, queue):
        games = self._games(champion, position, queue)
        wins = round(games * self._win_rate(champion, position, queue))
        total = 240000 * QUEUE_GAMES.get(queue, 1.0)  # games of the queue: ten picks each
        return {"championId": champion.key, "position": position, "games": games, "wins": wins,
                "winRate": _rate(wins, games), "pickRate": round(min(0.3, games / total), 4),
                "banRate": round(_between(0.0, 0.18, champion.key, "ban") ** 1.5, 4)}

    def rows(self, position, queue):
        out = []
        for champion in sorted(self.champions.values(), key=lambda c: c.key):
            if queue == 450:
                out.append(dict(self._row(champion, champion.positions[0], queue), position=""))
                continue
            for p in champion.positions:
                if not position or p == position:
                    out.append(self._row(champion, p, queue))
        return out

    def _position_of(self, champion, position):
        return position if position in POSITIONS else champion.positions[0]

    def _runes(self, champion, games, seed):
        pages = self.fixture["runes"][champion.kind]
        out, left = [], games
        for number, page in enumerate(pages):
            part = int(left * (0.62 if number < len(pages) - 1 else 1.0))
            left -= part
            win_rate = round(_between(0.47, 0.54, champion.key, seed, number), 4)
            out.append(dict(page, games=part, winRate=win_rate))
        return out

    def _spells(self, champion, games):
        pairs = self.fixture["spells"][champion.kind]
        return [{"spellIds": pair, "games": int(games * share), "winRate":
                 round(_between(0.47, 0.54, champion.key, "spells", n), 4)}
                for n, (pair, share) in enumerate(zip(pairs, (0.86, 0.14)))]

    def _items(self, champion, games):
        out = []
        for n, item in enumerate(self.fixture["items"][champion.kind]):
            item_games = int(games * (0.8 - 0.09 * n))
            wins = round(item_games * _between(0.48, 0.56, champion.key, item))
            out.append({"itemId": item, "games": item_games, "wins": wins,
                        "winRate": _rate(wins, item_games)})
        return out

    def _section(self, champion, games, seed):
        wins = round(games * _between(0.45, 0.56, champion.key, seed))
        return {"games": games, "wins": wins, "winRate": _rate(wins, games),
                "items": self._items(champion, games), "runes": self._runes(champion, games, seed),
                "spells": self._spells(champion, games)}

    def _matchups(self, champion, position, queue):
        out = []
        rivals = [c for c in self.champions.values() if c.key != champion.key and position in c.positions]
        rivals.sort(key=lambda c: _unit(champion.key, c.key, "rival"))
        for rival in rivals[:12]:
            games = int(_between(40, 900, champion.key, rival.key) * QUEUE_GAMES.get(queue, 1.0))
            wins = round(games * _between(0.42, 0.58, champion.key, rival.key, "wins"))
            out.append({"opponentId": rival.key, "games": games, "wins": wins,
                        "winRate": _rate(wins, games)})
        return out

    def detail(self, champion, position, queue, vs):
        position = self._position_of(champion, position)
        row = self._row(champion, position, queue)
        games = row["games"]
        kind = champion.kind
        detail = dict(row, patches=list(self.fixture["patches"]))
        detail.update({
            "matchups": self._matchups(champion, position, queue),
            "otp": dict(self._section(champion, max(30, games // 9), "otp"),
                        players=int(_between(12, 140, champion.key, "otp"))),
            "runes": self._runes(champion, games, "all"),
            "spells": self._spells(champion, games),
            "items": self._items(champion, games),
            "skills": dict(self.fixture["skills"][kind], games=int(games * 0.7),
                           winRate=row["winRate"]),
            "starters": [{"items": items, "games": int(games * share), "winRate":
                          round(_between(0.47, 0.54, champion.key, "start", n), 4)}
                         for n, (items, share) in enumerate(zip(self.fixture["starters"][kind],
                                                                (0.78, 0.2)))],
            "setups": [{"keystone": page["perkIds"][0], "subStyleId": page["subStyleId"],
                        "items": self.fixture["items"][kind][:3], "games": page["games"],
                        "winRate": page["winRate"]}
                       for page in self._runes(champion, games, "setup")],
        })
        detail["matchup"] = None
        if vs in self.champions:
            detail["matchup"] = self._section(champion, int(_between(60, 700, champion.key, vs)), vs)
        return detail

    def slot_options(self, champion, slot, mode, position, queue, vs):
        kind = champion.kind
        pool = self.fixture["slotItems"][kind]
        games = max(40, self._games(champion, self._position_of(champion, position), queue)
                    // (2 + slot)) // (4 if mode != "general" else 1)
        start = (slot - 1) % len(pool)
        items = (pool[start:] + pool[:start])[:5]
        options = []
        for n, item in enumerate(items):
            item_games = int(games * (0.42 - 0.07 * n))
            options.append({"itemId": item, "games": item_games,
                            "wins": round(item_games * _between(0.46, 0.58, champion.key, slot, item, mode)),
                            "pickRate": round(item_games / games, 4)})
        answer = {"games": games, "winRate": round(_between(0.47, 0.54, champion.key, slot), 4),
                  "options": options}
        if mode == "otp":
            answer["mains"] = int(_between(12, 140, champion.key, "otp"))
        return answer

    def benchmarks(self, champion, queue):
        base = self.fixture["benchmarks"][champion.kind]
        scale = 1.25 if queue == 450 else 1.0  # ARAM: more fights, fewer minions
        return {"cs": round(base["cs"] * (0.9 if queue == 450 else 1.0), 2),
                "vision": base["vision"], "takedowns": round(base["takedowns"] * scale, 2),
                "deaths": round(base["deaths"] * scale, 2), "damage": round(base["damage"] * scale),
                "scope": "champion"}

    def pool(self, champion, position):
        rivals = self._matchups(champion, position, 420)
        weak = sorted(rivals, key=lambda r: r["winRate"])[:3]
        mates = [c for c in self.champions.values()
                 if position in c.positions and c.key != champion.key]
        mates.sort(key=lambda c: -_unit(champion.key, c.key, "pool"))
        return {"weakTo": [{"opponentId": r["opponentId"], "winRate": r["winRate"]} for r in weak],
                "picks": [{"championId": c.key,
                           "score": round(_between(0.52, 0.64, champion.key, c.key), 3)}
                          for c in mates[:3]]}

    def scout(self, riot_id, position, queue):
        games = int(_between(8, 20, riot_id, "games"))
        return {
            "games": games, "wins": round(games * _between(0.35, 0.65, riot_id, "wins")),
            "position": position or "MIDDLE",
            "avgCs10": round(_between(52, 84, riot_id, "cs"), 1),
            "earlyDeathGames": int(games * _between(0.1, 0.5, riot_id, "deaths")),
            "firstBloodGames": int(games * _between(0.0, 0.3, riot_id, "fb")),
            "startSide": {"top": int(games * 0.55), "bot": games - int(games * 0.55)},
            "gankShare": {"top": 0.22, "mid": 0.46, "bot": 0.32} if position == "JUNGLE"
            else {"top": None, "mid": None, "bot": None},
            "roamsPerGame": round(_between(0.4, 2.6, riot_id, "roams"), 1),
            "roamTargets": {"top": 0.25, "mid": None, "bot": 0.75} if position == "MIDDLE"
            else {"top": None, "mid": None, "bot": None},
        }

    def premades(self, riot_ids):
        """Players who share many recent games: here the bot lane of each team."""
        ids = [r for r in riot_ids if r]
        groups = []
        for pair in self.fixture["premades"]:
            if all(any(r.startswith(p) for r in ids) for p in pair):
                members = [next(r for r in ids if r.startswith(p)) for p in pair]
                groups.append({"riotIds": members, "sharedGames": 14})
        return {"groups": groups}

    def insights(self, riot_id):
        return copy.deepcopy(self.fixture["insights"])

    def mastery(self, riot_id):
        entries = []
        for n, key in enumerate(self.fixture["mastery"]):
            points = int(_between(20000, 90000, riot_id, key)) * (6 - min(n, 5))
            entries.append({"championId": key, "level": max(4, 10 - n), "points": points})
        return entries

    def jungle_path(self, champion):
        steps = self.fixture["junglePaths"][int(_unit(champion.key, "path") * len(self.fixture["junglePaths"]))]
        return {"steps": steps, "games": int(_between(200, 4000, champion.key, "path")),
                "share": round(_between(0.2, 0.5, champion.key, "share"), 3),
                "scope": "champion" if champion.kind == "jungle" else "role"}

    def _history_match(self, match_id, game):
        """A match of the simulated history, made from the scripted match with the history's
        champion, result, queue and length; long published, so it answers at once."""
        match = copy.deepcopy(self.fixture["matches"][0])
        me = game["participants"][0]
        win, blue = me["stats"]["win"], me.get("teamId", 100) == 100
        duration = round(game.get("gameDuration", 0) / 60, 1)
        champion = self.champions.get(me["championId"])
        match.update(matchId=match_id, pendingAnswers=0)
        board = match["board"]
        board["durationMin"] = duration
        for team in board["teams"]:
            team["win"] = win == (team["teamId"] == (100 if blue else 200))
        mine = next(t for t in board["teams"] if t["teamId"] == (100 if blue else 200))
        mine["players"][0]["championId"] = me["championId"]
        facts = match["breakdown"]["facts"]
        facts.update(win=win, queueId=game.get("queueId", 420), durationMin=duration,
                     position=(me.get("timeline") or {}).get("lane", facts["position"]))
        facts["champion"] = {"id": me["championId"], "name": champion.name if champion else ""}
        return match

    def _match(self, endpoint, match_id):
        """The match's record once it is published: 404 for its first answers."""
        match = self.matches.get(match_id)
        if match is None:
            return 404, {"error": "match not found"}
        asked = self.match_asks.get((endpoint, match_id), 0)
        self.match_asks[(endpoint, match_id)] = asked + 1
        if asked < match.get("pendingAnswers", self.pending_answers):
            return 404, {"error": "match not processed yet"}
        return 200, copy.deepcopy(match[endpoint])

    # -- routing ---------------------------------------------------------------------------------
    def answer(self, raw_path):
        path, query = _query(raw_path)
        parts = path.strip("/").split("/")
        if parts[:1] != ["api"]:
            return None
        name, rest = (parts[1] if len(parts) > 1 else ""), parts[2:]
        queue = _int(query.get("queue"), 420) or 420
        position = query.get("position", "").upper()
        if name == "health" and not rest:
            return 200, dict(self.fixture["health"], ok=True)
        if name == "patch" and not rest:
            return 200, copy.deepcopy(self.fixture["patchNotes"])
        if name == "champions" and not rest:
            return 200, {"champions": self.rows(position, queue), "patches": self.fixture["patches"]}
        if name == "premades" and not rest:
            return 200, self.premades(query.get("riotIds", "").split(","))
        if name == "scout" and not rest:
            riot_id = query.get("riotId", "")
            return (200, self.scout(riot_id, query.get("position", ""), queue)) if "#" in riot_id \
                else (400, {"error": "riotId is required"})
        if name in ("insights", "mastery") and not rest:
            riot_id = query.get("riotId", "")
            if "#" not in riot_id:
                return 400, {"error": "riotId is required"}
            return 200, (self.insights(riot_id) if name == "insights" else self.mastery(riot_id))
        if name == "match" and len(rest) == 1:
            return self._match("board", rest[0])
        if name == "breakdown" and not rest:
            status, value = self._match("breakdown", query.get("matchId", ""))
            if status == 200 and query.get("review") != "1":
                value["review"] = None
            return status, value
        # The rest are about one champion, by its numeric key.
        champion = self.champions.get(_int(rest[0], -1)) if rest else None
        if champion is None:
            return (404, {"error": "unknown champion"}) if name in (
                "champions", "pool", "jungle-path", "combos", "benchmarks") else None
        if name == "champions" and len(rest) == 1:
            return 200, self.detail(champion, position, queue, _int(query.get("vs")))
        if name == "champions" and rest[1:] == ["slot"]:
            slot = _int(query.get("slot"))
            if not 1 <= slot <= 6:
                return 400, {"error": "slot must be 1 to 6"}
            return 200, self.slot_options(champion, slot, query.get("mode", "general"), position,
                                          queue, _int(query.get("vs")))
        if len(rest) != 1:
            return None
        if name == "pool":
            return 200, self.pool(champion, self._position_of(champion, position))
        if name == "jungle-path":
            return 200, self.jungle_path(champion)
        if name == "combos":
            combos = self.fixture["combos"]
            return 200, copy.deepcopy(combos.get(champion.id_name, combos["default"]))
        if name == "benchmarks":
            return 200, self.benchmarks(champion, queue)
        return None
