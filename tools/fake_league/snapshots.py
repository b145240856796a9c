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
    (1080.0, "DragonKill", {"DragonType": "Earth", "Stolen": "True", "KillerName": "Lee Sin",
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

# A turret's name before 2025 and after: the scripted game's turret under its new name.
TURRET_NAMES_2025 = {"Turret_T2_R_03_A": "Turret_T200_L0_P2_528623213"}


def _seat(index, champion, position, team, spells, key, id_name, **more):
    """One player of a roster. `script` is the scripted game's champion whose part the seat plays
    (the timeline's kills, the builds) and `role` that champion's position, which sets the pace
    of the seat's levels and creep score; `raw` the game's own character name, which can differ
    from the static data's id; a bot has no tag (no Riot ID) and `name` is its summoner name."""
    script, role = CHAMPIONS[index][0], CHAMPIONS[index][1]
    seat = {"champion": champion, "position": position, "team": team, "spells": spells,
            "key": key, "id": id_name, "raw": id_name, "name": _game_name(index, champion),
            "tag": "EUW", "bot": False, "build": BUILDS[script], "trinket": 3340,
            "script": script, "role": role, "creeps": True}
    seat.update(more)
    return seat


def _ranked_seats():
    return [_seat(i, *entry) for i, entry in enumerate(CHAMPIONS)]


def _fiddlesticks_seats():
    """The scripted game with Fiddlesticks in the blue side's jungle: the game names him
    `FiddleSticks` and he holds Scarecrow Effigy (3330) where others hold a ward."""
    seats = _ranked_seats()
    seats[2] = _seat(2, "Fiddlesticks", "JUNGLE", "ORDER", ("Flash", "Smite"), 9, "Fiddlesticks",
                     raw="FiddleSticks", trinket=3330,
                     build=[(0, [1102, 2031]), (420, [1102, 1026, 1001]),
                            (600, [1102, 3020, 1026]), (1000, [1102, 3020, 6653]),
                            (1200, [1102, 3020, 6653, 1058]), (1450, [1102, 3020, 6653, 3089])])
    return seats


def _new_champion_seats():
    """The scripted game with a champion newer than the static data as the red side's support:
    the game knows Zaahen (key 904), the 15.22.1 data does not yet."""
    seats = _ranked_seats()
    seats[9] = _seat(9, "Zaahen", "UTILITY", "CHAOS", ("Flash", "Ignite"), 904, "Zaahen")
    return seats


# What Arena players hold: the Arena copies of the items (ids above 220000), no ward.
ARENA_BUILDS = {
    "mage": [(0, [223020]), (240, [223020, 226655]), (600, [223020, 226655, 223089])],
    "fighter": [(0, [223047]), (240, [223047, 223078]), (600, [223047, 223078, 223053])],
    "marksman": [(0, [223006]), (240, [223006, 223031]), (600, [223006, 223031, 223046])],
    "tank": [(0, [223047]), (240, [223047, 223068]), (600, [223047, 223068, 223065])],
}

ARENA_CHAMPIONS = [
    # championName, numeric key, build; two players a team, in team order
    ("Syndra", 134, "mage"), ("Garen", 86, "fighter"),
    ("Ezreal", 81, "marksman"), ("Leona", 89, "tank"),
    ("Jinx", 222, "marksman"), ("Darius", 122, "fighter"),
    ("Ahri", 103, "mage"), ("Braum", 201, "tank"),
    ("Yasuo", 157, "fighter"), ("Riven", 92, "fighter"),
    ("Lux", 99, "mage"), ("Sett", 875, "tank"),
    ("Zed", 238, "fighter"), ("Jhin", 202, "marksman"),
    ("Kayn", 141, "fighter"), ("Vi", 254, "fighter"),
]


def _arena_seats():
    """Arena: sixteen players in eight teams of two, the game's two sides holding four teams
    each; no positions, no minions (no creep score), Flash and Flee, Arena items and no ward."""
    seats = []
    for index, (champion, key, kind) in enumerate(ARENA_CHAMPIONS):
        seats.append(_seat(index % 10, champion, "", "ORDER" if index < 8 else "CHAOS",
                           ("Flash", "Flee"), key, champion, name=_game_name(index, champion),
                           build=ARENA_BUILDS[kind], trinket=None, creeps=False))
    return seats


SWARM_CHAMPIONS = [("Jinx", 222), ("Seraphine", 147), ("Leona", 89), ("Xayah", 498)]


def _swarm_seats():
    """Swarm: four players against the computer's enemies, who are not players; no shop (no
    items), no summoner spells, no positions."""
    return [_seat(index, champion, "", "ORDER", ("", ""), key, champion, build=[(0, [])],
                  trinket=None)
            for index, (champion, key) in enumerate(SWARM_CHAMPIONS)]


def _bot(index, champion, team, key, id_name, name):
    return _seat(index, champion, "", team, ("Flash", "Heal"), key, id_name, name=name, tag=None,
                 bot=True)


def _custom_bot_seats():
    """A custom game against bots on a Chinese client: champion names in Chinese, the player's
    name in Chinese with a tag of digits, bots named in the two forms the game uses ("Tristana
    Bot", "麦林炮手（电脑）"), no Riot ID for them. A custom blind pick lets both sides take the
    same champion."""
    me = _seat(0, "九尾妖狐", "", "ORDER", ("Flash", "Ignite"), 103, "Ahri", name="风行者",
               tag="56399")
    return [me,
            _bot(1, "德玛西亚之力", "ORDER", 86, "Garen", "Garen Bot"),
            _bot(2, "无极剑圣", "ORDER", 11, "MasterYi", "Master Yi Bot"),
            _bot(3, "麦林炮手", "ORDER", 18, "Tristana", "Tristana Bot"),
            _bot(4, "琴瑟仙女", "ORDER", 37, "Sona", "Sona Bot"),
            _bot(5, "黑暗之女", "CHAOS", 1, "Annie", "黑暗之女（电脑）"),
            _bot(6, "熔岩巨兽", "CHAOS", 54, "Malphite", "熔岩巨兽（电脑）"),
            _bot(7, "殇之木乃伊", "CHAOS", 32, "Amumu", "殇之木乃伊（电脑）"),
            _bot(8, "麦林炮手", "CHAOS", 18, "Tristana", "麦林炮手（电脑）"),
            _bot(9, "光辉女郎", "CHAOS", 99, "Lux", "光辉女郎（电脑）")]


# The longest Riot IDs there are (a game name of 16 characters, a tag of 5, in any script), by
# seat: the enemy mid laner, the enemy jungler and the ally top laner.
LONG_NAMES = {5: ("WWWWWWWWWWWWWWWW", "EUW"), 7: ("超级无敌长名字的玩家测试一二三四", "EUW"),
              1: ("MMMMMMMMMMMMMMMM", "MMMMM")}


def _long_name_seats():
    """The scripted game with the longest Riot IDs in three seats."""
    seats = _ranked_seats()
    for index, (name, tag) in LONG_NAMES.items():
        seats[index].update(name=name, tag=tag)
    return seats


# The players of a snapshot, by the name a scenario gives (its live "roster").
ROSTERS = {
    "long-names": _long_name_seats,
    "ranked": _ranked_seats,
    "fiddlesticks-jungle": _fiddlesticks_seats,
    "custom-bots": _custom_bot_seats,
    "practice-tool": lambda: _ranked_seats()[:1],  # the player alone
    "new-champion": _new_champion_seats,
    "arena": _arena_seats,
    "swarm": _swarm_seats,
    "tft": lambda: [],  # answered by tft_snapshot
}

# The map each mode is played on, as the live data's mapNumber gives it; a mode of its own
# map that is not here gives its `mapNumber` in the scenario.
MAP_OF_MODE = {"CLASSIC": 11, "PRACTICETOOL": 11, "TUTORIAL": 11, "URF": 11, "ARURF": 11,
               "ONEFORALL": 11, "ULTBOOK": 11, "ARAM": 12, "NEXUSBLITZ": 21, "TFT": 22,
               "CHERRY": 30, "STRAWBERRY": 33}


def _event_name(seat):
    """How the game's events name a player: the game name, or a bot's summoner name."""
    return seat["name"]


def _items(build, game_time, trinket=3340):
    """The items held at that time, and the trinket in slot 6 (none without `trinket`)."""
    chosen = build[0][1]
    for start, items in build:
        if game_time >= start:
            chosen = items
    out = []
    for slot, item in enumerate(chosen):
        out.append({"itemID": item, "count": 1, "slot": slot,
                    "consumable": item in (2003, 2031, 2055),
                    "displayName": str(item), "canUse": False, "price": 0, "rawDescription": "",
                    "rawDisplayName": ""})
    if trinket is None:
        return out
    out.append({"itemID": trinket, "count": 1, "slot": 6, "consumable": False,
                "displayName": "Scarecrow Effigy" if trinket == 3330 else "Stealth Ward",
                "canUse": True, "price": 0, "rawDescription": "", "rawDisplayName": ""})
    return out


def level_at(position, game_time):
    """The level of a player of that position (the scripted game's) at that time."""
    return max(1, min(18, 1 + int(game_time / 60.0 * LEVEL_RATE[position])))


def purchase_times(name):
    """The game times at which the player's items change."""
    return [start for start, _ in BUILDS[name][1:]]


def timeline_events(game_time, seats=None, structures="classic"):
    """The scripted events up to `game_time`, with the players' names filled in (`seats`: the
    roster, the ranked one by default). An event whose killer, victim or recipient has no seat
    in the roster is left out, and so is an assister without one. With `structures` "2025" the
    turrets carry their 2025 names."""
    names = {seat["script"]: _event_name(seat) for seat in (seats or _ranked_seats())}
    events = []
    for at, event_name, fields in TIMELINE:
        if at > game_time:
            break
        event = {"EventName": event_name, "EventTime": at}
        for key, value in fields.items():
            if key in ("KillerName", "VictimName", "Recipient"):
                value = names.get(value)
                if value is None:
                    break
            elif key == "Assisters":
                value = [names[n] for n in value if n in names]
            elif key == "TurretKilled" and structures == "2025":
                value = TURRET_NAMES_2025.get(value, value)
            event[key] = value
        else:
            events.append(event)
    return events


def _respawn_timer(events, game_name, level, game_time):
    """Seconds until a player killed lately comes back (a float, as the game sends it); 0.0 for
    the living."""
    deaths = [e["EventTime"] for e in events
              if e["EventName"] == "ChampionKill" and e.get("VictimName") == game_name]
    if not deaths:
        return 0.0
    left = 6.0 + 2.375 * level - (game_time - deaths[-1])
    return round(left, 3) if left > 0 else 0.0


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


SPECTATOR_ERROR = {"error": "Spectator mode doesn't currently support this feature"}


def build_snapshot(game_time=600.0, game_mode="CLASSIC", active_index=0, extra_events=(),
                   timeline=False, riot_ids=True, roster="ranked", positions=None,
                   spectating=False, joined_at=None, active_names="riotId", creep_step=1,
                   structures="classic", map_number=None):
    """A Summoner's Rift snapshot at `game_time` seconds. With `timeline` the game's scripted
    kills and objectives up to that time are in the events and the scores follow them; without
    it only the game start and the minions' spawn are, and the scores grow evenly.

    Names are as the game gives them: every player's `summonerName` is the game name alone,
    except the active player's, which carries its "#tag". Without `riot_ids` the `riotId`
    fields are missing, as the game has been seen to send them.

    The real game's other shapes: `roster` names the players (ROSTERS); `positions` puts that
    text in every player's position ("" in customs and bot games, "NONE" in the Practice Tool
    and spectated games); `spectating` makes activePlayer the game's error for a spectator, whose
    GameStart event comes at `joined_at`; `active_names` "summonerName" leaves activePlayer
    only its summoner name, without the tag; `creep_step` 10 gives the creep scores as the game
    refreshes them, every ten minions; `structures` "2025" names the turrets the 2025 way.
    `game_mode` sets the map (MAP_OF_MODE) unless `map_number` gives it; the roster "tft" is
    a Teamfight Tactics game (tft_snapshot)."""
    if map_number is None:
        map_number = MAP_OF_MODE.get(game_mode, 11)
    if roster == "tft":
        return tft_snapshot(game_time, map_number)
    minutes = game_time / 60.0
    seats = ROSTERS[roster]()
    scripted = timeline_events(game_time, seats, structures) if timeline else []
    players = []
    for seat in seats:
        game_name, role = seat["name"], seat["role"]
        if timeline:
            level = level_at(role, game_time)
            scores = _scores(scripted, game_name, role, minutes)
        else:
            level = max(1, min(18, 1 + int(minutes * 0.8)))
            scores = {"assists": int(minutes / 3), "creepScore": int(minutes * 7),
                      "deaths": int(minutes / 5), "kills": int(minutes / 4), "wardScore": minutes}
        if not seat["creeps"]:
            scores["creepScore"] = 0
        scores["creepScore"] -= scores["creepScore"] % creep_step
        respawn = _respawn_timer(scripted, game_name, level, game_time)
        spells = seat["spells"]
        player = {
            "championName": seat["champion"],
            "isBot": seat["bot"],
            "isDead": respawn > 0,
            "items": _items(seat["build"], game_time, seat["trinket"]),
            "level": level,
            "position": seat["position"] if positions is None else positions,
            "rawChampionName": f"game_character_displayname_{seat['raw']}",
            "respawnTimer": respawn,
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
            "team": seat["team"],
        }
        if seat["tag"] is not None:
            player.update(riotId=f"{game_name}#{seat['tag']}", riotIdGameName=game_name,
                          riotIdTagLine=seat["tag"])
        players.append(player)
    me = players[active_index]
    events = [{"EventName": "GameStart",
               "EventTime": float(joined_at) if spectating and joined_at is not None else 0.0}]
    if timeline:
        events.extend(scripted)
    elif game_time > 65:
        events.append({"EventName": "MinionsSpawning", "EventTime": 65.0})
    events.extend(copy.deepcopy(list(extra_events)))
    for number, event in enumerate(events):
        event.setdefault("EventID", number)
    active = {
        "abilities": _abilities(me["level"]),
        "championStats": {"currentHealth": 1000.0, "maxHealth": 1200.0, "attackDamage": 80.0,
                          "abilityPower": 120.0, "armor": 60.0, "magicResist": 40.0},
        "currentGold": float(int(500 + game_time * 2.2) % 1800),
        "fullRunes": {"keystone": {"id": 8112, "displayName": "Electrocute"}},
        "level": me["level"],
        "teamRelativeColors": True,
    }
    if active_names == "summonerName":
        active["summonerName"] = me["summonerName"]
    else:
        for key in ("riotId", "riotIdGameName", "riotIdTagLine"):
            if key in me:
                active[key] = me[key]
        active["summonerName"] = me.get("riotId", me["summonerName"])
    snapshot = {
        "activePlayer": copy.deepcopy(SPECTATOR_ERROR) if spectating else active,
        "allPlayers": players,
        "events": {"Events": events},
        "gameData": {"gameMode": game_mode, "gameTime": float(game_time),
                     "mapName": f"Map{map_number}", "mapNumber": map_number,
                     "mapTerrain": "Default"},
    }
    if not riot_ids:
        for player in [snapshot["activePlayer"], *players]:
            player.pop("riotId", None)
    return snapshot


TFT_PLAYERS = ["Fake Player", "TacticianOne", "TacticianTwo", "TacticianThree", "TacticianFour",
               "TacticianFive", "TacticianSix", "TacticianSeven"]


def tft_snapshot(game_time, map_number=22):
    """A Teamfight Tactics game as the live data port answers it: little beyond the game's mode,
    map and clock. The eight players carry their names and levels but no champion, items, runes,
    spells or scores of League's game, and no events come."""
    players = []
    for index, name in enumerate(TFT_PLAYERS):
        tag = "EUW"
        players.append({"championName": "", "isBot": False, "isDead": False, "items": [],
                        "level": 1 + index % 3, "position": "", "rawChampionName": "",
                        "riotId": f"{name}#{tag}", "riotIdGameName": name, "riotIdTagLine": tag,
                        "summonerName": name, "team": "ORDER"})
    me = players[0]
    return {
        "activePlayer": {"riotId": me["riotId"], "riotIdGameName": me["riotIdGameName"],
                         "riotIdTagLine": me["riotIdTagLine"], "summonerName": me["riotId"],
                         "level": me["level"]},
        "allPlayers": players,
        "events": {"Events": []},
        "gameData": {"gameMode": "TFT", "gameTime": float(game_time),
                     "mapName": f"Map{map_number}", "mapNumber": map_number,
                     "mapTerrain": "Default"},
    }
