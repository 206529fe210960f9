/*
 * Runs the storage check, the backup and the restore at start against real SQLite files in a
 * temporary folder. Each test writes a database the way the page's storage looks, damages it or
 * puts a fault under SQLite, and then compares the reported state and the files left behind.
 * Content is read back in two ways: settings_in goes through SQLite, while bytes reads the raw
 * file and so also shows changes that SQLite would hide. The rule running through the tests is
 * that the copy only ever takes sound content, and that a database is replaced only when its
 * content is known to be bad.
 */
#include "gtk/storage_guard/storage_backup.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "gtk/faulty_disk.hpp"
#include "gtk/storage_guard/storage_database.hpp"
#include "gtk/storage_guard/storage_guard.hpp"
#include "gtk/temporary_folder.hpp"

namespace tz::gtk {
namespace {

namespace fs = std::filesystem;

// settings_in spells this key out in its SQL, so the two must stay the same.
const std::string key(settings_key);

class StorageBackup : public ::testing::Test {
protected:
    void SetUp() override {
        files_ = StorageFiles::in(root_, "tzolvan_localhost_0.localstorage", key);
        // SQLite creates a missing database file but not the folder it belongs in.
        fs::create_directories(files_.database.parent_path());
    }

    // A database as WebKit writes it: one table, values as UTF-16 text.
    void write_database(const fs::path& path, const std::string& record, bool wal = true) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The journal mode is stored in the database file, so later connections use the log too.
        // Closing the last connection normally moves the log into the database and deletes it,
        // which leaves one file.
        if (wal) sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, "
                         "value BLOB NOT NULL ON CONFLICT FAIL)", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO ItemTable VALUES (?1, ?2)", -1, &insert, nullptr);
        sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // Each byte becomes one UTF-16 unit, which is right for ASCII records only.
        std::u16string wide(record.begin(), record.end());
        // The length is in bytes, two for each unit. An empty record still has a non-null pointer
        // here, so it is stored as a blob of length zero and not as NULL, which the column would
        // refuse.
        sqlite3_bind_blob(insert, 2, wide.data(), static_cast<int>(wide.size() * 2), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }

    // WebKit's database as its network process leaves it when it ends without closing it:
    // the latest settings only in the write-ahead log. Without the shared-memory index,
    // reading it means rebuilding the index first.
    void write_database_with_log(const fs::path& path, const std::string& record) {
        // This first write closes normally, so the main file holds Etc/UTC. A reader that ignores
        // the log therefore gets a valid but outdated record instead of an error.
        write_database(path, R"({"workTz":"Etc/UTC"})");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Without this setting, closing the only connection would move the record into the main
        // file and remove the log.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        set_record(db, record);
        sqlite3_close(db);
        fs::remove(path.string() + "-shm");
        // Guards the setup: with an empty log the tests would no longer cover the case they are
        // named for.
        ASSERT_GT(fs::file_size(path.string() + "-wal"), 0u);
    }

    // The database stays sound for SQLite; only the page's record in it changes.
    static void replace_record(const fs::path& path, const std::string& record) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        set_record(db, record);
        sqlite3_close(db);
    }

    // The page's record, as WebKit stores it: UTF-16.
    static void set_record(sqlite3* db, const std::string& record) {
        std::u16string wide(record.begin(), record.end());
        sqlite3_stmt* update = nullptr;
        // No WHERE clause is needed, as write_database puts a single row in the table.
        sqlite3_prepare_v2(db, "UPDATE ItemTable SET value = ?1", -1, &update, nullptr);
        sqlite3_bind_blob(update, 1, wide.data(), static_cast<int>(wide.size() * 2), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(update), SQLITE_DONE);
        sqlite3_finalize(update);
    }

    // Returns empty text when the file does not open, the table is missing or the key is not
    // there, so a failed read shows up as a mismatch with the expected record. Opening read-only
    // keeps a missing file from being created by the look at it.
    static std::string settings_in(const fs::path& path) {
        sqlite3* db = nullptr;
        std::string found;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* select = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM ItemTable WHERE key = 'tzolvan-clock-settings'",
                                   -1, &select, nullptr) == SQLITE_OK &&
                sqlite3_step(select) == SQLITE_ROW) {
                const auto* wide = static_cast<const char16_t*>(sqlite3_column_blob(select, 0));
                // The column's size is in bytes, so a 44-byte value has 22 units; each is narrowed
                // back to one character, the reverse of the widening when it was written.
                const int length = sqlite3_column_bytes(select, 0) / 2;
                for (int i = 0; i < length; ++i) found += static_cast<char>(wide[i]);
            }
            sqlite3_finalize(select);
        }
        // A handle has to be closed even when opening it failed.
        sqlite3_close(db);
        return found;
    }

    // A missing file reads as empty text, which lets the tests compare a log that is not there
    // before and after.
    static std::string bytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Overwrites the content but keeps the length. The pattern is fixed, so each run sees the same
    // damage: the bytes start 0, 138, 25, and the first one already breaks the text an SQLite file
    // must begin with.
    static void garble(const fs::path& path) {
        std::string text = bytes(path);
        for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7919 % 251);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    // Must stay ahead of root_, which refers to the path inside it.
    TemporaryFolder folder_{"tz-storage"};
    const fs::path& root_ = folder_.path();
    StorageFiles files_;
};

