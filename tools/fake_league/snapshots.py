"""Whole-game snapshots of the Live Client Data API, built for a game timeline."""

import copy

CHAMPIONS = [
    # championName, position, team, summoner spells
    ("Ahri", "MIDDLE", "ORDER", ("Flash", "Ignite")),
    ("Garen", "TOP", "ORDER", ("Flash", "Teleport")),
    ("Lee Sin", "JUNGLE", "ORDER", ("Flash", "Smite")),
    ("Jinx", "BOTTOM", "ORDER", ("Flash", "Heal")),
    ("Thresh", "UTILITY", "ORDER", ("Flash", "Ignite")),
    ("Syndra", "MIDDLE", "CHAOS", ("Flash", "Teleport")),
    ("Darius", "TOP", "CHAOS", ("Flash", "Ghost")),
    ("Vi", "JUNGLE", "CHAOS", ("Flash", "Smite")),
    ("Caitlyn", "BOTTOM", "CHAOS", ("Flash", "Heal")),
    ("Leona", "UTILITY", "CHAOS", ("Flash", "Exhaust")),
]

# Item ids per position as the game goes on: (from game time in seconds, items).
BUILDS = {
    "MIDDLE": [(0, [1056, 2003]), (600, [1056, 3020, 1026]), (1200, [6655, 3020, 1058])],
    "TOP": [(0, [1054, 2003]), (600, [1054, 3047, 1037]), (1200, [3078, 3047, 1037])],
    "JUNGLE": [(0, [1102, 2003]), (600, [1102, 3047, 3071]), (1200, [1102, 3047, 3071, 3053])],
    "BOTTOM": [(0, [1055, 2003]), (600, [1055, 3006, 1038]), (1200, [3031, 3006, 6672])],
    "UTILITY": [(0, [3858, 2003]), (600, [3858, 3117, 1028]), (1200, [3858, 3117, 3190])],
}


def _items(position, game_time):
    chosen = BUILDS[position][0][1]
    for start, items in BUILDS[position]:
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


def _riot_id(index, name):
    return f"{name.replace(' ', '')}Player{index}#EUW"


def build_snapshot(game_time=600.0, game_mode="CLASSIC", active_index=0, extra_events=()):
    """A ten-player Summoner's Rift snapshot at `game_time` seconds."""
    minutes = game_time / 60.0
    players = []
    for i, (name, position, team, spells) in enumerate(CHAMPIONS):
        level = max(1, min(18, 1 + int(minutes * 0.8)))
        riot_id = _riot_id(i, name)
        players.append({
            "championName": name,
            "isBot": False,
            "isDead": False,
            "items": _items(position, game_time),
            "level": level,
            "position": position,
            "rawChampionName": f"game_character_displayname_{name.replace(' ', '')}",
            "respawnTimer": 0.0,
            "riotId": riot_id,
            "riotIdGameName": riot_id.split("#")[0],
            "riotIdTagLine": "EUW",
            "runes": {"keystone": {"id": 8112, "displayName": "Electrocute"},
                      "primaryRuneTree": {"id": 8100, "displayName": "Domination"},
                      "secondaryRuneTree": {"id": 8300, "displayName": "Inspiration"}},
            "scores": {"assists": int(minutes / 3), "creepScore": int(minutes * 7),
                       "deaths": int(minutes / 5), "kills": int(minutes / 4), "wardScore": minutes},
            "skinID": 0,
            "summonerName": riot_id,
            "summonerSpells": {
                "summonerSpellOne": {"displayName": spells[0]},
                "summonerSpellTwo": {"displayName": spells[1]},
            },
            "team": team,
        })
    me = players[active_index]
    events = [{"EventID": 0, "EventName": "GameStart", "EventTime": 0.0}]
    if game_time > 65:
        events.append({"EventID": 1, "EventName": "MinionsSpawning", "EventTime": 65.0})
    events.extend(copy.deepcopy(list(extra_events)))
    return {
        "activePlayer": {
            "abilities": {k: {"abilityLevel": 1, "displayName": k} for k in ("Q", "W", "E", "R")},
            "championStats": {"currentHealth": 1000.0, "maxHealth": 1200.0, "attackDamage": 80.0,
                              "abilityPower": 120.0, "armor": 60.0, "magicResist": 40.0},
            "currentGold": 350.0 + game_time,
            "fullRunes": {"keystone": {"id": 8112, "displayName": "Electrocute"}},
            "level": me["level"],
            "riotId": me["riotId"],
            "riotIdGameName": me["riotIdGameName"],
            "riotIdTagLine": me["riotIdTagLine"],
            "summonerName": me["summonerName"],
            "teamRelativeColors": True,
        },
        "allPlayers": players,
        "events": {"Events": events},
        "gameData": {"gameMode": game_mode, "gameTime": float(game_time), "mapName": "Map11",
                     "mapNumber": 11, "mapTerrain": "Default"},
    }
