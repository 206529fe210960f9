#pragma once
// The services a request reaches besides the shell, in memory: a login entry and a link
// opener that record what they are asked and can be told to fail; and FakeHost, all of it
// joined as a request finds it.
#include <string>
#include <utility>
#include <vector>

#include "core/identity.hpp"
#include "core/permissions.hpp"
#include "core/requests.hpp"
#include "fake_shell.hpp"

namespace tz {

class FakeAutostart final : public Autostart, public FailureSwitches {
public:
    bool registered = false;
    std::vector<std::string> calls;

    Result<bool> is_enabled() override {
        calls.push_back("is_enabled");
        if (auto error = failure("is_enabled")) return fail(*error);
        return registered;
    }
    Result<> enable() override { return change("enable", true); }
    Result<> disable() override { return change("disable", false); }
    Result<> follow_running_program() override {
        calls.push_back("follow_running_program");
        if (auto error = failure("follow_running_program")) return fail(*error);
        return {};
    }

private:
    Result<> change(const std::string& name, bool value) {
        calls.push_back(name);
        if (auto error = failure(name)) return fail(*error);
        registered = value;
        return {};
    }
};

class FakeLauncher final : public UrlLauncher, public FailureSwitches {
public:
    std::vector<std::string> launched;

    Result<> launch(const std::string& url) override {
        if (auto error = failure("launch")) return fail(*error);
        launched.push_back(url);
        return {};
    }
};

// A zone database of a few zones: Europe/Kyiv (also known as Europe/Kiev) two hours east of
// UTC from 2026-10-25T01:00Z until 2027-03-28T01:00Z, Asia/Almaty five hours east for good;
// the system's own zone is `system` (none unless set); records what it reads ("names", then
// each zone).
class FakeTimeZones final : public TimeZoneDatabase, public FailureSwitches {
public:
    std::vector<std::string> read;
    std::string system;

    Result<std::shared_ptr<const ZoneNames>> names() override {
        read.emplace_back("names");
        if (auto error = failure("names")) return fail(*error);
        auto names =
            read_zone_names("Z Europe/Kyiv 2:2:4 -\nZ Asia/Almaty 5:7:48 -\nL Europe/Kyiv Europe/Kiev\n",
                            "UA\t+5026+03031\tEurope/Kyiv\n", "UA\tUkraine\n");
        add_cities(names, {{"Odesa", "Europe/Kiev"}, {"Almaty", "Asia/Almaty"}});
        return std::make_shared<const ZoneNames>(std::move(names));
    }
    Result<ZoneInterval> interval_at(std::string_view zone, std::int64_t at) override {
        read.emplace_back(zone);
        if (auto error = failure("interval_at")) return fail(*error);
        if (zone == "Asia/Almaty") {
            return ZoneInterval{18000, "+05", at + interval_horizon_seconds, at - interval_horizon_seconds};
        }
        if (zone == system) return ZoneInterval{-18000, "EST", at + 3600, at - 3600};
        return ZoneInterval{7200, "EET", 1806195600, 1792890000};
    }
    std::string system_zone() override { return system; }
};

// A whole host in memory: a shell with its "main" window, the login entry, the link opener,
// and the services a request reaches through them, with the app's own permissions and identity.
struct FakeHost {
    explicit FakeHost(std::string version = "test") : engine_version(std::move(version)) {}

    std::string engine_version;
    FakeShell shell;
    FakeWindow& main_window = shell.add_window("main");
    FakeAutostart autostart;
    FakeLauncher launcher;
    FakeTimeZones zones;
    PageEvents events;
    StorageStatus storage;
    HostServices services{.shell = shell,
                          .autostart = autostart,
                          .launcher = launcher,
                          .zones = zones,
                          .events = events,
                          .storage = storage,
                          .permissions = permission_set(),
                          .identity = app_identity,
                          .engine_version = engine_version};
};

}  // namespace tz
