#pragma once
// The services a request reaches besides the shell, in memory: a login entry and a link
// opener that record what they are asked and can be told to fail.
#include <string>
#include <vector>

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

}  // namespace tz
