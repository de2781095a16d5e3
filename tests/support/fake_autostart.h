#pragma once
// A login-entry place in memory that records what was done to it and fails
// on request.

#include <map>
#include <string>
#include <vector>

#include "platform/autostart.h"

namespace vantorel::testing {

class TFakeAutostart : public IAutostart {
 public:
  bool Opens = true;
  bool WriteFails = false;
  bool RemoveFails = false;
  std::map<std::string, std::string> Entries;  // name -> executable path
  std::vector<std::string> Log;

  bool KeyOpens() override { return Opens; }
  bool Exists(const std::string& name) override { return Entries.count(name) > 0; }
  bool Remove(const std::string& name) override {
    Log.push_back("remove " + name);
    return !RemoveFails && Entries.erase(name) > 0;
  }
  bool Write(const std::string& name, const std::string& executablePath) override {
    Log.push_back("write " + name + " " + executablePath);
    if (WriteFails) return false;
    Entries[name] = executablePath;
    return true;
  }
  std::string Caption() const override { return "Start at login"; }
};

}  // namespace vantorel::testing
