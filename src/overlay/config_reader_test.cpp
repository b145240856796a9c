/*
 * Checks that a config is read from its object and array forms, that rejected values give exact
 * error texts, and that storing a config treats the hide switch correctly. One complete JSON text
 * and the struct it must equal are the base of the object cases, and the error table derives most
 * of its inputs by removing or replacing fields of that text. The last test works on a real
 * Overlays and reads the result back through snapshot().
 */
#include <gtest/gtest.h>

#include "overlay/overlay.h"

namespace bw::overlay {
namespace {

using shell::Json;

// Holds all ten fields, with true and false alternating around itemsMode, so a reader that swaps
// two neighbouring flags fails the comparison.
const char* kFull =
    R"({"inGame":true,"itemsMode":"always","lanes":false,"scout":true,"early":false,)"
    R"("lanesPreview":true,"minimap":false,"minimapLeft":true,"hud":false,"overlayPreview":true})";

// Sets only what differs from the defaults; lanes, early, minimap and hud stay false, as in kFull.
// A change to one of the two must be made in the other.
OverlayConfig full_config() {
  OverlayConfig c;
  c.in_game = true;
  c.items_mode = ItemsMode::Always;
  c.scout = true;
  c.lanes_preview = true;
  c.minimap_left = true;
  c.overlay_preview = true;
  return c;
}

TEST(ReadOverlayConfig, ObjectAndArrayForms) {
  EXPECT_EQ(*read_overlay_config(Json::parse(kFull)), full_config());
  // An unknown key is ignored, whatever its value; here it is an array.
  Json with_extra = Json::parse(kFull);
  with_extra["somethingElse"] = {1, 2};
  EXPECT_EQ(*read_overlay_config(with_extra), full_config());
  // A repeated key counts with its last value.
  Json repeated = Json::parse(R"({"inGame":false,)" + std::string(kFull + 1));
  // Skipping the first character of kFull drops its opening brace, so the joined text holds inGame
  // twice, first false and then true.
  EXPECT_TRUE(read_overlay_config(repeated)->in_game);
  // The array gives the values in declared order without names, and its second element uses the
  // map form of the items mode.
  EXPECT_EQ(*read_overlay_config(Json::parse(
                R"([true,{"always":null},false,true,false,true,false,true,false,true])")),
            full_config());
}

TEST(ReadItemsMode, Forms) {
  EXPECT_EQ(*read_items_mode("tab"), ItemsMode::Tab);
  EXPECT_EQ(*read_items_mode("always"), ItemsMode::Always);
  EXPECT_EQ(*read_items_mode("off"), ItemsMode::Off);
  EXPECT_EQ(*read_items_mode(Json::parse(R"({"off":null})")), ItemsMode::Off);
}

TEST(ReadOverlayConfig, ErrorTexts) {
  // Removes keys from a fresh copy of the full config. With both `hud` and `lanes` gone, the error
  // names `lanes`, the earlier one in declared order, although it is listed second here.
  auto without = [](std::initializer_list<const char*> keys) {
    Json config = Json::parse(kFull);
    for (const char* key : keys) config.erase(key);
    return config;
  };
  // The default argument is parsed anew on each call, so cases share nothing. Passing the result
  // of another with() or without() puts two faults into one value, which shows the error that
  // wins.
  auto with = [](const char* key, Json value, Json config = Json::parse(kFull)) {
    config[key] = std::move(value);
    return config;
  };
  struct Case {
    Json value;
    std::string error;
  } cases[] = {
      {without({"hud", "lanes"}), "missing field `lanes`"},
      {without({"overlayPreview"}), "missing field `overlayPreview`"},
      {Json::object(), "missing field `inGame`"},
      {with("lanes", 1), "invalid type: integer `1`, expected a boolean"},
      {with("hud", nullptr), "invalid type: null, expected a boolean"},
      {with("scout", "true"), R"(invalid type: string "true", expected a boolean)"},
      // Keys are read in ascending byte order: `early` before `hud`.
      {with("hud", 0, with("early", "x")), R"(invalid type: string "x", expected a boolean)"},
      // A bad present key is reported before a missing one.
      {with("scout", 2.5, without({"inGame"})),
       "invalid type: floating point `2.5`, expected a boolean"},
      {with("itemsMode", "Tab"), "unknown variant `Tab`, expected one of `tab`, `always`, `off`"},
      {with("itemsMode", 1), "invalid type: integer `1`, expected string or map"},
      {with("itemsMode", Json::array({"tab"})), "invalid type: sequence, expected string or map"},
      {with("itemsMode", Json::object()), "invalid value: map, expected map with a single key"},
      {with("itemsMode", Json::parse(R"({"tab":null,"off":null})")),
       "invalid value: map, expected map with a single key"},
      {with("itemsMode", Json::parse(R"({"tab":1})")), "invalid type: integer `1`, expected unit"},
      {with("itemsMode", Json::parse(R"({"never":1})")),
       "unknown variant `never`, expected one of `tab`, `always`, `off`"},
      {Json::parse("[true,\"tab\",false,false,false,false,false,false,false]"),
       "invalid length 9, expected struct OverlayConfig with 10 elements"},
      {Json::array(), "invalid length 0, expected struct OverlayConfig with 10 elements"},
      {Json::parse("[true,\"tab\",false,false,false,false,false,false,false,false,false]"),
       "invalid length 11, expected fewer elements in array"},
      // Elements are read in order before the length is judged.
      {Json::parse("[true,\"tab\",3]"), "invalid type: integer `3`, expected a boolean"},
      {Json::parse("[true,\"tab\",false,false,false,false,false,false,false,false,7]"),
       "invalid length 11, expected fewer elements in array"},
      {Json("config"), R"(invalid type: string "config", expected struct OverlayConfig)"},
      {Json(nullptr), "invalid type: null, expected struct OverlayConfig"},
      {Json(true), "invalid type: boolean `true`, expected struct OverlayConfig"},
  };
  for (const auto& c : cases) {
    auto result = read_overlay_config(c.value);
    // A value that is wrongly accepted ends the test here, so error() is read only from a failed
    // result. The dumped JSON tells which case failed.
    ASSERT_FALSE(result.ok()) << c.value.dump();
    EXPECT_EQ(result.error(), c.error) << c.value.dump();
  }
}

// Starts with the switch on, then stores one config with in_game on and one with it off; only the
// second may clear it.
TEST(SetOverlayState, InGameOffClearsTheHideSwitch) {
  Overlays overlays;
  overlays.update([](OverlayState& s) { s.hidden = true; });
  OverlayConfig in_game = full_config();
  set_overlay_state(overlays, in_game);
  EXPECT_TRUE(overlays.snapshot().hidden);
  EXPECT_EQ(overlays.snapshot().config, in_game);

  // in_game keeps its default of false. Setting lanes makes this config differ from a default one,
  // so the last check fails if the state was merely reset.
  OverlayConfig out_of_game;
  out_of_game.lanes = true;
  set_overlay_state(overlays, out_of_game);
  EXPECT_FALSE(overlays.snapshot().hidden);
  EXPECT_EQ(overlays.snapshot().config, out_of_game);
}

}  // namespace
}  // namespace bw::overlay
