#pragma once
// The thread that the tone services play their alerts on: one alert at a
// time, the next one dropped while it plays, and a stop that cuts it short.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tone.h"

namespace vantorel {

class TToneWorker : public ITone {
 public:
  TToneWorker();
  // Stops the thread if the derived service has not already done so.
  ~TToneWorker() override;
  TToneWorker(const TToneWorker&) = delete;
  TToneWorker& operator=(const TToneWorker&) = delete;

  bool Play(const std::vector<TToneStep>& alert) final;
  std::string TakeFailure() final;

 protected:
  // Plays one alert on the worker thread; returns early once a stop is
  // requested.
  virtual void PlayAlert(const std::vector<TToneStep>& alert) = 0;
  bool StopRequested();
  // Cuts short the alert that plays and joins the thread. A derived service
  // calls it first in its destructor, so that PlayAlert never runs on a
  // half-destroyed object.
  void StopWorker();
  // From the worker thread: the first reason is kept for TakeFailure.
  void ReportFailure(std::string why);

 private:
  void Run();

  std::mutex Mutex;
  std::condition_variable Wake;
  bool Busy = false;
  bool Stopping = false;
  std::vector<TToneStep> Pending;
  std::string Failure;
  bool FailureReported = false;
  std::atomic<bool> FailurePending = false;  // Failure waits to be taken
  std::thread Worker;
};

}  // namespace vantorel
