"""Whole-game snapshots of the Live Client Data API, built for a game timeline.

One scripted Summoner's Rift game between the same ten players: their items as the game goes on,
their levels, and the game's events (kills, objectives). A snapshot at any game time shows what
the real game would show then: the events up to that time, the scores those events give, and the
items bought so far.
"""

import copy

CHAMPIONS = [
    # championName, position, team, summoner spells, numeric key, id name
    ("Ahri", "MIDDLE", "ORDER", ("Flash", "Ignite"), 103, "Ahri"),
    ("Garen", "TOP", "ORDER", ("Flash", "Teleport"), 86, "Garen"),
    ("Lee Sin", "JUNGLE", "ORDER", ("Flash", "Smite"), 64, "LeeSin"),
    ("Jinx", "BOTTOM", "ORDER", ("Flash", "Heal"), 222, "Jinx"),
    ("Thresh", "UTILITY", "ORDER", ("Flash", "Ignite"), 412, "Thresh"),
    ("Syndra", "MIDDLE", "CHAOS", ("Flash", "Teleport"), 134, "Syndra"),
    ("Darius", "TOP", "CHAOS", ("Flash", "Ghost"), 122, "Darius"),
    ("Vi", "JUNGLE", "CHAOS", ("Flash", "Smite"), 254, "Vi"),
    ("Caitlyn", "BOTTOM", "CHAOS", ("Flash", "Heal"), 51, "Caitlyn"),
    ("Leona", "UTILITY", "CHAOS", ("Flash", "Exhaust"), 89, "Leona"),
]

# Item ids per player as the game goes on: (from game time in seconds, items). Each change is a
# purchase; the enemy mid laner finishes Luden's Companion at 870 s, before the player does.
BUILDS = {
    "Ahri": [(0, [1056, 2003]), (330, [1056, 1052, 1001]), (600, [1056, 3020, 1026]),
             (1000, [1056, 3020, 6655]), (1200, [6655, 3020, 1058]),
             (1450, [6655, 3020, 3089])],
    "Garen": [(0, [1054, 2003]), (360, [1054, 1001, 1037]), (600, [1054, 3047, 1037]),
              (1200, [3078, 3047, 1037]), (1450, [3078, 3047, 3053])],
    "Lee Sin": [(0, [1102, 2003]), (420, [1102, 1036, 1001]), (600, [1102, 3047, 3071]),
                (1200, [1102, 3047, 3071, 3053])],
    "Jinx": [(0, [1055, 2003]), (380, [1055, 1038]), (600, [1055, 3006, 1038]),
             (1200, [3031, 3006, 6672]), (1450, [3031, 3006, 6672, 3046])],
    "Thresh": [(0, [3858, 2003]), (450, [3858, 1001, 1028]), (600, [3858, 3117, 1028]),
               (1200, [3858, 3117, 3190])],
    "Syndra": [(0, [1056, 2003]), (300, [1056, 1026]), (600, [1056, 3020, 1026]),
               (870, [1056, 3020, 6655]), (1300, [6655, 3020, 3157])],
    "Darius": [(0, [1054, 2003]), (400, [1054, 1036, 1001]), (600, [1054, 3047, 3133]),
               (1200, [3071, 3047, 3053])],
    "Vi": [(0, [1102, 2003]), (450, [1102, 1036]), (600, [1102, 3047, 3133]),
           (1200, [1102, 3047, 3071])],
    "Caitlyn": [(0, [1055, 2003]), (420, [1055, 1038]), (600, [1055, 3006, 1038]),
                (1200, [3031, 3006, 3094])],
    "Leona": [(0, [3858, 2003]), (480, [3858, 1001, 1028]), (600, [3858, 3117, 1028]),
              (1200, [3858, 3117, 3190])],
}

# How fast each player gains levels, in levels per minute (the jungler and supports lag).
LEVEL_RATE = {"MIDDLE": 0.62, "TOP": 0.6, "JUNGLE": 0.56, "BOTTOM": 0.58, "UTILITY": 0.5}

