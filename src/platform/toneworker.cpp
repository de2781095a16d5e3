#include "platform/toneworker.h"

#include <utility>

namespace vantorel {

TToneWorker::TToneWorker() : Worker([this] { Run(); }) {}

TToneWorker::~TToneWorker() {
  StopWorker();
}

void TToneWorker::StopWorker() {
  {
    std::lock_guard lock(Mutex);
    Stopping = true;
  }
  Wake.notify_all();
  // After the first join the thread is no longer joinable, so the base destructor's repeat call
  // does nothing here.
  if (Worker.joinable()) Worker.join();
}

bool TToneWorker::Play(const std::vector<TToneStep>& alert) {
  {
    std::lock_guard lock(Mutex);
    if (Busy || Stopping) return false;
    if (alert.empty()) return true;
    Busy = true;
    Pending = alert;
  }
  Wake.notify_all();
  return true;
}

std::string TToneWorker::TakeFailure() {
  // Asked at every tick after an alert: nothing to take costs no lock.
  if (!FailurePending.load(std::memory_order_acquire)) return std::string();
  std::lock_guard lock(Mutex);
  FailurePending.store(false, std::memory_order_relaxed);
  return std::exchange(Failure, std::string());
}

void TToneWorker::ReportFailure(std::string why) {
  std::lock_guard lock(Mutex);
  if (FailureReported) return;
  FailureReported = true;
  Failure = std::move(why);
  FailurePending.store(true, std::memory_order_release);
}

bool TToneWorker::StopRequested() {
  std::lock_guard lock(Mutex);
  return Stopping;
}

void TToneWorker::Run() {
  std::unique_lock lock(Mutex);
  for (;;) {
    Wake.wait(lock, [this] { return Stopping || Busy; });
    if (Stopping) return;
    std::vector<TToneStep> alert = std::move(Pending);
    // Playing with the lock held would block Play, and StopRequested would deadlock on this
    // thread.
    lock.unlock();
    PlayAlert(alert);
    lock.lock();
    Busy = false;
  }
}

}  // namespace vantorel