TEST_F(StorageBackup, ASoundDatabaseIsCopiedAndTheCopyIsOneFile) {
    write_database(files_.database, R"({"workTz":"Asia/Tokyo"})");
    EXPECT_EQ(check_storage(files_, Sharing::none).state, StorageState::sound);
    ASSERT_TRUE(take_storage_backup(files_, Sharing::none));
    EXPECT_EQ(settings_in(files_.backup), R"({"workTz":"Asia/Tokyo"})");
    // The source was in WAL mode, yet the copy must be complete without a log beside it, and no
    // half-made file may remain.
    EXPECT_FALSE(fs::exists(files_.backup.string() + "-wal"));
    EXPECT_FALSE(fs::exists(files_.backup.string() + ".new"));
}

TEST_F(StorageBackup, AnUnsoundDatabaseNeverReplacesTheCopy) {
    // Without a log the whole content is in one file, so damage to that file cannot be made good
    // from elsewhere.
    write_database(files_.database, R"({"workTz":"Asia/Tokyo"})", /*wal=*/false);
    ASSERT_TRUE(take_storage_backup(files_, Sharing::none));
    const std::string good = bytes(files_.backup);

    struct Case {
        const char* name;
        void (*damage)(const fs::path&);
        StorageState state;
    };
    // The states separate three kinds of trouble: a file SQLite cannot use is damaged, an absent
    // or zero-length one is missing, and a sound database whose record is not a JSON object is
    // unparsable. In the changed record a closing bracket stands where the brace belongs, which
    // SQLite has no reason to object to.
    const Case cases[] = {
        {"garbled", garble, StorageState::damaged},
        {"truncated", [](const fs::path& p) { fs::resize_file(p, 100); }, StorageState::damaged},
        {"emptied", [](const fs::path& p) { fs::resize_file(p, 0); }, StorageState::missing},
        {"deleted", [](const fs::path& p) { fs::remove(p); }, StorageState::missing},
        {"one byte of the record changed",
         [](const fs::path& p) { replace_record(p, R"({"workTz":"Europe/Oslo"])"); },
         StorageState::unparsable},
        {"a record that is not an object",
         [](const fs::path& p) { replace_record(p, "[1,2]"); }, StorageState::unparsable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new file, since SQLite could not write into one garbled by the
        // case before.
        fs::remove(files_.database);
        // Differs from the Asia/Tokyo record in the copy, so a copy taken by mistake changes the
        // bytes compared below.
        write_database(files_.database, R"({"workTz":"Europe/Oslo"})", false);
        c.damage(files_.database);
        EXPECT_EQ(check_storage(files_, Sharing::none).state, c.state);
        EXPECT_FALSE(take_storage_backup(files_, Sharing::none));
        EXPECT_EQ(bytes(files_.backup), good);
    }
}

TEST_F(StorageBackup, ADatabaseWithoutTheSettingsIsNotCopied) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(files_.database.c_str(), &db), SQLITE_OK);
    // The table is there but has no row, so the lookup of the key succeeds and finds nothing.
    sqlite3_exec(db, "CREATE TABLE ItemTable (key TEXT, value BLOB)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(check_storage(files_, Sharing::none).state, StorageState::lacks_key);
    EXPECT_FALSE(take_storage_backup(files_, Sharing::none));
    EXPECT_FALSE(fs::exists(files_.backup));
}

TEST_F(StorageBackup, AtStartADamagedDatabaseGetsTheCopyBackAndIsKeptAside) {
    write_database(files_.database, R"({"workTz":"Asia/Tokyo"})");
    restore_or_back_up_storage(files_);  // sound: refreshes the copy
    garble(files_.database);
    restore_or_back_up_storage(files_);
    EXPECT_EQ(check_storage(files_, Sharing::none).state, StorageState::sound);
    EXPECT_EQ(settings_in(files_.database), R"({"workTz":"Asia/Tokyo"})");
    // The damaged file is moved aside under this name, so its content is still there to be looked
    // at.
    EXPECT_TRUE(fs::exists(files_.database.string() + ".damaged"));
    // A log left from the damaged database must not lie beside the restored one, where SQLite
    // would look for it.
    EXPECT_FALSE(fs::exists(files_.database.string() + "-wal"));
}

