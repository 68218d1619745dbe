// The UI thread, as the device session reaches it: its posts and synchronous sends go through
// the window's dispatcher.
#pragma once

#include "session/executor.h"
#include "ui/dispatcher.h"

namespace korvane::pages {

class UiExecutor : public session::Executor {
  public:
    explicit UiExecutor(ui::Dispatcher& dispatcher) : dispatcher_(dispatcher) {}
    void post(Task task) override { dispatcher_.post(std::move(task)); }
    bool send(Task task, std::stop_token stop) override {
        return dispatcher_.send(std::move(task), std::move(stop));
    }

  private:
    ui::Dispatcher& dispatcher_;
};

}  // namespace korvane::pages
