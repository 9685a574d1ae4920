/*
 * Drives a CommandQueue with fake commands and checks which thread each one ran on and in what
 * order the replies came back. The test's own thread acts as the UI thread: submit runs there, and
 * what the worker posts waits in UiLoop until run_until takes it. The "slow" command holds the
 * worker until the test opens its gate, which makes the moments in between observable. A test must
 * open that gate and collect the outstanding replies before its Fixture goes, because the commands
 * write into it.
 */
#include "host/command_queue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "platform/error_log.h"

namespace kiosk::host {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// The test's thread plays the UI thread: tasks the worker posts wait here until it runs them.
class UiLoop {
 public:
  // Called from the worker thread, hence the lock.
  void post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    changed_.notify_all();
  }
  // Runs posted tasks until `done` holds (or a few seconds pass: the test then fails on its checks).
  void run_until(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + 10s;
    // The condition is tested before each task, so one that already holds returns without running
    // anything.
    while (!done() && std::chrono::steady_clock::now() < end) {
      std::unique_lock lock(mutex_);
      // The short wait lets the condition be tested again even when nothing is posted: some tests
      // wait for a command to start, which posts no task.
      if (!changed_.wait_for(lock, 10ms, [&] { return !tasks_.empty(); })) continue;
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      // Released before the task runs, because the task can start the next worker command, and
      // that one posts here when it ends.
      lock.unlock();
      task();
      // Counts a task even if it delivers nothing. Only the test's thread touches the counter, so
      // it needs no lock.
      ++tasks_run_;
    }
  }
  int tasks_run() const { return tasks_run_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  int tasks_run_ = 0;
};

// The two function ids differ by 1000, so a delivered entry shows which one was answered: for id
// 3, "3" is success and "1003" is failure.
std::string message(const std::string& cmd, int id, nlohmann::json args = nlohmann::json::object()) {
  args["cmd"] = cmd;
  args["callback"] = id;
  args["error"] = id + 1000;
  return args.dump();
}

// Fake commands of each kind, recording where they ran.
struct Fixture {
  // The test opens it to let "slow" end (a promise: mingw's std::latch can miss its wake-up).
  std::promise<void> slow_gate;
  // Shared so that it can be waited on more than once; after the gate opens, a wait returns at
  // once.
  std::shared_future<void> slow_opened = slow_gate.get_future().share();
  // Taken at construction, so the fixture must be built on the thread that will submit and run the
  // loop.
  std::thread::id ui = std::this_thread::get_id();
  // Guards the list of commands run, which both threads use. The deliveries and the quit count
  // stay on the UI thread.
  std::mutex mutex;
  std::vector<std::string> ran;  // "name@ui" or "name@worker"
  int quits = 0;
  UiLoop loop;
  std::vector<std::string> delivered;  // function id and JSON, in delivery order
  std::unique_ptr<CommandQueue> queue;

  void record(const std::string& name) {
    std::lock_guard lock(mutex);
    ran.push_back(name + (std::this_thread::get_id() == ui ? "@ui" : "@worker"));
  }
  // Returns a copy made under the lock, so a check can read it while the worker adds to the
  // original.
  std::vector<std::string> ran_so_far() {
    std::lock_guard lock(mutex);
    return ran;
  }

  Dispatcher dispatcher{CommandTable{
      {"slow",
       {},
       [this](const Args&) {
         record("slow");
         slow_opened.wait();
         return Outcome::text("slow done");
       },
       true,
       Runs::Worker},
      {"read",
       {{"name", ArgType::Text}},
       [this](const Args& a) {
         record("read " + a.text("name"));
         return Outcome::text(a.text("name"));
       },
       true,
       Runs::Worker,
       [](const Args& a) { return a.text("name").empty(); }},
      {"dialog",
       {},
       [this](const Args&) {
         record("dialog");
         // As the file dialog's nested loop would: a call arriving now waits its turn.
         queue->submit(message("read", 9, {{"name", "during dialog"}}), deliver_to_list());
         return Outcome::text("chosen.png");
       },
       true,
       Runs::UiThread},
      {"throw",
       {{"what", ArgType::Text}},
       [this](const Args& a) -> Outcome {
         record("throw " + a.text("what"));
         // Three kinds of throw: memory exhaustion, an ordinary exception with a text, and an int
         // that no handler for std::exception would catch. Only "error" is marked as unable to
         // block, so it throws on the UI thread and the others on the worker.
         if (a.text("what") == "memory") throw std::bad_alloc();
         if (a.text("what") == "error") throw std::runtime_error("no such thing");
         throw 42;
       },
       true,
       Runs::Worker,
       [](const Args& a) { return a.text("what") == "error"; }},
      {"quit",
       {},
       [this](const Args&) {
         record("quit");
         ++quits;
         return Outcome::null();
       },
       false,
       Runs::AtOnce},
  }};

