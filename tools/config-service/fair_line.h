// One at a time, in the order of arrival. A plain mutex lets the thread that just released it
// take it again at once, so a client sending guesses back to back could keep another's check
// waiting for ever; here each waits only for those that came before it.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kiosk::config_service {

class FairLine {
 public:
  // Held from construction to destruction: this caller's turn.
  class Turn {
   public:
    explicit Turn(FairLine& line) : line_(line) { line_.enter(); }
    ~Turn() { line_.leave(); }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

   private:
    FairLine& line_;
  };

 private:
  void enter() {
    std::unique_lock lock(mutex_);
    const std::uint64_t mine = next_++;
    turn_.wait(lock, [&] { return serving_ == mine; });
  }
  void leave() {
    {
      std::lock_guard lock(mutex_);
      ++serving_;
    }
    turn_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ = 0;
  std::uint64_t serving_ = 0;
};

}  // namespace kiosk::config_service
