#include "overlay/drag.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <sstream>

#include "overlay/test_support.h"

namespace bw::overlay {
namespace {

namespace fs = std::filesystem;
using shell::Json;
using shell::Key;
using shell::Point;
using testing::FakeClock;
using testing::op;
using testing::TestApp;

fs::path temp_folder() {
  auto folder =
      fs::temp_directory_path() / ("bw-drag-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(folder);
  return folder;
}

std::optional<std::string> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Plays a list of cursor positions, one per 8 ms pass; the button is released after the last.
class Drag : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove_all(folder_); }
  void TearDown() override { fs::remove_all(folder_); }

  void play(Point window, std::vector<std::optional<Point>> cursors) {
    ASSERT_TRUE(app.backend().set_position("overlay", window).ok());
    app.take();
    std::size_t next = 0;
    input.set_keys({Key::LeftButton});
    input.set_cursor(cursors.at(next));
    clock.on_sleep = [&] {
      if (++next < cursors.size()) {
        input.set_cursor(cursors[next]);
      } else {
        input.set_keys({});
      }
    };
    drag_overlay_thread(app.handle, input, clock);
  }
  std::optional<std::string> file() { return read_text(folder_ / "panel-position.json"); }

  fs::path folder_ = temp_folder();
  TestApp app{folder_};
  shell::headless::HeadlessInput input;
  FakeClock clock;
};

TEST_F(Drag, FollowsThePointerAndSavesWhereItEnded) {
  // The pointer grabs the panel 40 px right of and 10 px below its corner.
  play({1564, 216},
       {Point{1604, 226}, Point{1604, 226}, std::nullopt, Point{1560, 216}, Point{1540, 210}});
  EXPECT_EQ(app.take(), (std::vector<Json>{
                            op("overlay", "set_position", {{"x", 1520}, {"y", 206}}),
                            op("overlay", "set_position", {{"x", 1500}, {"y", 200}}),
                        }));
  EXPECT_EQ(file(), R"({"layout":3,"x":1500,"y":200,"screen_w":1920,"screen_h":1080})");
  EXPECT_EQ(app.panel->saved(), (panel_pos::SavedPos{3, 1500, 200, 1920, 1080}));
}

TEST_F(Drag, NoMoveSavesNothing) {
  // A press and release in place; a drag that comes back to where it began.
  play({100, 100}, {Point{110, 110}});
  play({100, 100}, {Point{110, 110}, Point{300, 300}, Point{110, 110}});
  EXPECT_FALSE(file().has_value());
  EXPECT_FALSE(app.panel->saved().has_value());
}

TEST_F(Drag, NothingWithoutButtonOrCursor) {
  input.set_cursor(Point{10, 10});
  drag_overlay_thread(app.handle, input, clock);  // the button is already up
  input.set_keys({Key::LeftButton});
  input.set_cursor(std::nullopt);
  drag_overlay_thread(app.handle, input, clock);  // no cursor at the start
  EXPECT_TRUE(app.take().empty());
  EXPECT_FALSE(app.panel->saved().has_value());
}

// A clock whose sleeps wait until the test opens it.
class GateClock : public shell::Clock {
 public:
  TimePoint now() const override { return TimePoint{}; }
  void sleep_for(std::chrono::milliseconds) override {
    std::unique_lock lock(mu_);
    sleeping_ = true;
    cv_.notify_all();
    cv_.wait(lock, [&] { return open_; });
  }
  void wait_sleeping() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return sleeping_; });
  }
  void open() {
    std::lock_guard lock(mu_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool sleeping_ = false;
  bool open_ = false;
};

// Counts cursor reads, to see whether a drag thread ran on it.
class WatchedInput : public shell::headless::HeadlessInput {
 public:
  std::optional<Point> cursor() const override {
    reads += 1;
    return HeadlessInput::cursor();
  }
  mutable std::atomic<int> reads{0};
};

void wait_idle() {
  while (drag_in_progress()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(DragStart, OneDragAtATime) {
  TestApp app;
  WatchedInput first, second, third;
  GateClock gate;
  FakeClock clock;
  for (auto* input : {&first, &second}) {
    input->set_keys({Key::LeftButton});
    input->set_cursor(Point{5, 5});
  }
  third.set_cursor(Point{5, 5});

  ASSERT_TRUE(start_drag(app.handle, first, gate).ok());
  gate.wait_sleeping();
  EXPECT_TRUE(start_drag(app.handle, second, clock).ok());  // answered, but no second thread
  first.set_keys({});
  gate.open();
  wait_idle();
  EXPECT_EQ(second.reads, 0);

  // Once the first drag has ended, the next press starts one again.
  ASSERT_TRUE(start_drag(app.handle, third, clock).ok());
  wait_idle();
  EXPECT_GT(third.reads, 0);
}

}  // namespace
}  // namespace bw::overlay
