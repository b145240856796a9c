#include "overlay/purchase.h"

#include <gtest/gtest.h>

#include "overlay/live_identities.h"

namespace bw::overlay {
namespace {

using shell::Json;

// A whole-game snapshot in the Live Client Data shape, trimmed to what the watcher reads.
Json snapshot(const Json& my_items, const char* me = "Ahri Main#EUW") {
  return {
      {"activePlayer", {{"riotId", me}, {"level", 6}}},
      {"allPlayers",
       {
           {{"riotId", "Someone Else#EUW"}, {"items", {{{"itemID", 3031}, {"slot", 0}}}}},
           {{"riotId", "Ahri Main#EUW"}, {"championName", "Ahri"}, {"items", my_items}},
       }},
      {"gameData", {{"gameTime", 600.5}}},
  };
}

// The counts of a snapshot, having checked that the watcher's own read of its text (only the
// members it names) counts the same as the whole snapshot does.
std::optional<ItemCounts> counted(const Json& s) {
  auto whole = count_active_player_items(s);
  auto kept = json::parse_text_kept(s.dump(), purchase_fields());
  EXPECT_TRUE(kept.ok()) << s.dump();
  if (kept) {
    EXPECT_EQ(count_active_player_items(*kept), whole) << s.dump();
  }
  return whole;
}

Json item(Json id, Json slot, Json count = 1, Json consumable = false) {
  return {{"itemID", std::move(id)},
          {"slot", std::move(slot)},
          {"count", std::move(count)},
          {"consumable", std::move(consumable)}};
}

TEST(CountItems, WhatCounts) {
  struct Case {
    const char* name;
    Json items;
    ItemCounts counts;
  } cases[] = {
      {"plain items", {item(1055, 0), item(3006, 1)}, {{1055, 1}, {3006, 1}}},
      {"same id added", {item(1055, 0), item(1055, 1, 2)}, {{1055, 3}}},
      {"consumable left out", {item(2003, 0, 3, true), item(1055, 1)}, {{1055, 1}}},
      {"consumable only when true",
       {item(2003, 0, 1, "yes"), item(2004, 1, 1, nullptr)},
       {{2003, 1}, {2004, 1}}},
      {"trinket slot left out", {item(3340, 6), item(1055, 0)}, {{1055, 1}}},
      {"slot 6 must be an integer", {item(3340, 6.0), item(3341, "6")}, {{3340, 1}, {3341, 1}}},
      {"counts below 1 count 1",
       {item(1, 0, 0), item(2, 1, -4), item(3, 2, nullptr)},
       {{1, 1}, {2, 1}, {3, 1}}},
      {"missing count counts 1", {{{"itemID", 7}, {"slot", 0}}}, {{7, 1}}},
      {"count must be an integer", {item(8, 0, 2.0)}, {{8, 1}}},
      {"id must be an integer",
       {item("1055", 0), item(1055.5, 1), item(Json(), 2), item(-5, 3)},
       {{-5, 1}}},
      {"id beyond 64 bits", {item(Json::parse("9223372036854775808"), 0)}, {}},
      {"empty", Json::array(), {}},
  };
  for (const auto& c : cases) {
    auto counts = counted(snapshot(c.items));
    ASSERT_TRUE(counts.has_value()) << c.name;
    EXPECT_EQ(*counts, c.counts) << c.name;
  }
}

TEST(CountItems, PlayerNotFound) {
  Json mine = {item(1055, 0)};
  auto edited = [&](auto edit) {
    Json s = snapshot(mine);
    edit(s);
    return s;
  };
  Json cases[] = {
      snapshot(mine, "ahri main#euw"),  // riotId compares case-sensitively
      edited([](Json& s) { s.erase("activePlayer"); }),
      edited([](Json& s) { s["activePlayer"] = "Ahri Main#EUW"; }),
      edited([](Json& s) { s["activePlayer"]["riotId"] = 5; }),
      edited([](Json& s) { s["allPlayers"] = Json::object(); }),
      edited([](Json& s) { s["allPlayers"][1]["items"] = Json::object(); }),
      Json::array(),
  };
  for (const auto& s : cases) EXPECT_FALSE(counted(s).has_value()) << s.dump();

  // The first entry with the player's Riot ID is the player; entries without names are passed.
  Json s = snapshot(mine);
  s["allPlayers"].insert(s["allPlayers"].begin(), Json{{"riotId", nullptr}, {"items", 1}});
  s["allPlayers"].push_back({{"riotId", "Ahri Main#EUW"}, {"items", {item(9, 0)}}});
  EXPECT_EQ(*counted(s), (ItemCounts{{1055, 1}}));
}

// The game's naming combinations, the same table as the pages' test of `findActivePlayer`: the
// watcher must take the entry the pages take. Each entry holds one item of id 2000 + its index.
TEST(CountItems, FindsThePlayerAsThePagesDo) {
  const Json table = Json::parse(kLiveIdentityCases);
  ASSERT_FALSE(table.at("cases").empty());
  for (const auto& c : table.at("cases")) {
    Json players = c.at("allPlayers");
    for (std::size_t i = 0; i < players.size(); ++i)
      players[i]["items"] = {item(2000 + static_cast<int>(i), 0)};
    Json s = {{"activePlayer", c.at("activePlayer")}, {"allPlayers", players}};
    auto counts = counted(s);
    const std::string name = c.at("name");
    if (c.at("found").is_null()) {
      EXPECT_FALSE(counts.has_value()) << name;
    } else {
      ASSERT_TRUE(counts.has_value()) << name;
      EXPECT_EQ(*counts, (ItemCounts{{2000 + c.at("found").get<int>(), 1}})) << name;
    }
  }
}

TEST(ItemsIncreased, OnlyARiseCounts) {
  struct Case {
    ItemCounts before, now;
    bool increased;
  } cases[] = {
      {{}, {}, false},
      {{{1, 1}}, {{1, 1}}, false},
      {{{1, 1}}, {{1, 2}}, true},
      {{{1, 1}}, {{1, 1}, {2, 1}}, true},
      {{{1, 2}}, {{1, 1}}, false},
      {{{1, 1}, {2, 1}}, {{3, 1}}, true},  // components combined into a new item
      {{{1, 1}, {2, 1}}, {{2, 1}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(items_increased(c.before, c.now), c.increased)
        << Json(c.before).dump() << " -> " << Json(c.now).dump();
  }
}

TEST(PurchaseWatcher, BaselineAndPauses) {
  OverlayConfig game;
  game.in_game = true;
  OverlayConfig no_game;
  OverlayConfig panel_off = game;
  panel_off.items_mode = ItemsMode::Off;

  Result<Json> next = Err{"No game running"};
  bool read = false;
  SnapshotSource source = [&] {
    read = true;
    return next;
  };
  PurchaseWatcher watcher;
  auto check = [&](const OverlayConfig& config, Result<Json> data) {
    next = std::move(data);
    read = false;
    return watcher.check(config, source);
  };
  Json boots = {item(1001, 0)};
  Json boots_sword = {item(1001, 0), item(1036, 1)};

  EXPECT_FALSE(check(game, snapshot(boots)));         // the first reading only sets the baseline
  EXPECT_TRUE(check(game, snapshot(boots_sword)));    // bought a sword
  EXPECT_FALSE(check(game, snapshot(boots)));         // sold it
  EXPECT_TRUE(check(game, snapshot(boots_sword)));    // bought again
  EXPECT_FALSE(check(game, Err{"No game running"}));  // a failed read keeps the baseline
  EXPECT_FALSE(check(game, snapshot(boots_sword, "Not Me#1")));  // so does a missing player
  Json three = {item(1001, 0), item(1036, 1), item(1037, 2)};
  EXPECT_TRUE(check(game, snapshot(three)));  // compared with the older baseline

  for (const auto& pause : {no_game, panel_off}) {
    EXPECT_FALSE(check(pause, snapshot(boots)));
    EXPECT_FALSE(read);  // nothing is read outside a game or with the panel off
    Json more = {item(1001, 0), item(1036, 1), item(1037, 2), item(1038, 3)};
    EXPECT_FALSE(check(game, snapshot(more)));  // the baseline was forgotten
  }
}

}  // namespace
}  // namespace bw::overlay