# The game's events after its start: (game time, name, fields). Names of players are their game
# names, as the real game writes them; `timeline_events` turns the champions into those names.
TIMELINE = [
    (65.0, "MinionsSpawning", {}),
    (190.0, "FirstBlood", {"Recipient": "Ahri"}),
    (190.0, "ChampionKill", {"KillerName": "Ahri", "VictimName": "Syndra", "Assisters": ["Lee Sin"]}),
    (300.0, "ChampionKill", {"KillerName": "Darius", "VictimName": "Garen", "Assisters": ["Vi"]}),
    (420.0, "DragonKill", {"DragonType": "Fire", "Stolen": "False", "KillerName": "Lee Sin",
                           "Assisters": ["Ahri"]}),
    (480.0, "ChampionKill", {"KillerName": "Jinx", "VictimName": "Caitlyn", "Assisters": ["Thresh"]}),
    (520.0, "ChampionKill", {"KillerName": "Leona", "VictimName": "Thresh", "Assisters": ["Caitlyn"]}),
    (610.0, "HordeKill", {"KillerName": "Vi", "Assisters": [], "Stolen": "False"}),
    (720.0, "FirstBrick", {"KillerName": "Jinx"}),
    (720.0, "TurretKilled", {"TurretKilled": "Turret_T2_R_03_A", "KillerName": "Jinx",
                             "Assisters": ["Thresh"]}),
    (760.0, "ChampionKill", {"KillerName": "Vi", "VictimName": "Ahri", "Assisters": ["Syndra"]}),
    (840.0, "DragonKill", {"DragonType": "Water", "Stolen": "False", "KillerName": "Vi",
                           "Assisters": ["Syndra", "Leona"]}),
    (905.0, "ChampionKill", {"KillerName": "Ahri", "VictimName": "Vi", "Assisters": ["Lee Sin", "Garen"]}),
    (910.0, "ChampionKill", {"KillerName": "Garen", "VictimName": "Darius", "Assisters": []}),
    (1080.0, "DragonKill", {"DragonType": "Earth", "Stolen": "False", "KillerName": "Lee Sin",
                            "Assisters": ["Jinx", "Thresh"]}),
    (1260.0, "BaronKill", {"KillerName": "Lee Sin", "Stolen": "False", "Assisters": ["Ahri", "Jinx"]}),
    (1320.0, "ChampionKill", {"KillerName": "Jinx", "VictimName": "Leona", "Assisters": ["Thresh"]}),
    (1335.0, "ChampionKill", {"KillerName": "Ahri", "VictimName": "Caitlyn", "Assisters": ["Jinx"]}),
    (1380.0, "InhibKilled", {"InhibKilled": "Barracks_T2_C1", "KillerName": "Garen", "Assisters": []}),
]


def _game_name(index, name):
    return f"{name.replace(' ', '')}Player{index}"


def _riot_id(index, name):
    return f"{_game_name(index, name)}#EUW"


GAME_NAMES = {name: _game_name(i, name) for i, (name, *_rest) in enumerate(CHAMPIONS)}


def _items(name, game_time):
    chosen = BUILDS[name][0][1]
    for start, items in BUILDS[name]:
        if game_time >= start:
            chosen = items
    out = []
    for slot, item in enumerate(chosen):
        out.append({"itemID": item, "count": 1, "slot": slot, "consumable": item in (2003, 2055),
                    "displayName": str(item), "canUse": False, "price": 0, "rawDescription": "",
                    "rawDisplayName": ""})
    out.append({"itemID": 3340, "count": 1, "slot": 6, "consumable": False,
                "displayName": "Stealth Ward", "canUse": True, "price": 0, "rawDescription": "",
                "rawDisplayName": ""})
    return out


def level_at(position, game_time):
    return max(1, min(18, 1 + int(game_time / 60.0 * LEVEL_RATE[position])))


def purchase_times(name):
    """The game times at which the player's items change."""
    return [start for start, _ in BUILDS[name][1:]]


def timeline_events(game_time):
    """The scripted events up to `game_time`, with the players' game names filled in."""
    events = []
    for at, event_name, fields in TIMELINE:
        if at > game_time:
            break
        event = {"EventName": event_name, "EventTime": at}
        for key, value in fields.items():
            if key in ("KillerName", "VictimName", "Recipient"):
                value = GAME_NAMES[value]
            elif key == "Assisters":
                value = [GAME_NAMES[n] for n in value]
            event[key] = value
        events.append(event)
    return events


def _scores(events, game_name, position, minutes):
    kills = sum(1 for e in events if e["EventName"] == "ChampionKill" and e["KillerName"] == game_name)
    deaths = sum(1 for e in events if e["EventName"] == "ChampionKill" and e["VictimName"] == game_name)
    assists = sum(1 for e in events if e["EventName"] == "ChampionKill"
                  and game_name in e.get("Assisters", []))
    per_minute = {"JUNGLE": 5.4, "UTILITY": 1.1}.get(position, 7.2)
    creep = int(max(0.0, minutes - 1.5) * per_minute)
    return {"assists": assists, "creepScore": creep, "deaths": deaths, "kills": kills,
            "wardScore": round(minutes * (1.6 if position == "UTILITY" else 0.6), 1)}


