/*
 * Pins the compiled-in context to expected values written out here, so a changed window, version
 * or policy has to be changed in both places. The tests call the config functions directly, except
 * one that goes through build_app_context with the embedded pages and looks at the assembled
 * result. A window count or an icon size that later lines index by is asserted and stops the test;
 * plain comparisons are expectations, so one run can report several mismatches.
 */
#include "config/config.h"

#include <gtest/gtest.h>

namespace bw::config {
namespace {

TEST(Windows, SixInOrderWithTheirOptions) {
  struct Row {
    const char* label;
    const char* page;
    const char* title;
    double w, h;
  } rows[] = {
      {"main", "index.html", "Brindleway", 1080, 760},
      {"overlay", "overlay.html", "Brindleway Overlay", 340, 560},
      {"lanes", "lanes.html", "Brindleway Lanes", 220, 600},
      {"minimap", "minimap.html", "Brindleway Minimap", 640, 640},
      {"hud", "hud.html", "Brindleway HUD", 720, 540},
      {"scout", "scout.html", "Brindleway Scouting", 300, 420},
  };
  auto list = windows();
  ASSERT_EQ(list.size(), std::size(rows));
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& w = list[i];
    // The first window is the ordinary one: resizable, focused, shadowed and with a minimum size.
    // The other five stay on top and off the taskbar, so these flags are compared with is_main or
    // its opposite.
    bool is_main = i == 0;
    EXPECT_EQ(w.label, rows[i].label);
    EXPECT_EQ(w.page, rows[i].page);
    EXPECT_EQ(w.title, rows[i].title);
    EXPECT_EQ(w.width, rows[i].w);
    EXPECT_EQ(w.height, rows[i].h);
    EXPECT_EQ(w.resizable, is_main) << w.label;
    EXPECT_EQ(w.focus, is_main) << w.label;
    EXPECT_EQ(w.always_on_top, !is_main) << w.label;
    EXPECT_EQ(w.skip_taskbar, !is_main) << w.label;
    EXPECT_EQ(w.shadow, is_main) << w.label;
    EXPECT_EQ(w.backdrop, is_main ? "micaDark" : "") << w.label;
    EXPECT_EQ(w.min_width.has_value(), is_main) << w.label;
    EXPECT_FALSE(w.visible);
    EXPECT_FALSE(w.decorations);
    EXPECT_TRUE(w.transparent);
  }
  EXPECT_EQ(*list[0].min_width, 760);
  EXPECT_EQ(*list[0].min_height, 560);
}

TEST(Identity, VersionComesFromOneSource) {
  EXPECT_STREQ(kVersion, "1.6.0");
  auto info = package_info();
  EXPECT_EQ(info.version.to_string(), "1.6.0");
  EXPECT_EQ(info.name, "Brindleway");
  EXPECT_EQ(info.description, "Brindleway - League of Legends companion");
  EXPECT_EQ(info.package_name, "brindleway");
  EXPECT_EQ(info.authors, "");
}

TEST(Context, AssemblesEveryPiece) {
  auto ctx = build_app_context(embedded_pages());
  ASSERT_TRUE(ctx.ok()) << ctx.error();
  EXPECT_EQ(ctx->config.product_name, "Brindleway");
  EXPECT_EQ(ctx->config.version, "1.6.0");
  EXPECT_FALSE(ctx->config.identifier.empty());
  EXPECT_EQ(ctx->config.windows.size(), 6u);
  EXPECT_EQ(ctx->config.dev_url, "http://localhost:1420/");
  EXPECT_TRUE(ctx->config.plugins.contains("updater"));
  EXPECT_EQ(ctx->config.plugins.size(), 1u);
  EXPECT_NE(ctx->assets, nullptr);
  EXPECT_NE(ctx->permissions, nullptr);
  EXPECT_TRUE(ctx->default_icon.has_value());
}

TEST(Icon, DefaultIconIs32By32Rgba) {
  auto icon = default_icon();
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 32u);
  EXPECT_EQ(icon->height, 32u);
  ASSERT_EQ(icon->rgba.size(), 32u * 32u * 4u);
  // Rows of 32 pixels, four bytes each with alpha last: pixel (16, 16) is number 528, so its alpha
  // is byte 2115.
  auto alpha = [&](int x, int y) { return icon->rgba[(y * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0) << "the rounded corner is transparent";
  EXPECT_EQ(alpha(16, 16), 255) << "the square is opaque";
}

TEST(Policy, FourDirectivesInOrder) {
  auto csp = content_security_policy();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check.
  EXPECT_EQ(csp.rfind("default-src 'self'; img-src 'self' data: ", 0), 0u) << csp;
  EXPECT_NE(csp.find("; connect-src 'self' ipc: "), std::string::npos);
  EXPECT_NE(csp.find(" http://127.0.0.1:8787; style-src 'self' 'unsafe-inline'"),
            std::string::npos);
  // Script hashes join the policy when pages are served, so the configured text must not name
  // scripts yet.
  EXPECT_EQ(csp.find("script-src"), std::string::npos);
}

}  // namespace
}  // namespace bw::config