  // The queue is made here because it keeps a reference to the dispatcher, which is declared after
  // it.
  Fixture() {
    queue = std::make_unique<CommandQueue>(dispatcher, [this](auto task) { loop.post(std::move(task)); });
  }

  CommandQueue::Deliver deliver_to_list() {
    return [this](Reply reply) {
      EXPECT_EQ(std::this_thread::get_id(), ui);
      if (auto* answer = std::get_if<Answer>(&reply))
        delivered.push_back(std::to_string(answer->function_id) + " " + answer->json);
      else if (std::holds_alternative<Unreadable>(reply))
        delivered.push_back("unreadable");
      else
        delivered.push_back("silence");
    };
  }
};

// Calls that fail before running, such as bad JSON or an unknown command, still wait their turn
// behind "slow". The read submitted by the dialog comes last, since call 5 was already waiting.
TEST(CommandQueueTest, RunsOneAtATimeInArrivalOrderAndDeliversOnTheUiThreadInThatOrder) {
  Fixture f;
  f.queue->submit(message("slow", 1), f.deliver_to_list());
  f.queue->submit(message("read", 2, {{"name", "a.png"}}), f.deliver_to_list());
  f.queue->submit("not json", f.deliver_to_list());
  f.queue->submit(message("missing", 3), f.deliver_to_list());
  f.queue->submit(message("dialog", 4), f.deliver_to_list());
  f.queue->submit(message("read", 5), f.deliver_to_list());  // missing its argument

  // The UI thread is free while the slow command holds the worker, and nothing overtakes it.
  f.loop.run_until([&] { return !f.ran_so_far().empty(); });
  // Leaves time for a command that wrongly overtakes "slow" to show up in the list.
  std::this_thread::sleep_for(50ms);
  f.loop.run_until([] { return true; });
  EXPECT_THAT(f.ran_so_far(), ElementsAre("slow@worker"));
  EXPECT_THAT(f.delivered, IsEmpty());

  f.slow_gate.set_value();
  // Six calls are submitted here and one more by the dialog, so seven replies are due.
  f.loop.run_until([&] { return f.delivered.size() == 7; });
  EXPECT_THAT(f.ran_so_far(),
              ElementsAre("slow@worker", "read a.png@worker", "dialog@ui", "read during dialog@worker"));
  EXPECT_THAT(f.delivered,
              ElementsAre("1 \"slow done\"", "2 \"a.png\"", "unreadable", "1003 \"command missing not found\"",
                          "4 \"chosen.png\"",
                          "1005 \"invalid args `name` for command `read`: command read missing required key name\"",
                          "9 \"during dialog\""));
}

TEST(CommandQueueTest, AWorkerCommandWithNothingToWaitForRunsOnTheUiThreadInItsTurn) {
  Fixture f;
  // An empty name makes the command unable to block, so it runs and delivers inside submit, and
  // the checks need no loop.
  f.queue->submit(message("read", 1, {{"name", ""}}), f.deliver_to_list());
  EXPECT_THAT(f.ran_so_far(), ElementsAre("read @ui"));
  EXPECT_THAT(f.delivered, ElementsAre("1 \"\""));

  // Behind a command still running, it waits as any other call.
  f.queue->submit(message("slow", 2), f.deliver_to_list());
  f.queue->submit(message("read", 3, {{"name", ""}}), f.deliver_to_list());
  f.queue->submit(message("read", 4, {{"name", "b.png"}}), f.deliver_to_list());
  f.loop.run_until([&] { return f.ran_so_far().size() == 2; });
  std::this_thread::sleep_for(50ms);
  f.loop.run_until([] { return true; });
  EXPECT_THAT(f.ran_so_far(), ElementsAre("read @ui", "slow@worker"));
  f.slow_gate.set_value();
  f.loop.run_until([&] { return f.delivered.size() == 4; });
  EXPECT_THAT(f.ran_so_far(), ElementsAre("read @ui", "slow@worker", "read @ui", "read b.png@worker"));
  EXPECT_THAT(f.delivered, ElementsAre("1 \"\"", "2 \"slow done\"", "3 \"\"", "4 \"b.png\""));
}

// Whatever a command throws, on either thread, is that call's failure; the next calls are served.
TEST(CommandQueueTest, ACommandThatThrowsFailsThatCallOnly) {
  std::vector<std::string> log;
  // The sink writes into a local list, so the previous one is put back before that list goes, and
  // only after the fourth reply, when no command is left to log.
  platform::LogSink previous = platform::set_log_sink([&](std::string_view line) { log.emplace_back(line); });
  Fixture f;
  f.queue->submit(message("throw", 1, {{"what", "memory"}}), f.deliver_to_list());
  f.queue->submit(message("throw", 2, {{"what", "error"}}), f.deliver_to_list());
  f.queue->submit(message("throw", 3, {{"what", "other"}}), f.deliver_to_list());
  f.queue->submit(message("read", 4, {{"name", "a.png"}}), f.deliver_to_list());
  f.loop.run_until([&] { return f.delivered.size() == 4; });
  platform::set_log_sink(std::move(previous));
  EXPECT_THAT(f.ran_so_far(),
              ElementsAre("throw memory@worker", "throw error@ui", "throw other@worker", "read a.png@worker"));
  EXPECT_THAT(f.delivered, ElementsAre("1001 \"command throw failed: not enough memory\"",
                                       "1002 \"command throw failed: no such thing\"",
                                       "1003 \"command throw failed: unknown exception\"", "4 \"a.png\""));
  EXPECT_THAT(
      log, ElementsAre("[ERROR] command throw failed: not enough memory", "[ERROR] command throw failed: no such thing",
                       "[ERROR] command throw failed: unknown exception"));
}

TEST(CommandQueueTest, QuitRunsOnArrivalWhileAWorkerCommandIsStuck) {
  Fixture f;
  f.queue->submit(message("slow", 1), f.deliver_to_list());
  f.queue->submit(message("read", 2, {{"name", "a.png"}}), f.deliver_to_list());
  f.loop.run_until([&] { return !f.ran_so_far().empty(); });
  // Runs inside submit, past both the running command and the waiting one, so the count is checked
  // without turning the loop.
  f.queue->submit(message("quit", 3), f.deliver_to_list());
  EXPECT_EQ(f.quits, 1);
  EXPECT_THAT(f.ran_so_far(), ElementsAre("slow@worker", "quit@ui"));
  EXPECT_THAT(f.delivered, ElementsAre("silence"));
  // The worker's commands must end before the fixture they call into does.
  f.slow_gate.set_value();
  // The silent reply to "quit" is already in the list; "slow" and "read" bring it to three.
  f.loop.run_until([&] { return f.delivered.size() == 3; });
}

TEST(CommandQueueTest, DroppingTheQueueNeverWaitsForAStuckWorkerCommand) {
  auto f = std::make_unique<Fixture>();
  f->queue->submit(message("slow", 1), f->deliver_to_list());
  f->loop.run_until([&] { return !f->ran_so_far().empty(); });
  // Dropped on another thread so that the wait has a limit: a destructor that blocked would fail
  // the check below after five seconds.
  auto dropped = std::async(std::launch::async, [&] { f->queue.reset(); });
  EXPECT_EQ(dropped.wait_for(5s), std::future_status::ready);
  // Let the abandoned command end; its reply has nobody to go to. (Its last touch of the fixture
  // is posting that reply.)
  f->slow_gate.set_value();
  // Waits for the task count and not for a delivery: the posted task finds the queue's state gone
  // and returns without calling deliver.
  f->loop.run_until([&] { return f->loop.tasks_run() == 1; });
  EXPECT_THAT(f->delivered, IsEmpty());
}

}  // namespace
}  // namespace kiosk::host
