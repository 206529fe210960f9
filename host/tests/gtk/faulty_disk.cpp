#include "gtk/faulty_disk.hpp"

#include <sqlite3.h>

#include <map>

namespace tz::gtk::testing {
namespace {

Fault current_fault = Fault::full;
sqlite3_vfs* system_vfs = nullptr;
sqlite3_vfs faulty_vfs;

// A file opened through the faulty layer is the system's file with a copy of its method
// table in which reads, writes and the index mapping pass through the fault first.
std::map<const sqlite3_io_methods*, sqlite3_io_methods> faulty_tables;   // by the system's table
std::map<const sqlite3_io_methods*, const sqlite3_io_methods*> system_tables;  // by ours

const sqlite3_io_methods& system_methods(sqlite3_file* file) { return *system_tables.at(file->pMethods); }

int faulty_read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    if (current_fault == Fault::read_error) return SQLITE_IOERR_READ;
    return system_methods(file).xRead(file, buffer, amount, offset);
}

int faulty_write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (current_fault == Fault::full) return SQLITE_FULL;
    return system_methods(file).xWrite(file, buffer, amount, offset);
}

int faulty_shm_map(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    const auto& system = system_methods(file);
    if (current_fault != Fault::full || !extend) return system.xShmMap(file, region, size, extend, memory);
    // An index region that exists needs no room; one that would have to grow gets none.
    const int result = system.xShmMap(file, region, size, 0, memory);
    return result != SQLITE_OK || *memory ? result : SQLITE_IOERR_SHMSIZE;
}

int faulty_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    if (current_fault == Fault::cannot_open) return SQLITE_CANTOPEN;
    const int result = system_vfs->xOpen(system_vfs, name, file, flags, out_flags);
    if (result != SQLITE_OK || !file->pMethods) return result;
    auto [table, added] = faulty_tables.try_emplace(file->pMethods, *file->pMethods);
    if (added) {
        table->second.xRead = faulty_read;
        table->second.xWrite = faulty_write;
        if (table->second.iVersion >= 2) table->second.xShmMap = faulty_shm_map;
        system_tables[&table->second] = table->first;
    }
    file->pMethods = &table->second;
    return result;
}

}  // namespace

const char* name_of(Fault fault) {
    switch (fault) {
        case Fault::full: return "full";
        case Fault::read_error: return "read error";
        case Fault::cannot_open: return "cannot open";
    }
    return "?";
}

FaultyDisk::FaultyDisk(Fault fault) {
    current_fault = fault;
    system_vfs = sqlite3_vfs_find(nullptr);
    faulty_vfs = *system_vfs;
    faulty_vfs.zName = "faulty-disk";
    faulty_vfs.pNext = nullptr;
    faulty_vfs.xOpen = faulty_open;
    sqlite3_vfs_register(&faulty_vfs, /*makeDflt=*/1);
}

FaultyDisk::~FaultyDisk() { sqlite3_vfs_unregister(&faulty_vfs); }

}  // namespace tz::gtk::testing