TEST_F(StorageBackup, AtStartARecordThatDoesNotParseGetsTheCopyBackWithOneLine) {
    write_database(files_.database, R"({"workTz":"Asia/Tokyo"})", /*wal=*/false);
    restore_or_back_up_storage(files_);
    // The first and last are broken JSON; the array and null are valid JSON but not objects, and
    // get the same treatment.
    for (const char* record : {R"({"workTz":"Asia/Tokyo"])", "[]", "null", "{\"workTz\""}) {
        SCOPED_TRACE(record);
        replace_record(files_.database, record);
        ::testing::internal::CaptureStderr();
        restore_or_back_up_storage(files_);  // a start
        // By now the database is sound again, so this start has to stay silent: the single line
        // counted below covers both.
        restore_or_back_up_storage(files_);  // and the next
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(settings_in(files_.database), R"({"workTz":"Asia/Tokyo"})");
        EXPECT_EQ(settings_in(files_.backup), R"({"workTz":"Asia/Tokyo"})");
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("does not parse; restored its last good copy"), std::string::npos) << said;
    }
}

TEST_F(StorageBackup, AtStartWithoutACopyNothingIsTouched) {
    write_database(files_.database, R"({"workTz":"Asia/Tokyo"})", false);
    garble(files_.database);
    // Taken after the damage: with nothing to restore from, even these useless bytes must stay,
    // and they must not become the copy.
    const std::string damaged = bytes(files_.database);
    restore_or_back_up_storage(files_);
    EXPECT_EQ(bytes(files_.database), damaged);
    EXPECT_FALSE(fs::exists(files_.backup));
}

// A database that cannot be read now says nothing about its content: it is never taken for
// damaged, never replaced by the copy, and what it holds is there once the disk recovers.
TEST_F(StorageBackup, ADatabaseThatCannotBeReadNowIsLeftAsItIs) {
    using testing::Fault;
    using testing::FaultyDisk;
    struct Case {
        Fault fault;
        bool in_log;  // the latest settings are only in the write-ahead log
        StorageState state;
    };
    // With a full disk the log decides. Its index was deleted, so SQLite has to grow a new one;
    // faulty_shm_map finds no region and answers SQLITE_IOERR_SHMSIZE. A cleanly closed database
    // needs no index and reads as sound.
    const Case cases[] = {
        // closed cleanly: read as it lies on disk, which needs no room at all
        {Fault::full, false, StorageState::sound},
        {Fault::full, true, StorageState::unreadable},
        {Fault::read_error, false, StorageState::unreadable},
        {Fault::read_error, true, StorageState::unreadable},
        {Fault::cannot_open, false, StorageState::unreadable},
    };
    const std::string oslo = R"({"workTz":"Europe/Oslo"})";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(testing::name_of(c.fault)) + (c.in_log ? ", settings in the log" : ""));
        // Clears logs and indexes of the case before, which would otherwise be taken for this
        // one's.
        fs::remove_all(files_.database.parent_path());
        fs::create_directories(files_.database.parent_path());
        write_database(files_.database, R"({"workTz":"Asia/Tokyo"})");
        // The copy holds Tokyo and the database gets Oslo, so a wrong restore or a wrong refresh
        // is visible in the files.
        ASSERT_TRUE(take_storage_backup(files_, Sharing::none));
        fs::remove(files_.database);
        if (c.in_log) {
            write_database_with_log(files_.database, oslo);
        } else {
            write_database(files_.database, oslo);
        }
        const std::string database = bytes(files_.database);
        const std::string log = bytes(files_.database.string() + "-wal");
        const std::string backup = bytes(files_.backup);
        {
            // SQLite opens files through the fault only within this scope. The databases are
            // prepared before it and settings_in runs after it, as both need a working disk.
            FaultyDisk disk(c.fault);
            EXPECT_EQ(check_storage(files_, Sharing::none).state, c.state);
            restore_or_back_up_storage(files_);
        }
        EXPECT_FALSE(fs::exists(files_.database.string() + ".damaged"));
        EXPECT_TRUE(bytes(files_.database) == database) << "the database was changed";
        EXPECT_TRUE(bytes(files_.database.string() + "-wal") == log) << "its log was changed";
        EXPECT_TRUE(bytes(files_.backup) == backup) << "the copy was changed";
        if (!c.in_log) {  // a read that needs no index makes none
            EXPECT_FALSE(fs::exists(files_.database.string() + "-shm"));
            EXPECT_FALSE(fs::exists(files_.database.string() + "-wal"));
        }
        // With the fault gone, the latest record is found again, in the log case by rebuilding the
        // index from the log.
        EXPECT_EQ(settings_in(files_.database), oslo);
    }
}

// An empty stored value reads as empty text, without GLib's critical about a missing text.
TEST_F(StorageBackup, AnEmptyStoredValueReadsAsEmptyTextWithoutACritical) {
    write_database(files_.database, "");
    // Static because GLib's handler is a plain function pointer, so the lambda cannot capture a
    // local variable.
    static int criticals = 0;
    const guint handler = g_log_set_handler(
        "GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer) { ++criticals; }, nullptr);
    const auto items = read_storage_items(files_.database, Sharing::none);
    // Removed before the assertions, as a failing ASSERT_TRUE leaves the test at once and would
    // leave the handler installed.
    g_log_remove_handler("GLib", handler);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->at(key), "");
    EXPECT_EQ(criticals, 0);
}

}  // namespace
}  // namespace tz::gtk
