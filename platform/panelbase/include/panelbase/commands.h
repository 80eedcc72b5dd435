// QNCommandTable: a frame's commands by id, each with its handler and an
// update handler that says whether the command is enabled and checked now.
// Menus, tool bars and buttons show the commands from here and refresh them
// after every event; running a command that is disabled does nothing.
#pragma once

#include <functional>
#include <vector>

struct QNCommandStatus {
  bool enabled = true;
  bool checked = false;
  bool operator==(const QNCommandStatus&) const = default;
};

class QNCommandTable {
 public:
  using Handler = std::function<void()>;
  using Updater = std::function<QNCommandStatus()>;

  // Adds a command; refused for id 0 and for an id already in the table.
  // Without an updater a command with a handler is always enabled and
  // never checked; one without a handler (a text shown on a bar) runs
  // nothing.
  bool Add(int id, Handler handler, Updater updater = {});
  [[nodiscard]] bool Has(int id) const;
  // The command's state now; an unknown id is disabled.
  [[nodiscard]] QNCommandStatus Status(int id) const;
  // Runs the command when it is enabled; false otherwise.
  bool Execute(int id) const;
  // The ids in the order they were added.
  [[nodiscard]] std::vector<int> Ids() const;

 private:
  struct Entry {
    int id;
    Handler handler;
    Updater updater;
  };
  [[nodiscard]] const Entry* Find(int id) const;
  std::vector<Entry> entries_;
};
