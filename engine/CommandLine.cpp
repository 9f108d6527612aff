#include "engine/CommandLine.h"

#include "engine/DecimalText.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>

namespace Qiluan::Engine {

namespace {

CLI::Validator Check(std::function<std::string(const std::string&)> check, std::string description) {
    return CLI::Validator([check = std::move(check)](std::string& text) { return check(text); },
                          std::move(description));
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

std::string CheckSize(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos || !CheckInt(text.substr(0, x), 1, 16384).empty() ||
        !CheckInt(text.substr(x + 1), 1, 16384).empty()) {
        return "needs WIDTHxHEIGHT (each 1 to 16384), got " + Quoted(text);
    }
    return {};
}

int ToInt(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

std::string CheckInt(const std::string& text, int64_t min, int64_t max) {
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return "needs a whole number, got " + Quoted(text);
    }
    if (value < min || value > max) {
        return "needs a number from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
               Quoted(text);
    }
    return {};
}

std::string CheckNumber(const std::string& text, double min, double max) {
    const std::optional<double> read = ReadDecimal(text);
    if (!read) {
        return "needs a number, got " + Quoted(text);
    }
    const double value = *read;
    if (!std::isfinite(value) || value < min || value > max) {
        std::ostringstream range;
        range << "needs a finite number from " << min << " to " << max << ", got " << Quoted(text);
        return range.str();
    }
    return {};
}

std::string CheckOutputFolder(const std::string& text) {
    if (text.empty()) {
        return "needs a folder name";
    }
    if (text.front() == '-') {
        return "will not take the switch-like word " + Quoted(text) + " as a folder (write ./" + text +
               " to mean it)";
    }
    return {};
}

CommandLine::CommandLine(std::string program, std::string description)
    : _program(std::move(program)), _cli(std::move(description), _program) {
    _cli.get_formatter()->column_width(28);
}

void CommandLine::AddEngineSwitches(AppConfig& config) {
    _config = &config;
    CLI::Option_group* group = _cli.add_option_group("Engine switches");
    group->add_option("--size", _size, "window or frame size in pixels")
        ->type_name("WxH")
        ->check(Check(CheckSize, ""));
    group->add_flag_callback(
        "--headless", [&config] { config.Backend = RenderBackend::Null; },
        "no window and no GPU (null renderer)");
    group->add_flag_callback(
        "--gl", [&config] { config.Backend = RenderBackend::Gl; }, "render with OpenGL or fail");
    group->add_flag("--hidden", config.HiddenWindow, "keep the window hidden");
    group->add_flag_callback(
        "--no-vsync", [&config] { config.Vsync = false; }, "present without waiting for vertical sync");
    group->add_option("--msaa", config.MsaaSamples, "multisample count of the frame buffer")
        ->type_name("N")
        ->check(Check([](const std::string& t) { return CheckInt(t, 0, 16); }, ""));
    group->add_option("--script", config.ScriptPath, "play the input script at PATH")->type_name("PATH");
    group->add_option("--capture", config.CapturePath, "write frames to PNG at PATH")
        ->type_name("PATH")
        ->check(Check(CheckOutputFolder, ""));
    group->add_option("--capture-frame", _captureFrames, "the frame to capture (repeatable)")
        ->type_name("N")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(Check([](const std::string& t) { return CheckInt(t, 1, 100000000); }, ""));
    group->add_option("--frames", config.MaxFrames, "stop after N frames")
        ->type_name("N")
        ->check(Check([](const std::string& t) { return CheckInt(t, 0, 2147483647); }, ""));
    group->add_option("--fixed-dt", config.FixedDeltaTime, "advance game time by S seconds a frame")
        ->type_name("S")
        ->check(Check([](const std::string& t) { return CheckNumber(t, 0.0, 1.0); }, ""));
    group->add_option("--data-dir", config.DataDir, "keep settings and saves in PATH")
        ->type_name("PATH")
        ->check(Check(CheckOutputFolder, ""));
    group->add_option("--resources", config.ResourceRoots, "load resources from DIR (repeatable)")
        ->type_name("DIR")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    group->add_flag("--verbose", config.Verbose, "log debug lines");
    group->add_flag("--pause-on-focus-loss", config.PauseOnFocusLoss,
                    "pause, as when minimised, while the window has no focus");
    group->add_option("--safe-area", _safeArea, "lay the interface out inside these insets (pixels)")
        ->type_name("T,R,B,L")
        ->check(Check(
            [](const std::string& t) {
                std::string error;
                return ParseSafeAreaInsets(t, &error) ? std::string() : error;
            },
            ""));
    _cli.add_option("--fail-frame", config.FailFrame, "throw from frame N (tests)")
        ->type_name("N")
        ->group("") // not a player's switch
        ->check(Check([](const std::string& t) { return CheckInt(t, 0, 2147483647); }, ""));
}

CLI::Option* CommandLine::AddFlag(const std::string& name, bool& value, const std::string& help) {
    return _cli.add_flag(name, value, help);
}

CLI::Option* CommandLine::AddInt(const std::string& name, int& value, int min, int max,
                                 const std::string& help) {
    return _cli.add_option(name, value, help)
        ->type_name("N")
        ->check(Check([min, max](const std::string& t) { return CheckInt(t, min, max); }, ""));
}

CLI::Option* CommandLine::AddNumber(const std::string& name, double& value, double min, double max,
                                    const std::string& help) {
    return _cli.add_option(name, value, help)
        ->type_name("S")
        ->check(Check([min, max](const std::string& t) { return CheckNumber(t, min, max); }, ""));
}

CLI::Option* CommandLine::AddText(const std::string& name, std::string& value, const std::string& typeName,
                                  const std::string& help) {
    return _cli.add_option(name, value, help)->type_name(typeName);
}

CLI::Option* CommandLine::AddOutputFolder(std::filesystem::path& folder, const std::string& help) {
    return _cli.add_option("folder", folder, help)->type_name("FOLDER")->check(Check(CheckOutputFolder, ""));
}

std::optional<int> CommandLine::Parse(int argc, const char* const* argv) {
    std::string out;
    std::string err;
    const std::optional<int> code = Finish([&] { _cli.parse(argc, argv); }, &out, &err);
    std::cout << out;
    std::cerr << err;
    return code;
}

std::optional<int> CommandLine::Parse(std::vector<std::string> args, std::string* out, std::string* err) {
    // CLI11 takes the words last to first.
    std::reverse(args.begin(), args.end());
    return Finish([&] { _cli.parse(args); }, out, err);
}

std::optional<int> CommandLine::Finish(const std::function<void()>& parse, std::string* out,
                                       std::string* err) {
    const std::string hint = "run " + _program + " --help for the switches\n";
    try {
        parse();
    } catch (const CLI::CallForHelp&) {
        *out = _cli.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        *out = _cli.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ExtrasError&) {
        std::string words;
        for (const std::string& word : _cli.remaining()) {
            words += (words.empty() ? "'" : ", '") + word + "'";
        }
        *err = _program + ": unknown argument " + words + "\n" + hint;
        return 2;
    } catch (const CLI::ArgumentMismatch& e) {
        // "--chapter: 1 required INT missing" reads better as what the switch needs, and "--chapter: At Most
        // 1 required but received 2" (the switch repeated) as what was wrong.
        const std::string what = e.what();
        const std::string name = what.substr(0, what.find(':'));
        const CLI::Option* option = _cli.get_option_no_throw(name);
        const std::size_t given = option != nullptr ? option->count() : 0;
        if (given > 1) {
            *err = _program + ": " + name + " given " +
                   (given == 2 ? "twice" : std::to_string(given) + " times") + " (it takes one value)\n" +
                   hint;
        } else {
            *err = _program + ": " + name + " needs a value\n" + hint;
        }
        return 2;
    } catch (const CLI::ParseError& e) {
        *err = _program + ": " + e.what() + "\n" + hint;
        return 2;
    }
    if (_config) {
        if (!_safeArea.empty()) {
            _config->SafeArea = ParseSafeAreaInsets(_safeArea);
        }
        if (!_size.empty()) {
            const auto x = _size.find('x');
            _config->Width = ToInt(_size.substr(0, x));
            _config->Height = ToInt(_size.substr(x + 1));
            _config->FitToDisplay = false; // scripts and captures ask for exact pixels
        }
        for (const std::string& frame : _captureFrames) {
            _config->CaptureFrames.push_back(ToInt(frame));
        }
        if (!_config->CapturePath.empty() && _config->CaptureFrames.empty()) {
            _config->CaptureFrames.push_back(1);
        }
    }
    return std::nullopt;
}

} // namespace Qiluan::Engine