def _abilities(level):
    """Skill points spent as a mid laner maxes them: R at 6, 11 and 16, then Q, E, W."""
    order = ["Q", "W", "E", "Q", "Q", "R", "Q", "E", "Q", "E", "R", "E", "E", "W", "W", "R", "W", "W"]
    levels = {k: 0 for k in ("Q", "W", "E", "R")}
    for key in order[:level]:
        levels[key] += 1
    return {k: {"abilityLevel": v, "displayName": k} for k, v in levels.items()}


def build_snapshot(game_time=600.0, game_mode="CLASSIC", active_index=0, extra_events=(),
                   timeline=False, riot_ids=True):
    """A ten-player Summoner's Rift snapshot at `game_time` seconds. With `timeline` the game's
    scripted kills and objectives up to that time are in the events and the scores follow them;
    without it only the game start and the minions' spawn are, and the scores grow evenly.

    Names are as the game gives them: every player's `summonerName` is the game name alone,
    except the active player's, which carries its "#tag". Without `riot_ids` the `riotId`
    fields are missing, as the game has been seen to send them."""
    minutes = game_time / 60.0
    scripted = timeline_events(game_time) if timeline else []
    players = []
    for i, (name, position, team, spells, _key, id_name) in enumerate(CHAMPIONS):
        riot_id = _riot_id(i, name)
        game_name = riot_id.split("#")[0]
        if timeline:
            level = level_at(position, game_time)
            scores = _scores(scripted, game_name, position, minutes)
        else:
            level = max(1, min(18, 1 + int(minutes * 0.8)))
            scores = {"assists": int(minutes / 3), "creepScore": int(minutes * 7),
                      "deaths": int(minutes / 5), "kills": int(minutes / 4), "wardScore": minutes}
        players.append({
            "championName": name,
            "isBot": False,
            "isDead": False,
            "items": _items(name, game_time),
            "level": level,
            "position": position,
            "rawChampionName": f"game_character_displayname_{id_name}",
            "respawnTimer": 0.0,
            "riotId": riot_id,
            "riotIdGameName": game_name,
            "riotIdTagLine": "EUW",
            "runes": {"keystone": {"id": 8112, "displayName": "Electrocute"},
                      "primaryRuneTree": {"id": 8100, "displayName": "Domination"},
                      "secondaryRuneTree": {"id": 8300, "displayName": "Inspiration"}},
            "scores": scores,
            "skinID": 0,
            "summonerName": game_name,
            "summonerSpells": {
                "summonerSpellOne": {"displayName": spells[0]},
                "summonerSpellTwo": {"displayName": spells[1]},
            },
            "team": team,
        })
    me = players[active_index]
    events = [{"EventName": "GameStart", "EventTime": 0.0}]
    if timeline:
        events.extend(scripted)
    elif game_time > 65:
        events.append({"EventName": "MinionsSpawning", "EventTime": 65.0})
    events.extend(copy.deepcopy(list(extra_events)))
    for number, event in enumerate(events):
        event.setdefault("EventID", number)
    snapshot = {
        "activePlayer": {
            "abilities": _abilities(me["level"]),
            "championStats": {"currentHealth": 1000.0, "maxHealth": 1200.0, "attackDamage": 80.0,
                              "abilityPower": 120.0, "armor": 60.0, "magicResist": 40.0},
            "currentGold": float(int(500 + game_time * 2.2) % 1800),
            "fullRunes": {"keystone": {"id": 8112, "displayName": "Electrocute"}},
            "level": me["level"],
            "riotId": me["riotId"],
            "riotIdGameName": me["riotIdGameName"],
            "riotIdTagLine": me["riotIdTagLine"],
            "summonerName": me["riotId"],
            "teamRelativeColors": True,
        },
        "allPlayers": players,
        "events": {"Events": events},
        "gameData": {"gameMode": game_mode, "gameTime": float(game_time), "mapName": "Map11",
                     "mapNumber": 11, "mapTerrain": "Default"},
    }
    if not riot_ids:
        for player in [snapshot["activePlayer"], *players]:
            del player["riotId"]
    return snapshot
