// League client requests on threads of their own, in two lanes: reads, and writes (every other
// method), so that a write such as the ready-check accept never waits behind reads that a hung
// client holds. Each lane has at most so many threads; what comes beyond them waits for one, up
// to a bound and for a while, and is otherwise answered at once, as is a request for which no
// thread can be started.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace bw::app {

class RequestLanes {
 public:
  enum class Lane { Read, Write };

  struct Limits {
    // Requests of the lane in flight at once, each on a thread.
    std::size_t threads = 16;
    // Requests of the lane that may wait for a thread; more are refused at once.
    std::size_t waiting = 128;
    // A request that waited this long for a thread is refused instead of sent.
    std::chrono::milliseconds max_wait{10000};
    // A thread idle this long ends.
    std::chrono::milliseconds keep_idle{30000};
  };

  // One request: `run` sends and answers it; `refuse` answers it with a text when it is not sent.
  struct Job {
    std::function<void()> run;
    std::function<void(const std::string&)> refuse;
  };

  // Starts a detached thread running the function; throws std::system_error when it cannot.
  using StartThread = std::function<void(std::function<void()>)>;
  static void start_detached(std::function<void()> body);

  RequestLanes(Limits reads, Limits writes, StartThread start = start_detached);
  RequestLanes(const RequestLanes&) = delete;
  RequestLanes& operator=(const RequestLanes&) = delete;
  // Only once every thread has ended (a lane's threads hold it).
  ~RequestLanes() = default;

  void run(Lane lane, Job job);

  // The threads of both lanes alive now, busy or idle.
  std::size_t threads() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Waiting {
    Job job;
    Clock::time_point since;
  };
  struct Queue {
    Limits limits;
    std::deque<Waiting> waiting;
    std::size_t threads = 0;
    std::size_t busy = 0;
    std::condition_variable cv;
  };

  Queue& queue(Lane lane) { return lane == Lane::Read ? reads_ : writes_; }
  void work(Queue& q);

  StartThread start_;
  mutable std::mutex mu_;
  Queue reads_;
  Queue writes_;
};

}  // namespace bw::app
