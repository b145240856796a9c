// Start at login: an XDG autostart entry on Linux.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace bw::shell {

class Autostart {
 public:
  Autostart(std::string name, std::vector<std::string> args);
  Result<bool> is_enabled() const;
  Result<void> enable() const;
  Result<void> disable() const;
  // What a session's list of startup programs shows for the entry: the product's name and icon
  // (the entry's file keeps its own name). Until set, the entry name and no icon.
  void set_shown_as(std::string display_name, std::string icon) {
    display_name_ = std::move(display_name);
    icon_ = std::move(icon);
  }
  const std::string& name() const { return name_; }
  const std::vector<std::string>& args() const { return args_; }
  // The entry's file: $XDG_CONFIG_HOME/autostart/<name>.desktop.
  Result<std::filesystem::path> entry_path() const;
  // One argument of the entry's Exec line, quoted and escaped as a desktop entry value.
  static std::string exec_arg(const std::string& arg);

 private:
  std::string name_;
  std::vector<std::string> args_;
  std::string display_name_;
  std::string icon_;
};

}  // namespace bw::shell
