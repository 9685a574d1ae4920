// Runs the page's command calls one at a time, in arrival order, and hands their replies back
// on the UI thread in that same order. Commands that can block run on one worker thread so the
// window keeps taking input meanwhile; the others run on the UI thread in their turn; `quit`
// runs on arrival. Independent of any toolkit: the backend says how to reach its UI thread.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "host/dispatcher.h"

namespace kiosk::host {

class CommandQueue {
 public:
  // Receives one call's reply, on the UI thread.
  using Deliver = std::function<void(Reply)>;
  // Runs `task` on the UI thread soon; called from the worker thread.
  using PostToUi = std::function<void(std::function<void()> task)>;

  CommandQueue(const Dispatcher& dispatcher, PostToUi post_to_ui);
  // Never waits for a command still running on the worker (it may be stuck in the vendor
  // library): the worker is left to finish alone and its reply is dropped.
  ~CommandQueue();
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  // UI thread only. `deliver` is called once, on the UI thread (never when the command ends
  // the program).
  void submit(std::string_view message, Deliver deliver);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace kiosk::host
