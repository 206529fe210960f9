// tz-bundle-gen <page-build-folder> <out.cpp>
// tz-bundle-gen --scripts <page-scripts-folder> <out.cpp>
//
// Compresses every file of the page build with Brotli and writes a C++ source that defines
// tz::asset_bundle(): a constant table sorted by key ("/index.html", "/_app/..."), holding the
// compressed bytes and the uncompressed size of each file.
//
// With --scripts, writes the built document scripts instead, as they are: each NAME.js of the
// folder becomes tz::page_script_sources::NAME() (a "-" in the name as "_"), declared in
// core/page_script_sources.hpp. A script the host needs and the build did not make fails at
// link time.
//
// The same input always gives the same output, and an output that would not change is left
// untouched so that the build stays incremental.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <brotli/encode.h>

namespace fs = std::filesystem;

namespace {

struct PageFile {
    std::string key;  // "/_app/env.js"
    fs::path path;
};

struct CompressedFile {
    std::string key;
    std::vector<std::uint8_t> stored;
    std::size_t size = 0;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw std::runtime_error("cannot read " + path.string());
    return content;
}

// File names as UTF-8 bytes, whatever the platform's own path encoding.
std::string utf8_name(const fs::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

bool is_hidden(const fs::path& path) {
    const std::string name = utf8_name(path.filename());
    return !name.empty() && name.front() == '.';
}

// The key is the path below the build folder, "/" separated, with a leading "/".
std::string key_for(const fs::path& relative) {
    std::string key;
    for (const fs::path& part : relative) {
        const std::string name = utf8_name(part);
        if (name.find('\\') != std::string::npos) {
            // Requests split at "\" as well as "/", so such a file could never be served.
            throw std::runtime_error("file name holds a backslash: " + relative.string());
        }
        key += '/';
        key += name;
    }
    return key;
}

std::vector<PageFile> list_page_files(const fs::path& root) {
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        throw std::runtime_error("the page build folder " + root.string() +
                                 " does not exist; build the page first (npm run build in page/)");
    }
    std::vector<PageFile> files;
    auto it = fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink);
    for (; it != fs::recursive_directory_iterator(); ++it) {
        const fs::directory_entry& entry = *it;
        if (is_hidden(entry.path())) {
            if (entry.is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (entry.is_directory()) continue;
        if (!entry.is_regular_file()) {
            throw std::runtime_error("not a regular file: " + entry.path().string());
        }
        files.push_back({key_for(entry.path().lexically_relative(root)), entry.path()});
    }
    std::sort(files.begin(), files.end(),
              [](const PageFile& a, const PageFile& b) { return a.key < b.key; });
    const bool has_index = std::any_of(files.begin(), files.end(),
                                       [](const PageFile& f) { return f.key == "/index.html"; });
    if (!has_index) {
        throw std::runtime_error("the page build folder " + root.string() +
                                 " holds no index.html; is it a page build?");
    }
    return files;
}

std::vector<std::uint8_t> brotli_compress(std::string_view data) {
    std::size_t stored_size = BrotliEncoderMaxCompressedSize(data.size());
    if (stored_size == 0) stored_size = data.size() + 64;  // only for very large inputs
    std::vector<std::uint8_t> stored(stored_size);
    const bool ok = BrotliEncoderCompress(
        BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
        reinterpret_cast<const std::uint8_t*>(data.data()), &stored_size, stored.data());
    if (!ok) throw std::runtime_error("Brotli could not compress the data");
    stored.resize(stored_size);
    return stored;
}

// A C++ string literal; octal escapes cannot run into the following characters.
std::string cpp_string_literal(std::string_view text) {
    std::string literal = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            literal += escape;
        } else {
            literal += c;
        }
    }
    return literal + '"';
}

// The policy's sources for the entry document's inline parts, which the page build lists
// in its hidden ".inline-sources" file: "script <source>" and "style-attribute <source>"
// lines. A build without the file has none.
struct InlineSources {
    std::string scripts;
    std::string style_attributes;
};

