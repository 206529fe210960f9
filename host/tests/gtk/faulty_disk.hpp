#pragma once
// A disk in trouble, as SQLite meets it: while a FaultyDisk lives, SQLite's default file
// system layer is the system's with one fault added.
//   full:          nothing more can be written, the shared-memory index of a WAL database
//                  cannot grow (what a full disk does; new empty files are still made)
//   read_error:    every read of a file fails (a failing drive)
//   cannot_open:   no file opens (permissions, a vanished folder)

namespace tz::gtk::testing {

enum class Fault { full, read_error, cannot_open };

const char* name_of(Fault fault);

class FaultyDisk {
public:
    explicit FaultyDisk(Fault fault);
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;
};

}  // namespace tz::gtk::testing
