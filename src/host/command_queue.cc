#include "host/command_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kiosk::host {
namespace {

// One thread running tasks in order. Shared with the thread itself, so that a thread left
// running at shutdown still has its state.
class Worker {
 public:
  ~Worker() {
    if (!shared_) return;
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    bool busy = shared_->busy || !shared_->tasks.empty();
    lock.unlock();
    shared_->wake.notify_one();
    if (busy)
      thread_.detach();
    else
      thread_.join();
  }

  void post(std::function<void()> task) {
    if (!shared_) start();
    {
      std::lock_guard lock(shared_->mutex);
      shared_->tasks.push_back(std::move(task));
    }
    shared_->wake.notify_one();
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool busy = false;
    bool stopping = false;
  };

  void start() {
    shared_ = std::make_shared<Shared>();
    thread_ = std::thread([shared = shared_] {
      std::unique_lock lock(shared->mutex);
      for (;;) {
        shared->wake.wait(lock, [&] { return shared->stopping || !shared->tasks.empty(); });
        if (shared->stopping) return;  // at shutdown nobody takes a reply: what waits is dropped
        std::function<void()> task = std::move(shared->tasks.front());
        shared->tasks.pop_front();
        shared->busy = true;
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
        shared->busy = false;
      }
    });
  }

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace

struct CommandQueue::State : std::enable_shared_from_this<State> {
  struct Pending {
    std::variant<Call, Reply> prepared;
    Deliver deliver;
  };

  State(const Dispatcher& dispatcher, PostToUi post_to_ui)
      : dispatcher(dispatcher), post_to_ui(std::move(post_to_ui)) {}

  // Starts what waits, in order, until a command is running or nothing is left.
  void pump() {
    while (!running && !pending.empty()) {
      Pending next = std::move(pending.front());
      pending.pop_front();
      auto* call = std::get_if<Call>(&next.prepared);
      if (!call) {
        next.deliver(std::get<Reply>(std::move(next.prepared)));
        continue;
      }
      running = true;
      const Command& command = *call->command;
      if (command.runs == Runs::Worker && !(command.cannot_block && command.cannot_block(call->args))) {
        worker.post([call = std::move(*call), deliver = std::move(next.deliver), post = post_to_ui,
                     weak = weak_from_this()]() mutable {
          Reply reply = Dispatcher::run(call);
          post([reply = std::move(reply), deliver = std::move(deliver), weak]() mutable {
            std::shared_ptr<State> self = weak.lock();
            if (!self) return;  // the queue is gone: the program is ending
            self->running = false;
            deliver(std::move(reply));
            self->pump();
          });
        });
        return;
      }
      // A nested main loop (the file dialog) may submit meanwhile: those calls wait their turn.
      Reply reply = Dispatcher::run(*call);
      running = false;
      next.deliver(std::move(reply));
    }
  }

  const Dispatcher& dispatcher;
  PostToUi post_to_ui;
  std::deque<Pending> pending;
  bool running = false;
  Worker worker;
};

CommandQueue::CommandQueue(const Dispatcher& dispatcher, PostToUi post_to_ui)
    : state_(std::make_shared<State>(dispatcher, std::move(post_to_ui))) {}

CommandQueue::~CommandQueue() = default;

void CommandQueue::submit(std::string_view message, Deliver deliver) {
  std::variant<Call, Reply> prepared = state_->dispatcher.prepare(message);
  if (auto* call = std::get_if<Call>(&prepared); call && call->command->runs == Runs::AtOnce) {
    deliver(Dispatcher::run(*call));
    return;
  }
  state_->pending.push_back({std::move(prepared), std::move(deliver)});
  state_->pump();
}

}  // namespace kiosk::host