InlineSources read_inline_sources(const fs::path& root) {
    InlineSources sources;
    std::error_code error;
    if (!fs::exists(root / ".inline-sources", error)) return sources;
    std::istringstream lines(read_file(root / ".inline-sources"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        const auto blank = line.find(' ');
        const std::string kind = line.substr(0, blank);
        const std::string source = blank == std::string::npos ? "" : line.substr(blank + 1);
        const bool digest = source.starts_with("'sha256-") && source.ends_with('\'') &&
                            source.find_first_of(" \"\\;") == std::string::npos;
        std::string* list = kind == "script"            ? &sources.scripts
                            : kind == "style-attribute" ? &sources.style_attributes
                                                        : nullptr;
        if (!list || !digest) throw std::runtime_error(".inline-sources: not a source line: " + line);
        if (!list->empty()) *list += ' ';
        *list += source;
    }
    return sources;
}

std::string generate_source(const std::vector<CompressedFile>& files, const InlineSources& inline_sources) {
    std::ostringstream out;
    out << "// Generated by tz-bundle-gen from the page build. Do not edit.\n"
           "#include <cstdint>\n\n"
           "#include \"core/assets.hpp\"\n\n"
           "namespace {\n\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        out << "// " << cpp_string_literal(files[i].key) << '\n'
            << "constexpr std::uint8_t stored_" << i << "[] = {";
        const auto& stored = files[i].stored;
        for (std::size_t b = 0; b < stored.size(); ++b) {
            out << (b % 20 == 0 ? "\n    " : " ") << static_cast<unsigned>(stored[b]) << ',';
        }
        out << "\n};\n\n";
    }
    out << "constexpr tz::AssetEntry entries[] = {\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        out << "    {" << cpp_string_literal(files[i].key) << ", stored_" << i << ", "
            << files[i].size << "},\n";
    }
    out << "};\n\n";
    out << "constexpr tz::AssetBundle bundle{entries, "
        << cpp_string_literal(inline_sources.scripts) << ", "
        << cpp_string_literal(inline_sources.style_attributes) << "};\n\n"
           "}  // namespace\n\n"
           "const tz::AssetBundle& tz::asset_bundle() { return bundle; }\n";
    return out.str();
}

// "link-click" -> "link_click"; anything else than letters, digits and "-" is refused.
std::string script_function_name(const std::string& stem) {
    std::string name;
    for (const char c : stem) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (c == '-') {
            name += '_';
        } else if (letter || (digit && !name.empty())) {
            name += c;
        } else {
            throw std::runtime_error("not a script name for the host: " + stem + ".js");
        }
    }
    if (name.empty()) throw std::runtime_error("a script without a name: .js");
    return name;
}

std::string generate_script_source(const fs::path& root) {
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        throw std::runtime_error("the page scripts folder " + root.string() +
                                 " does not exist; build them first (npm run build:injected in page/)");
    }
    std::vector<std::pair<std::string, fs::path>> scripts;
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".js") {
            scripts.emplace_back(script_function_name(utf8_name(entry.path().stem())), entry.path());
        }
    }
    std::sort(scripts.begin(), scripts.end());
    if (scripts.empty()) throw std::runtime_error("the page scripts folder " + root.string() + " holds no script");
    std::ostringstream out;
    out << "// Generated by tz-bundle-gen from the page's document scripts. Do not edit.\n"
           "#include \"core/page_script_sources.hpp\"\n\n"
           "namespace tz::page_script_sources {\n";
    for (const auto& [name, path] : scripts) {
        out << "\nstd::string_view " << name << "() {\n    return " << cpp_string_literal(read_file(path))
            << ";\n}\n";
    }
    out << "\n}  // namespace tz::page_script_sources\n";
    return out.str();
}

// Writes only when the content differs, through a temporary file so that an interrupted
// run never leaves half a source behind.
void write_if_changed(const fs::path& out_path, const std::string& content) {
    std::error_code error;
    if (fs::exists(out_path, error) && read_file(out_path) == content) return;
    if (out_path.has_parent_path()) fs::create_directories(out_path.parent_path());
    fs::path temporary = out_path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, out_path);
}

}  // namespace

int main(int argc, char** argv) {
    const bool scripts = argc == 4 && std::string_view(argv[1]) == "--scripts";
    if (argc != 3 && !scripts) {
        std::fprintf(stderr,
                     "usage: tz-bundle-gen <page-build-folder> <out.cpp>\n"
                     "       tz-bundle-gen --scripts <page-scripts-folder> <out.cpp>\n");
        return 2;
    }
    try {
        if (scripts) {
            write_if_changed(argv[3], generate_script_source(argv[2]));
            return 0;
        }
        std::vector<CompressedFile> compressed;
        for (const PageFile& file : list_page_files(argv[1])) {
            const std::string content = read_file(file.path);
            compressed.push_back({file.key, brotli_compress(content), content.size()});
        }
        write_if_changed(argv[2], generate_source(compressed, read_inline_sources(argv[1])));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tz-bundle-gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
