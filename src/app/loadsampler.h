#pragma once
// The window's view of the sampler module.
#include "app/view.h"
#include "cpuload/cpuload.h"

namespace vantorel {

class TModuleLoadSampler : public ILoadSampler {
 public:
  void SampleProcessors() override { vantorel::SampleProcessors(); }
  int32_t ProcessorCount() override { return vantorel::ProcessorCount(); }
  double ProcessorLoad(int32_t index) override { return vantorel::ProcessorLoad(index); }
};

}  // namespace vantorel
